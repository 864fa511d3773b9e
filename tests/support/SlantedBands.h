#pragma once

// A hatch engine holding n long slanted bands, each a closed outline with fine detail (a
// saw-tooth end of 400 teeth), and each band's long sides retraced by open lines, as a drawing
// traced over itself gives them: the lines lie along the outlines and change nothing of the fill.

#include "platform/fennix/fill/HatchFill.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectLine2d.h"

#include <vector>

inline void AddSlantedBands(CHatchFill& engine, int n)
{
    constexpr double LENGTH = 50.0, RISE = 30.0, WIDTH = 2.0, PITCH = 3.0;
    constexpr int TEETH = 400;
    for (int i = 0; i < n; ++i) {
        const Pt2d a(0.0, PITCH * i), b(LENGTH, PITCH * i + RISE);
        const Pt2d c = b + Pt2d(0.0, WIDTH), d = a + Pt2d(0.0, WIDTH);
        std::vector<Pt2d> band = {a, b, c, d};
        // Down the short side from d to a in teeth 0.02 mm deep.
        for (int k = 1; k < 2 * TEETH; ++k)
            band.push_back(d + Pt2d(k % 2 ? -0.02 : 0.0, -WIDTH * k / (2 * TEETH)));
        engine.AddOutline(band, 0);
        for (const auto& [from, to] : {std::pair{a, b}, std::pair{c, d}}) {
            CSectChain side;
            side.AddSectToTail(new CSectLine2d(from, to));
            engine.AddChain(side, 0);
        }
    }
}
