#include "commands/CmdText.h"

#include "core/TextEditFocus.h"

#include "core/CommandFactory.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/text/BarCode.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectObject.h"

#include <QDir>
#include <QWidget>

#include <algorithm>

REGISTER_TOLVEX_COMMAND("TEXT", CCmdText)

namespace {

bool IsTextPathShape(const CEntity* e)
{
    const int type = e ? (e->GetType() & 0xFFFF) : 0;
    return type == ENT_CURVE || (type >= ENT_RECT && type <= ENT_POLYGON);
}

tagFontSet FromCfg(const CTolvexCfg::TextParam& t)
{
    return {t.m_nFontId, t.m_dWidth, t.m_dHeight, t.m_dCharSpace, t.m_dCharAngle, t.m_dSpaceWidth};
}

} // namespace

CCmdText::CCmdText() : CDrawCmd(QStringLiteral("TEXT"), CURSOR_TEXT)
{
}

QString CCmdText::GetSubCmdName(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return gf_Str(QStringLiteral("TEXT"), QStringLiteral("Text"));
}

bool CCmdText::IsEnable(int nSubCmd) const
{
    return (nSubCmd == SUB_TEXT || nSubCmd == SUB_BARCODE) && CDrawCmd::IsEnable(nSubCmd);
}

void CCmdText::ShowPromptMsg()
{
    ShowTip(gf_Str(QStringLiteral("TEXT_POS"), QStringLiteral("Input text position")));
}

void CCmdText::Run(int nSubCmd, quintptr dwValue)
{
    CDrawCmd::Run(nSubCmd, dwValue);
    SetCmdCursor();
    m_nCurSubCmd = nSubCmd;
    ShowPromptMsg();
    if (CFennix* dm = GetDM(); dm && dm->GetPickCount() > 0) {
        UnpickAll();
        RedrawView();
    }
    ShowPromptMsg();
}

int CCmdText::OnMouseMove(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    Q_UNUSED(point);
    if (CCmdMgr* mgr = GetCmdMgr(); mgr && mgr->GetParantWnd())
        mgr->GetParantWnd()->setCursor(GetCommandCursor(m_nCurSubCmd == SUB_BARCODE ? CURSOR_BARCODE : CURSOR_TEXT));
    return 1;
}

int CCmdText::OnRButtonDown(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    Q_UNUSED(point);
    StopBySelf();
    return 1;
}

int CCmdText::OnLButtonDown(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    CEntity* shape = m_nCurSubCmd != SUB_BARCODE ? FindCurveAt(point) : nullptr;
    if (shape)
        CreateTextOnCurve(point, shape);
    else
        CreateTextAt(point);
    StopBySelf();
    return 1;
}

CEntity* CCmdText::FindCurveAt(const Pt2d& p) const
{
    CFennix* dm = GetDM();
    if (!dm)
        return nullptr;
    CPickParam param;
    param.m_dTol = dm->GetPickTol();
    param.m_nMode = PICKMODE_CURVE | PICKMODE_ALL;
    if (!dm->GetPickParam(p, param) || param.m_nHitCount < 1 || !param.m_hit[0].m_pEnt)
        return nullptr;
    CEntity* top = param.m_hit[0].m_pEnt->GetTopEntity();
    return IsTextPathShape(top) ? top : nullptr;
}

std::unique_ptr<CEntSuperText> CCmdText::NewText(const Pt2d& p, bool barcode) const
{
    auto text = std::make_unique<CEntSuperText>();
    const CTolvexCfg* cfg = gf_GetCfg();
    CFontMgr* fm = gf_GetFontMgr();
    if (cfg) {
        const CTolvexCfg::TextParam& t = barcode ? cfg->m_barcodeTextParam : cfg->m_textParam;
        ConvertFontAttr(FromCfg(t), text->m_font);
        text->m_nAlign = t.m_nAlign;
        text->m_bSameWidth = cfg->m_bTextSameWidth;
        text->m_font.m_bBold = cfg->m_bTextBold;
        text->m_font.m_bItalic = cfg->m_bTextItalic;
    }
    if (!fm || text->m_font.m_nFontID >= fm->GetFontNumber() || text->m_font.m_nFontID < 0)
        text->m_font.m_nFontID = 0;
    text->m_ptPos = p;
    text->SetPen(GetDefaultPen());
    text->m_dLineSpace = 0.0;
    return text;
}

CEntSuperText* CCmdText::CreateTextAt(const Pt2d& p)
{
    const bool barcode = m_nCurSubCmd == SUB_BARCODE;
    std::unique_ptr<CEntSuperText> text = NewText(p, barcode);
    CQIniFile ini;
    ini.SetPath(QDir(gf_GetWorkPath()).filePath(QStringLiteral("default.ini")));
    if (ini.ReadFile()) {
        const QString sec = QStringLiteral("TEXT");
        if (!ini.GetValue(sec, QStringLiteral("SPACEMODE")).isEmpty())
            text->m_nSpaceMode = std::clamp(ini.GetValueI(sec, QStringLiteral("SPACEMODE")), 0, 2);
        if (!ini.GetValue(sec, QStringLiteral("SPACEDIST")).isEmpty()) {
            const double d = ini.GetValueF(sec, QStringLiteral("SPACEDIST"));
            text->m_dSpaceDist = d < -1.0 ? 0.0 : d;
        }
    }
    if (CFontMgr* fm = gf_GetFontMgr()) {
        if (barcode && !(fm->GetFontAttrib(text->m_font.m_nFontID) & FONTATTR_BARCODE)) {
            const int id = fm->GetFontID(QStringLiteral("Code 39"));
            if (id >= 0)
                text->m_font.m_nFontID = id;
        }
        // The whole record, so its lengths stay those of the unit it was made in.
        if (fm->GetFontAttrib(text->m_font.m_nFontID) & FONTATTR_BARCODE) {
            CBarCodeFont rec = CBarCodeFont::InCfgUnit();
            rec.SetFontName(fm->GetFontName(text->m_font.m_nFontID));
            text->m_strBarCodeFont = BarCodeToText(rec);
        }
    }
    return Commit(std::move(text));
}

CEntSuperText* CCmdText::CreateTextOnCurve(const Pt2d& p, CEntity* shape)
{
    if (!IsTextPathShape(shape) || !shape->GetSectChain())
        return nullptr;
    std::unique_ptr<CEntSuperText> text = NewText(p, false);
    CSectChain path;
    path.CopyAddChainToHead(shape->GetSectChain());
    path.SetCloseFlag(shape->GetSectChain()->IsClosed());
    text->SetPath(&path);
    const CSectObject* head = path.GetSectHead();
    text->m_bCirclePath = head && head->GetType() == SECT_CIRCLE ? 1 : 0;
    return Commit(std::move(text));
}

CEntSuperText* CCmdText::Commit(std::unique_ptr<CEntSuperText> text)
{
    CFennix* dm = GetDM();
    if (!dm)
        return nullptr;
    text->RebuildAllStrCurve(0, 0);
    // The plain word, so the step reads the same in every language.
    dm->BeginUndo(QStringLiteral("Text"));
    dm->BeginPick();
    if (!text->UD_InsertToChildTail(dm)) {
        dm->EndPick();
        dm->EndUndo();
        return nullptr;
    }
    CEntSuperText* added = text.release();
    dm->PickEntity(added, 1);
    if (CDrawDC* dc = gf_GetDrawDC()) {
        dc->SetCurBuffer(2);
        added->Draw(dc, 0, nullptr, 0);
        dc->SetCurBuffer(1);
    }
    added->UpdateBox(UPDATEBOX_UP);
    dm->EndPick();
    dm->EndUndo();
    dm->UpdataBoundBox(0);
    RedrawView();
    gf_FocusTextEdit();
    return added;
}
