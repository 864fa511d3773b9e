#pragma once

// The ring operations on the simulated board: a recording stand-in for the dialog, a document,
// a user with every right and one board with a rotary axis (axis 0) and a Z axis (axis 1).

#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "platform/ui/LeadingNumber.h"
#include "plugins/halotype/RingMark.h"
#include "plugins/halotype/RingParam.h"
#include "plugins/halotype/RingUi.h"
#include "tests/support/SimBoards.h"
#include "tests/support/TolvexTest.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

struct RecordingRingUi : CRingUi
{
    struct BoxRec
    {
        QString text, caption;
    };
    CRingMark* ring = nullptr;
    std::map<int, QString> texts;
    std::map<int, int> checks;
    int stepSel = 6;
    int stepCount = 11;
    std::vector<BoxRec> boxes;
    std::deque<int> answers;           // for boxes; IDOK (or IDYES for a question) when empty
    std::deque<std::pair<int, QString>> inputs;   // result and typed text
    std::vector<int> sleeps;
    int applied = 0, ringSaved = 0, cfgSaved = 0;
    std::function<void(int)> onSleep;
    std::function<void(const QString&)> onBox;   // while the box is open
    std::function<bool()> onPump;
    std::function<bool(CMarkMutex*)> onWait;
    std::function<void()> onLetterLight;

    void SetText(int id, const QString& text) override { texts[id] = text; }
    int GetCheck(int id) override { return checks[id]; }
    int GetCurSel(int) override { return stepSel; }
    int GetCount(int) override { return stepCount; }
    void SetCurSel(int, int index) override { stepSel = index; }
    int Box(const QString& text, const QString& caption, unsigned type) override
    {
        boxes.push_back({text, caption});
        if (onBox)
            onBox(text);
        if (!answers.empty()) {
            const int a = answers.front();
            answers.pop_front();
            return a;
        }
        return (type & 0xf) == MB_YESNO ? IDYES : IDOK;
    }
    // The kit's rule: a text left as shown keeps the value, another is read as typed.
    int InputNumber(double& value, const QString& shown, const QString&, const QString&, const QString&) override
    {
        if (inputs.empty())
            return IDCANCEL;
        auto [r, text] = inputs.front();
        inputs.pop_front();
        if (r == IDOK && text != shown)
            value = gf_LeadingNumber(text);
        return r;
    }
    void ApplyBoardSetup() override
    {
        ++applied;
        ring->m_pDev->InitZel(0, 0);
        ring->m_axes.DeriveRoles();
    }
    void SaveBoardCfg() override { ++cfgSaved; }
    void SaveRingParam() override { ++ringSaved; }
    void UpdateData(bool) override {}
    void Sleep(int ms) override
    {
        sleeps.push_back(ms);
        if (onSleep)
            onSleep(ms);
    }
    bool PumpMessages() override { return onPump && onPump(); }
    bool WaitMarkMutex(CMarkMutex* m) override { return onWait && onWait(m); }
    void RunLetterLightDialog() override
    {
        if (onLetterLight)
            onLetterLight();
    }
    QStringList BoxTexts() const
    {
        QStringList l;
        for (const BoxRec& b : boxes)
            l << b.text;
        return l;
    }
};

class RingTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        gf_SetCfg(&cfg);
        auto* user = new QUser;
        for (int w = QUser::kFirstRightWord; w <= QUser::kLastRightWord; ++w)
            user->SetWord(w, 1);
        users.AddUser(user);
        users.SetCurUser(user);
        gf_SetUserMgr(&users);
        fennix = std::make_unique<CFennix>();
        fennix->SetUndoMgr(&undo);
        gf_SetFennix(fennix.get());
        gf_SetUndoMgr(&undo);
        ASSERT_TRUE(OpenSimBoards(workDir, 1, devs));
        dev = devs[0].get();
        sim = dev->GetSimBoard();
        dev->SetPump([this] {
            if (step)
                step();
        });
        ZelAxisCfg& rot = dev->m_cfg.axis[0];
        rot.nEnable = 1;
        rot.nKind = 0;
        rot.dMin = -100000;
        rot.dMax = 100000;
        ZelAxisCfg& z = dev->m_cfg.axis[1];
        z.nEnable = 1;
        z.nKind = 2;
        z.dMin = -1000;
        z.dMax = 1000;
        ring = std::make_unique<CRingMark>(dev, &ui, &param);
        ui.ring = ring.get();
        ui.ApplyBoardSetup();
        ui.applied = 0;
        sim->ClearTrace();
    }
    void TearDown() override
    {
        ring.reset();
        CloseSimBoards(devs);
        gf_SetUndoMgr(nullptr);
        gf_SetFennix(nullptr);
        fennix.reset();
        gf_SetUserMgr(nullptr);
        gf_SetCfg(nullptr);
        TolvexTest::TearDown();
    }
    // A circle of radius 1 centred at (x, y) in the document.
    CEntity* AddCircle(double x, double y = 0.0)
    {
        auto* e = new CEntCircle2d(Pt2d(x, y), Pt2d(x + 1, y));
        e->InsertToChildTail(fennix.get());
        e->UpdateBox(UPDATEBOX_TREE);
        fennix->UpdataBoundBox(0);
        return e;
    }
    // Positions the rotary axis (0) and the Z axis (1) reached, in order.
    std::vector<double> AxisMoves(int axis) const
    {
        std::vector<double> v;
        for (const SimTraceRec& r : TraceOf(*sim, SIMTR_AXISMOVE))
            if (int(r.m_nA) == axis)
                v.push_back(r.m_dValue);
        return v;
    }
    void Home(int axis, double pos = 0.0)
    {
        dev->m_cfg.axis[axis].nHoming = 1;
        sim->SetAxisPos(axis, pos, 1);
        ui.ApplyBoardSetup();
    }

    CTolvexCfg cfg;
    QUserMgr users;
    CUndoMgr undo;
    std::unique_ptr<CFennix> fennix;
    std::vector<std::unique_ptr<CZelDev>> devs;
    CZelDev* dev = nullptr;
    CSimBoard* sim = nullptr;
    std::function<void()> step;
    RecordingRingUi ui;
    CRingParam param;
    std::unique_ptr<CRingMark> ring;
};
