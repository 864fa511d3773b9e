#pragma once

// The AI body's own words, apart from PostScript's that the word reader (CVecReaderAi) runs:
// which words they are, the painting operators, custom colours and gradients.

#include "platform/fennix/vector/VecGradient.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VecAi {

// A word of the drawing's own, which PostScript does not define.
bool IsAiOnlyWord(std::string_view w);

// The PostScript word a word of the drawing stands for where the two mean the same (m moveto,
// k setcmykcolor, q gsave, W clip, ...), else the word itself.
std::string_view PostScriptWordOf(std::string_view w);

// How a painting operator ends the path.
enum Paint {
    PAINT_STROKE,   // S: as drawn
    PAINT_CLOSE,    // s: the last subpath closed
    PAINT_FILL,     // f F b B: a fill closes every subpath
};

// f F b B s S and the starred forms.
bool IsPaintOperator(std::string_view w);
Paint PaintOf(std::string_view word);

struct Rgb
{
    double r = 0.0, g = 0.0, b = 0.0;
};

Rgb FromCmyk(double c, double m, double y, double k);

// A custom colour at a tint given as grey is (0 the full colour, 1 none): x in CMYK, Xx in RGB
// when it says type 1; the colour's values come before its name (beforeString). False when word
// is neither, or its numbers are missing.
bool CustomColour(std::string_view word, const std::vector<double>& stack, const std::vector<double>& beforeString,
                  Rgb& fill);

// The gradients a file defines in its setup, by name, and their instances.
class CAiGradients
{
public:
    // Bd: a gradient begins.
    void Begin(std::string_view name, bool radial);
    bool IsDefining() const { return m_defining; }
    // Bs: a stop of the gradient being defined (colour, colour kind, midpoint and place on the
    // stack, a custom colour's values before its name); false for one that cannot be read, left
    // out.
    bool AddStop(const std::vector<double>& stack, const std::vector<double>& beforeString);
    // BD
    void End() { m_defining = false; }
    // Bg: an instance of the gradient named (origin, angle, length and matrix on the stack, ten
    // numbers), drawn through unit; none when no gradient of stops has that name.
    std::optional<VecGradient> Instance(std::string_view name, const std::vector<double>& stack,
                                        const CMatrix2d& unit);

private:
    struct Definition
    {
        std::string name;
        bool radial = false;
        std::vector<VecStop> stops;            // as written; in order once the ramp is made
        std::shared_ptr<const VecRamp> ramp;   // made at the first instance, for every instance
    };

    std::vector<Definition> m_defined;
    bool m_defining = false;
};

} // namespace VecAi
