#pragma once

// A text with elements taken apart into its characters, for marking one character at a time.

#include <memory>
#include <vector>

class CEntity;
class CEntSuperText;

// Appends one new entity per drawn character of every copy of the text (copy order, then string
// order) to out: a copy of the character's curve with its box, the text's pen and the text's Z.
// The text is not changed. Returns the number appended.
int gf_SplitSuperTextToChar(const CEntSuperText* text, std::vector<std::unique_ptr<CEntity>>& out);
