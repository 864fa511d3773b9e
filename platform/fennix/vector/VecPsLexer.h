#pragma once

// The pieces of PostScript's text that the sniff of VecImport and the AI reader share: spaces,
// delimiters, strings, lines and the documents placed between %%BeginDocument and
// %%EndDocument. Every function stays inside the text it is given.

#include <set>
#include <string_view>

namespace VecPs {

using WordSet = std::set<std::string_view, std::less<>>;

bool IsSpace(char c);
bool IsDelimiter(char c);
// The words of a text separated by single spaces.
WordSet WordsOf(std::string_view all);
// The index of the ')' ending the string whose '(' is at i (nested brackets, escapes), the
// text's size when it never ends.
size_t StringEnd(std::string_view s, size_t i);
// The index after the line holding i.
size_t LineEnd(std::string_view s, size_t i);
bool AtLineStart(std::string_view s, size_t i);
// The start of the %%EndDocument line that ends the document whose %%BeginDocument line ends at
// from (documents placed in it counted), npos when there is none.
size_t DocumentEnd(std::string_view s, size_t from);

} // namespace VecPs
