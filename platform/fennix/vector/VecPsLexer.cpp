#include "platform/fennix/vector/VecPsLexer.h"

#include <algorithm>

namespace VecPs {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool IsDelimiter(char c)
{
    return c == '[' || c == ']' || c == '{' || c == '}';
}

namespace {

// The characters that end a name besides spaces.
bool EndsName(char c)
{
    return IsSpace(c) || IsDelimiter(c) || c == '(' || c == ')' || c == '<' || c == '>' || c == '/' || c == '%';
}

size_t Past(std::string_view s, std::string_view mark, size_t from)
{
    const size_t e = s.find(mark, from);
    return e == std::string_view::npos ? s.size() : e + mark.size();
}

} // namespace

WordSet WordsOf(std::string_view all)
{
    WordSet words;
    for (size_t i = 0; i < all.size();) {
        const size_t e = std::min(all.find(' ', i), all.size());
        words.insert(all.substr(i, e - i));
        i = e + 1;
    }
    return words;
}

size_t StringEnd(std::string_view s, size_t i)
{
    int depth = 0;
    for (; i < s.size(); ++i) {
        if (s[i] == '\\')
            ++i;
        else if (s[i] == '(')
            ++depth;
        else if (s[i] == ')' && --depth == 0)
            return i;
    }
    return s.size();
}

size_t TokenEnd(std::string_view s, size_t i)
{
    const std::string_view two = s.substr(i, 2);
    switch (s[i]) {
    case '%':
        while (i < s.size() && s[i] != '\n' && s[i] != '\r')
            ++i;
        return i;
    case '(': return std::min(StringEnd(s, i) + 1, s.size());
    case '<': return two == "<<" ? i + 2 : two == "<~" ? Past(s, "~>", i + 2) : Past(s, ">", i + 1);
    case '>': return two == ">>" ? i + 2 : i + 1;
    case '[': case ']': case '{': case '}': case ')': return i + 1;
    default: break;
    }
    size_t e = i + 1;
    if (s[i] == '/' && two == "//")
        ++e;
    while (e < s.size() && !EndsName(s[e]))
        ++e;
    return e;
}

Token NextToken(std::string_view s, size_t i)
{
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    Token t;
    t.from = t.end = i;
    if (i >= s.size())
        return t;
    t.end = TokenEnd(s, i);
    t.text = s.substr(i, t.end - i);
    const std::string_view two = s.substr(i, 2);
    switch (s[i]) {
    case '%': t.kind = TOKEN_COMMENT; break;
    case '(': t.kind = TOKEN_STRING; break;
    case '<': t.kind = two == "<<" ? TOKEN_MARK : two == "<~" ? TOKEN_ASCII85 : TOKEN_HEX; break;
    case '/': t.kind = TOKEN_LITERAL; break;
    case '>': case '[': case ']': case '{': case '}': case ')': t.kind = TOKEN_MARK; break;
    default: t.kind = TOKEN_NAME; break;
    }
    return t;
}

size_t ProcedureEnd(std::string_view s, size_t i)
{
    int depth = 0;
    for (Token t = NextToken(s, i); t.kind != TOKEN_NONE; t = NextToken(s, t.end)) {
        if (t.text == "{")
            ++depth;
        else if (t.text == "}" && --depth == 0)
            return t.end;
    }
    return std::string_view::npos;
}

std::string_view DataSectionEnd(std::string_view s, size_t i)
{
    if (s.substr(i, 11) == "%%BeginData")
        return "%%EndData";
    if (s.substr(i, 13) == "%%BeginBinary")
        return "%%EndBinary";
    return {};
}

size_t LineEnd(std::string_view s, size_t i)
{
    while (i < s.size() && s[i] != '\n' && s[i] != '\r')
        ++i;
    while (i < s.size() && (s[i] == '\n' || s[i] == '\r'))
        ++i;
    return i;
}

bool AtLineStart(std::string_view s, size_t i)
{
    return i == 0 || s[i - 1] == '\n' || s[i - 1] == '\r';
}

size_t DocumentEnd(std::string_view s, size_t from)
{
    int depth = 0;
    for (size_t i = s.find("%%", from); i != std::string_view::npos; i = s.find("%%", i + 2)) {
        if (!AtLineStart(s, i))
            continue;
        if (s.substr(i, 15) == "%%BeginDocument")
            ++depth;
        else if (s.substr(i, 13) == "%%EndDocument" && depth-- == 0)
            return i;
    }
    return std::string_view::npos;
}

} // namespace VecPs
