#pragma once

// A text with elements taken apart into its characters, for marking one character at a time.

#include <memory>
#include <vector>

class CEntity;
class CEntSuperText;

// Appends one new entity per drawn character of every copy of the text to out, as a mark of
// the text marks them: each position of the entity's array (in array order), there every copy
// of the text's own array (copy order), then string order. A letter is a copy of the
// character's curve where that copy lies, with its box, the text's pen and the text's Z.
// The text is not changed. Returns the number appended.
int gf_SplitSuperTextToChar(const CEntSuperText* text, std::vector<std::unique_ptr<CEntity>>& out);
