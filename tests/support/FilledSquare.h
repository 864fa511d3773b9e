#pragma once

// A 10 x 10 square outline (pen 1) hatched with lines of pen 5, or filled by a spiral of pen 4,
// with the fill already generated.

#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/fill/EntSpiralHatchGroup.h"

inline CEntity* SquareOutline(const char* name)
{
    auto* r = new CEntRect2d(Pt2d(0, 0), Pt2d(10, 10));
    r->SetPen(1);
    r->SetName(QString::fromLatin1(name));
    r->UpdateBox();
    return r;
}

inline CEntHatchGroup* HatchedSquare(const char* outline = "")
{
    auto* hatch = new CEntHatchGroup;
    hatch->m_hatchParam[0] = CHatchParam();
    hatch->m_hatchParam[0].m_bEnable = 1;
    hatch->m_hatchParam[0].m_nPen = 5;
    hatch->m_hatchParam[0].m_dBoardStep = 0.0;
    SquareOutline(outline)->InsertToChildTail(hatch);
    hatch->ReHatchFill();
    hatch->UpdateBox(UPDATEBOX_TREE);
    return hatch;
}

inline CEntSpiralHatchGroup* SpiralSquare()
{
    auto* spiral = new CEntSpiralHatchGroup;
    spiral->m_spiralParam.m_nPen = 4;
    spiral->m_spiralParam.m_dMinPitch = 1;
    SquareOutline("")->InsertToChildTail(spiral);
    spiral->ReSpiralHatchFill(0.01);
    spiral->UpdateBox(UPDATEBOX_TREE);
    return spiral;
}
