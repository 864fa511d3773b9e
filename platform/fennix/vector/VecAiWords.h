#pragma once

// The AI body's own words on top of PostScript's that the word interpreter (CPsInterpreter)
// runs: which words they are, their classes, custom colours and gradients.

#include "platform/fennix/vector/VecGradient.h"
#include "platform/fennix/vector/VecPsInterp.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VecAi {

// A word of the drawing's own, which PostScript does not define.
bool IsAiOnlyWord(std::string_view w);

// The words the AI body reads by, in the interpreter's classes: the words that are PostScript's
// by another name (m moveto, k setcmykcolor, q gsave, W clip, ...), the path words v, y and re,
// the painting operators (f F b B fill, their starred forms even-odd, s S stroke; s closes the
// last subpath), colours, gradients and compound paths (*u *U), and the state that paints
// nothing.
const VecPs::PsVocabulary& Vocabulary();

using VecPs::Rgb;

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
