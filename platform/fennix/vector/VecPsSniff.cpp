#include "platform/fennix/vector/VecPsSniff.h"

#include "platform/fennix/vector/VecAiWords.h"
#include "platform/fennix/vector/VecPsLexer.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

namespace VecPs {

using VecAi::IsAiOnlyWord;

namespace {

// Where "%PDF-" may begin, at most, past bytes a mail or a download put before it.
constexpr size_t PDF_HEADER_WITHIN = 1024;
// A printer job's header: the universal exit, then lines of job commands.
constexpr std::string_view JOB_EXIT = "\x1B%-12345X";

// Words of PostScript that paint.
bool IsPaintWord(std::string_view w)
{
    static const WordSet WORDS = WordsOf(
        "fill eofill stroke rectfill rectstroke ufill ueofill ustroke show ashow widthshow awidthshow kshow xshow yshow "
        "xyshow glyphshow cshow image imagemask colorimage shfill execform");
    return WORDS.count(w) != 0;
}

// How a word that reads data from the file itself reads them, one bit each.
enum DataBits : unsigned {
    DATA_READS = 1,      // a picture operator, eexec, or a procedure running one
    DATA_FROMFILE = 2,   // takes currentfile
    DATA_ASCII85 = 4,    // through an ASCII85 filter: to "~>"
    DATA_HEX = 8,        // hexadecimal digits
};

unsigned DataBitsOf(std::string_view w)
{
    if (w == "image" || w == "imagemask" || w == "colorimage" || w == "eexec")
        return DATA_READS;
    if (w == "currentfile")
        return DATA_FROMFILE;
    if (w == "ASCII85Decode")
        return DATA_ASCII85;
    return w == "readhexstring" || w == "ASCIIHexDecode" ? DATA_HEX : 0;
}

class ProgramSniff
{
public:
    explicit ProgramSniff(std::string_view s) : m_s(s) {}

    bool IsProgram()
    {
        for (size_t i = 0; i < m_s.size();) {
            const Token t = NextToken(m_s, i);
            if (t.kind == TOKEN_NONE)
                break;
            i = t.end;
            if (t.kind == TOKEN_COMMENT) {
                if (!Comment(t.from, i))
                    return false;
            } else if (t.kind == TOKEN_MARK) {
                Mark(t.text);
            } else if (t.kind == TOKEN_LITERAL || t.kind == TOKEN_NAME) {
                if (!Name(t, i))
                    break;
            }
            if (t.kind != TOKEN_LITERAL && t.kind != TOKEN_COMMENT)
                m_literal = {};
        }
        return UsesOnlyDefined() && m_paints;
    }

private:
    // A comment: false for an AI mark; i past what it begins (a placed document, data).
    bool Comment(size_t at, size_t& i)
    {
        if (!AtLineStart(m_s, at))
            return true;
        if (m_s.substr(at, 3) == "%AI" || m_s.substr(at, 4) == "%%AI")
            return false;
        if (m_s.substr(at, 15) == "%%BeginDocument") {
            const size_t end = DocumentEnd(m_s, LineEnd(m_s, at));
            i = end == std::string_view::npos ? m_s.size() : LineEnd(m_s, end);
        } else if (const std::string_view end = DataSectionEnd(m_s, at); !end.empty()) {
            // Data read by the operator before its end mark: a picture's, as a rule.
            m_paints = true;
            i = LineEnd(m_s, std::min(m_s.find(end, at), m_s.size()));
        }
        return true;
    }

    void Mark(std::string_view mark)
    {
        if (mark == "{") {
            // /name {...}: the procedure is name's, unless it lies in a procedure of a name (it
            // is that one's); a procedure of no name runs where it is given.
            const std::string_view parent = m_owners.empty() ? std::string_view() : m_owners.back();
            m_owners.push_back(parent.empty() ? m_literal : parent);
            if (parent.empty() && !m_literal.empty())
                m_procedures[m_literal];
        } else if (mark == "}" && !m_owners.empty()) {
            m_owners.pop_back();
        }
    }

    // A name run or given: false when data whose end cannot be told follow it.
    bool Name(const Token& t, size_t& i)
    {
        const bool literal = t.kind == TOKEN_LITERAL;
        const size_t from = t.text.find_first_not_of('/');
        if (from == std::string_view::npos)
            return true;
        const std::string_view name = t.text.substr(from);
        m_paints = m_paints || IsPaintWord(name);
        const bool ai = IsAiOnlyWord(name);
        // //name is run as the name's value at once.
        const bool runs = !literal || t.text.substr(0, 2) == "//";
        if (literal && ai)
            m_defined.insert(name);
        const std::string_view owner = m_owners.empty() ? std::string_view() : m_owners.back();
        unsigned bits = DataBitsOf(name);
        if (runs) {
            const auto proc = m_procedures.find(name);
            if (proc != m_procedures.end())
                bits |= proc->second.data;
            if (ai || proc != m_procedures.end())
                (owner.empty() ? m_run : m_procedures[owner].runs).insert(name);
        }
        if (literal) {
            m_literal = name;
            bits &= DATA_ASCII85 | DATA_HEX;
        }
        if (!owner.empty()) {
            m_procedures[owner].data |= bits;
            return true;
        }
        // What the next reader takes: the file, by which filter.
        m_data |= bits & ~DATA_READS;
        if (!m_owners.empty() || !(bits & DATA_READS))
            return true;
        const unsigned data = std::exchange(m_data, 0u) | bits;
        if (!(data & DATA_FROMFILE))
            return true;
        return SkipData(name, data, i);
    }

    // Past the data a reader takes from the file at i: false when their end cannot be told.
    bool SkipData(std::string_view reader, unsigned data, size_t& i)
    {
        if (data & DATA_ASCII85) {
            const size_t e = m_s.find("~>", i);
            i = e == std::string_view::npos ? m_s.size() : e + 2;
            return true;
        }
        if (reader == "eexec") {
            const size_t e = m_s.find("cleartomark", i);
            i = e == std::string_view::npos ? m_s.size() : e;
            return e != std::string_view::npos;
        }
        if (!(data & DATA_HEX))
            return false;
        while (i < m_s.size() && (IsSpace(m_s[i]) || std::isxdigit(static_cast<unsigned char>(m_s[i]))))
            ++i;
        if (i < m_s.size() && m_s[i] == '>')
            ++i;
        return true;
    }

    // Every word of the AI body that runs, from the top level or the procedures it runs, is
    // one the file defines.
    bool UsesOnlyDefined() const
    {
        WordSet seen;
        std::vector<std::string_view> next(m_run.begin(), m_run.end());
        while (!next.empty()) {
            const std::string_view w = next.back();
            next.pop_back();
            if (!seen.insert(w).second)
                continue;
            if (IsAiOnlyWord(w) && m_defined.count(w) == 0)
                return false;
            if (const auto proc = m_procedures.find(w); proc != m_procedures.end())
                next.insert(next.end(), proc->second.runs.begin(), proc->second.runs.end());
        }
        return true;
    }

    struct Procedure
    {
        WordSet runs;       // the AI words and the procedures it runs
        unsigned data = 0;  // DataBits of what it runs
    };

    std::string_view m_s;
    bool m_paints = false;
    std::string_view m_literal;              // the literal name just before
    std::vector<std::string_view> m_owners;  // the procedure each open '{' belongs to
    std::map<std::string_view, Procedure, std::less<>> m_procedures;
    WordSet m_run;       // AI words and procedures run from the top level
    WordSet m_defined;   // AI words the file defines
    unsigned m_data = 0; // what the top level said of the data since currentfile
};

} // namespace

size_t ProgramStart(std::string_view s)
{
    size_t i = 0;
    for (;;) {
        while (i < s.size() && (IsSpace(s[i]) || s[i] == '\0' || s[i] == '\x04'))
            ++i;
        if (s.substr(i, 3) == "\xEF\xBB\xBF")
            i += 3;
        else if (s.substr(i, JOB_EXIT.size()) == JOB_EXIT)
            i += JOB_EXIT.size();
        else if (s.substr(i, 4) == "@PJL")
            i = LineEnd(s, i);
        else
            break;
    }
    return s.substr(i, 2) == "%!" ? i : std::string_view::npos;
}

size_t PdfStart(std::string_view s)
{
    if (ProgramStart(s) != std::string_view::npos)
        return std::string_view::npos;
    return s.substr(0, PDF_HEADER_WITHIN + 5).find("%PDF-");
}

bool IsProgram(std::string_view s)
{
    return ProgramSniff(s).IsProgram();
}

} // namespace VecPs
