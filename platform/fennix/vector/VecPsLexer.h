#pragma once

// PostScript's text cut into tokens, for the sniff of VecImport and the AI reader alike: names,
// literal names, strings of each kind, comments and the marks ([ ] { } << >>); and the documents
// placed between %%BeginDocument and %%EndDocument. Every function stays inside the text it is
// given: a token that never ends ends with the text.

#include <set>
#include <string_view>

namespace VecPs {

using WordSet = std::set<std::string_view, std::less<>>;

enum TokenKind {
    TOKEN_NONE = 0,   // past the text's end
    TOKEN_NAME,       // a name run as a word (numbers among them)
    TOKEN_LITERAL,    // /name, //name
    TOKEN_STRING,     // (...)
    TOKEN_HEX,        // <...>
    TOKEN_ASCII85,    // <~...~>
    TOKEN_COMMENT,    // % to the line's end, the line break left
    TOKEN_MARK,       // [ ] { } << >>, and a stray ) or >
};

struct Token
{
    TokenKind kind = TOKEN_NONE;
    size_t from = 0;
    size_t end = 0;
    std::string_view text;
};

bool IsSpace(char c);
bool IsDelimiter(char c);
// The words of a text separated by single spaces.
WordSet WordsOf(std::string_view all);
// The index of the ')' ending the string whose '(' is at i (nested brackets, escapes), the
// text's size when it never ends.
size_t StringEnd(std::string_view s, size_t i);
// The index after the token that begins at i (s[i] no space).
size_t TokenEnd(std::string_view s, size_t i);
// The first token at or after i.
Token NextToken(std::string_view s, size_t i);
// The index after the procedure whose '{' is at i (procedures, strings and comments inside it
// passed over), npos when it never ends.
size_t ProcedureEnd(std::string_view s, size_t i);
// The comment at i begins a section of data (%%BeginData, %%BeginBinary): the mark that ends
// it, else empty.
std::string_view DataSectionEnd(std::string_view s, size_t i);
// The index after the line holding i.
size_t LineEnd(std::string_view s, size_t i);
bool AtLineStart(std::string_view s, size_t i);
// The start of the %%EndDocument line that ends the document whose %%BeginDocument line ends at
// from (documents placed in it counted), npos when there is none.
size_t DocumentEnd(std::string_view s, size_t from);

} // namespace VecPs
