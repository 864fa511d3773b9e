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
