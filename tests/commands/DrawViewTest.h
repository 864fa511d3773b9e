#pragma once

// The drawing commands in a created view: 0.1 units a pixel, default pen 7.

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/Command.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/UndoMgr.h"
#include "tests/support/ViewHarness.h"

#include <QCoreApplication>
#include <QTest>

#include <cmath>

class DrawViewTest : public ViewHarness
{
protected:
    void SetUp() override
    {
        ViewHarness::SetUp();
        cfg.m_nDefaultPen = 7;
        CreateView(QSize(500, 400));
        SetZoom(0.1);
    }
};
