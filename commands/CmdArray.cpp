#include "commands/CmdArray.h"

#include "commands/DlgArray.h"
#include "commands/EditNumbers.h"
#include "platform/fennix/model/FennixBracket.h"
#include "platform/fennix/model/UndoScope.h"
#include "core/CommandFactory.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/gometa/Angle.h"
#include "platform/gometa/Box2d.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/UnitScale.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

REGISTER_TOLVEX_COMMAND("ARRAY", CCmdArray)

namespace {

// The state word of a run; nothing reads it afterwards.
constexpr int STATE_DIALOG = 1;

} // namespace

CCmdArray::CCmdArray() : CCommand(QStringLiteral("ARRAY"), nullptr)
{
    m_nCategory = CMDCAT_CHANGE;
    m_nClassValue = CMDCLASS_REPEAT;
}

bool CCmdArray::IsEnable(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    const CFennix* dm = GetDM();
    const CCmdMgr* mgr = GetCmdMgr();
    const CCommand* cur = mgr ? mgr->GetCurCmd() : nullptr;
    return gf_HasRight(QUser::WORD_EDITENTITY) && IsCmdEnable() && dm && dm->GetPickCount() > 0
           && !(cur && cur->GetCategory() == CMDCAT_CHANGE);
}

void CCmdArray::Run(int nSubCmd, quintptr dwValue)
{
    CCommand::Run(nSubCmd, dwValue);
    m_nCurSubCmd = STATE_DIALOG;
    CDlgArray dlg(m_settings);
    if (dlg.DoModal() == IDOK) {
        m_settings = dlg.GetSettings();
        ArrayPicked(GetDM(), m_settings);
    }
    StopBySelf();
}

Pt2d CCmdArray::GridCell(int k, int nx, int ny, bool columnFirst, bool zigzag)
{
    int c, r;
    if (columnFirst) {
        c = k / ny;
        r = k % ny;
        if (zigzag && c % 2 == 1)
            r = ny - 1 - r;
    } else {
        r = k / nx;
        c = k % nx;
        if (zigzag && r % 2 == 1)
            c = nx - 1 - c;
    }
    return Pt2d(c, r);
}

double CCmdArray::GridPitch(double dist, double size, int distMode)
{
    if (distMode != ArraySettings::DIST_GAP)
        return dist;
    return dist >= 0 ? size + dist : dist - size;
}

QString CCmdArray::RenumberName(const QString& name, int k)
{
    int start = int(name.size());
    while (start > 0 && name[start - 1].isDigit() && name[start - 1].unicode() < 128)
        --start;
    if (start == name.size())
        return name;
    bool ok = false;
    const int value = name.mid(start).toInt(&ok);
    // A run too long for an int is left alone rather than wrapped.
    if (!ok || qint64(value) + k > INT_MAX)
        return name;
    return name.left(start) + QString::number(value + k);
}

int CCmdArray::ReadCount(const QString& text)
{
    return int(std::clamp(std::trunc(ATOF(text)), 1.0, double(ArraySettings::MAX_COUNT)));
}

int CCmdArray::OnMessage(int nMsg, quintptr wParam, quintptr lParam)
{
    if (const double f = gf_UnitNoticeFactor(nMsg, wParam, lParam)) {
        m_settings.fDistX = float(gb_ScaleLength(m_settings.fDistX, f));
        m_settings.fDistY = float(gb_ScaleLength(m_settings.fDistY, f));
        m_settings.dRadius = gb_ScaleLength(m_settings.dRadius, f);
    }
    return CCommand::OnMessage(nMsg, wParam, lParam);
}

int CCmdArray::ArrayPicked(CFennix* dm, const ArraySettings& s)
{
    if (!dm || dm->GetPickCount() < 1)
        return 0;
    const bool grid = s.nArrayType != ArraySettings::TYPE_CIRCLE;
    const int nx = s.nCountX, ny = s.nCountY;
    if (grid && (nx < 1 || ny < 1 || qint64(nx) * ny <= 1))
        return 0;
    if (!grid && s.nItemCount <= 1)
        return 0;
    const int total = grid ? nx * ny : s.nItemCount;
    const bool serial = !s.bNoSerialChange;

    std::vector<CEntity*> items = dm->GetPickList();
    const Box2d pickBox = dm->GetPickBox();
    Box2d redraw = pickBox;
    Pt2d centre;
    if (!grid) {
        const double a0 = s.dStartAngle * GM_DEG_TO_RAD;
        centre = pickBox.GetCenterPt() - Pt2d(s.dRadius * std::cos(a0), s.dRadius * std::sin(a0));
    }
    const double dx = GridPitch(s.fDistX, pickBox.Width(), s.nDistMode);
    const double dy = GridPitch(s.fDistY, pickBox.Height(), s.nDistMode);

    int made = 0;
    {
        CUndoScope step(dm, gf_Str(QStringLiteral("TOLVEXSTR_CMD_ARRAY"), QStringLiteral("Array object")));
        if (serial) {
            // The serial data changes on clones, so undo brings the unchanged sources back.
            CPickScope picks(dm);
            for (CEntity*& item : items) {
                std::unique_ptr<CEntity> clone(item->GetTreeCopy());
                if (!clone || !clone->StepArraySerial(0, 1) || !item->UD_Replace(clone.get()))
                    continue;
                dm->PickEntity(item, 0);
                item = clone.release();
                item->Pick(0);
                dm->PickEntity(item, 1);
            }
            dm->UpdatePickBox();
        }
        for (int k = 1; k < total; ++k) {
            CMatrix2d m;
            if (grid) {
                const Pt2d cell = GridCell(k, nx, ny, s.bColumnFirst != 0, s.bZigzag != 0);
                m.Move(cell.x * dx, cell.y * dy);
            } else {
                const double a = k * s.dAngleStep * GM_DEG_TO_RAD;
                m.Rotate(centre.x, centre.y, s.bReverse ? -a : a);
            }
            for (const CEntity* item : items) {
                std::unique_ptr<CEntity> copy(item->GetTreeCopy());
                if (!copy)
                    continue;
                copy->Transform(m, grid ? TRANS_MOVE : TRANS_ROTATE);
                if (serial)
                    copy->StepArraySerial(k, total);
                if (grid)
                    copy->SetName(RenumberName(copy->GetName(), k));
                copy->Pick(0);
                copy->UpdateBox(UPDATEBOX_SELF);
                if (!copy->UD_AddToChildTail(dm))
                    continue;
                redraw += copy.release()->GetArrayBox();
                ++made;
            }
        }
        if (serial)
            for (CEntity* item : items)
                item->StepArraySerial(0, total);
        dm->UpdataBoundBox(0);
    }
    if (CDrawDC* dc = gf_GetDrawDC(); dc && !redraw.IsEmpty())
        dc->InvalidateRect(redraw);
    return made;
}
