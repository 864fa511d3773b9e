#pragma once

// The TEXT command's last step puts the keyboard into the property panel's text edit of the text
// it placed. The page that owns that edit registers here; without one the call does nothing.

#include <functional>

void gf_SetTextEditFocus(std::function<void()> focus);
void gf_FocusTextEdit();
