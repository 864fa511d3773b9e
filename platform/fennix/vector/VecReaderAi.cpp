#include "platform/fennix/vector/VecReaderAi.h"

#include "platform/fennix/vector/VecAiWords.h"
#include "platform/fennix/vector/VecBuilder.h"
#include "platform/fennix/vector/VecLeftOut.h"
#include "platform/fennix/vector/VecPsInterp.h"

#include <optional>
#include <string_view>

using namespace VecAi;
using namespace VecPs;

namespace {

// The AI body on the word interpreter: its path words v, y and re, compound paths, custom
// colours and gradients, and the comments it writes its raster and gradient words in.
class CAiReader : public CPsInterpreter
{
public:
    CAiReader(std::string_view s, CVecBuilder& b, CVecLeftOut& told, int& error, bool interpret)
        : CPsInterpreter(s, Vocabulary(), b, told, error, interpret)
    {
    }

private:
    bool OwnPathWord(std::string_view word) override;
    void OwnColourWord(std::string_view word) override;
    void OwnStateWord(std::string_view word) override;
    void OwnComment(size_t i) override;
    size_t CommentWordAt(std::string_view text, size_t i) const override;
    void BeginPainted(Paint paint, int kind) override;
    void GradientWord(std::string_view word);

    // Gradients: those defined, and the builder's gradient filling the paths painted inside a
    // gradient instance.
    CAiGradients m_gradients;
    int m_instance = -1;
    // Inside *u ... *U: the subpaths, each with its paint operator, are one element (outlined
    // type, a shape with a window), filled together.
    bool m_compound = false, m_compoundStarted = false;
};

bool CAiReader::OwnPathWord(std::string_view word)
{
    const size_t n = m_stack.size();
    if (n < 4)
        return false;
    const auto arg = [&](size_t k) { return Pt2d(m_stack[n - 4 + k], m_stack[n - 4 + k + 1]); };
    if (word == "re") {
        Rectangle(arg(0), arg(2));
        return true;
    }
    if (word == "v" || word == "V")
        Add('c', {Here(), arg(0), arg(2)});
    else if (word == "y" || word == "Y")
        Add('c', {arg(0), arg(2), arg(2)});
    else
        return false;
    m_cur = m_path.back().p[2];
    m_hasCur = true;
    return true;
}

void CAiReader::BeginPainted(Paint paint, int kind)
{
    if (!m_compound || !m_compoundStarted)
        m_b.NextElement();
    m_compoundStarted = m_compound;
    if (paint == PAINT_FILL && m_instance >= 0)
        m_b.SetGradientPaint(kind, m_instance);
    else
        m_b.SetPaint(kind, SolidPaint(paint));
}

void CAiReader::OwnColourWord(std::string_view word)
{
    if (!CustomColour(word, m_stack, m_beforeString, m_state.fill))
        GradientWord(word);
}

// Gradients defined by name (Bd, its stops Bs, BD), their instances filling the paths painted
// until BB.
void CAiReader::GradientWord(std::string_view word)
{
    const size_t n = m_stack.size();
    const std::vector<double>& st = m_stack;
    if (word == "Bd" && n >= 2) {
        m_gradients.Begin(m_lastString, st[n - 2] == 1.0);
    } else if (word == "Bs" && m_gradients.IsDefining()) {
        if (!m_gradients.AddStop(st, m_beforeString))
            Omit(OMIT_STOPS);
    } else if (word == "BD") {
        m_gradients.End();
    } else if (word == "Bg" && n >= 10) {
        if (const std::optional<VecGradient> g = m_gradients.Instance(m_lastString, st, m_state.ctm * m_unit))
            m_instance = m_b.AddGradient(*g);
    } else if (word == "BB") {
        m_instance = -1;
    }
}

void CAiReader::OwnStateWord(std::string_view word)
{
    if (word == "*u" || word == "*U") {
        m_compound = word == "*u";
        m_compoundStarted = false;
    }
}

void CAiReader::OwnComment(size_t i)
{
    if (m_s.substr(i, 16) == "%AI5_BeginRaster")
        Omit(OMIT_PICTURE);
}

// A gradient's stops and ramp are written as comments to older readers.
size_t CAiReader::CommentWordAt(std::string_view text, size_t i) const
{
    return text.substr(i, 4) == "%_Bs" || text.substr(i, 4) == "%_Br" ? 2 : 0;
}

} // namespace

int CVecReaderAi::Read(const QByteArray& data, bool interpret, CVecBuilder& b, CVecLeftOut& told, int& error)
{
    CAiReader reader(std::string_view(data.constData(), size_t(data.size())), b, told, error, interpret);
    return reader.Run();
}
