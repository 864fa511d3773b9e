#include "app/CmdImportBmp.h"

#include "core/CommandFactory.h"
#include "core/DlgImportBmp.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntBitmap.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/ui/MessageBox.h"
#include "platform/fennix/model/FennixBracket.h"
#include "platform/fennix/model/UndoScope.h"

#include <QFileInfo>

#include <algorithm>

#include <memory>

REGISTER_TOLVEX_COMMAND("IMPORTBMP", CCmdImportBmp)

CCmdImportBmp::CCmdImportBmp(CCmdMgr* mgr) : CCommand(QStringLiteral("IMPORTBMP"), mgr)
{
    m_nCategory = CMDCAT_FILE;
}

CCmdImportBmp::~CCmdImportBmp() = default;

QString CCmdImportBmp::GetSubCmdName(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return gf_Str(QStringLiteral("BMPFILE"), QStringLiteral("BitmapFile"));
}

bool CCmdImportBmp::IsEnable(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return gf_HasRight(QUser::WORD_DRAWENTITY) && IsCmdEnable();
}

void CCmdImportBmp::ApplyDefaults(CEntBitmap& bmp, const CTolvexCfg& cfg)
{
    bmp.m_nFlags = cfg.m_bBmpFixedDpi ? (bmp.m_nFlags | CEntBitmap::BMPFIX_DPI) : (bmp.m_nFlags & ~CEntBitmap::BMPFIX_DPI);
    bmp.m_nDpiX = bmp.m_nDpiY = std::clamp(cfg.m_nBmpDpi, CEntBitmap::MIN_DPI, CEntBitmap::MAX_DPI);
    const struct { int on; int bit; } bits[] = {
        {cfg.m_bBmpInvert, CEntBitmap::BMP_INVERT},
        {cfg.m_bBmpGray, CEntBitmap::BMP_GRAY},
        {cfg.m_bBmpDither, CEntBitmap::BMP_DITHER},
        {cfg.m_nBmpFlags & CEntBitmap::BMP_LINEFEEDMALP, CEntBitmap::BMP_LINEFEEDMALP},
        {cfg.m_nBmpFlags & CEntBitmap::BMP_OPTIMIZE, CEntBitmap::BMP_OPTIMIZE},
        {cfg.m_bBmpBidirScan, CEntBitmap::BMP_BIDIR},
        {cfg.m_bBmpYScan, CEntBitmap::BMP_YSCAN},
        {cfg.m_bBmpDrillMode, CEntBitmap::BMP_DRILL},
        {cfg.m_bBmpPixelPower, CEntBitmap::BMP_PIXELPOWER},
    };
    for (const auto& b : bits)
        bmp.m_nScanFlags = b.on ? (bmp.m_nScanFlags | b.bit) : (bmp.m_nScanFlags & ~b.bit);
    bmp.m_dDrillTime = cfg.m_dBmpDrillTime;
    bmp.m_bLineInc = cfg.m_bBmpLineInc ? 1 : 0;
    bmp.m_nLineInc = std::clamp(cfg.m_nBmpLineInc, 1, 100);
    bmp.m_bSkipLowGrey = cfg.m_bBmpSkipLowGray ? 1 : 0;
    bmp.m_nLowGrey = std::clamp(cfg.m_nBmpLowGrayThreshold, 0, 255);
}

bool CCmdImportBmp::ImportFile(const QString& path, bool putToCentre, int nSubCmd)
{
    CFennix* dm = GetDM();
    if (!dm)
        return false;
    const CTolvexCfg* cfg = gf_GetCfg();
    auto bmp = std::make_unique<CEntBitmap>();
    bmp->SetPen(cfg ? cfg->m_nDefaultPen : 0);
    bmp->SetName(QFileInfo(path).fileName());
    bmp->SetFileName(path);
    int result = CDIB::READ_FAILED;
    if (!bmp->LoadImageFile(path, Pt2d(0.0, 0.0), &result)) {
        // Not looked up by language, as the message has always read.
        ::MessageBox(gf_GetActiveWnd(),
                     result == CDIB::READ_TOOLARGE ? CEntBitmap::TooLargeMessage(path)
                                                   : QStringLiteral("Can not open the image file %1!").arg(path),
                     QString(), MB_OK);
        return false;
    }
    if (cfg)
        ApplyDefaults(*bmp, *cfg);
    bmp->FilterBitmap();

    dm->ResetPickParam();
    CPickScope picks(dm);
    CUndoScope step(dm, GetSubCmdName(nSubCmd));
    bmp->UpdateBox(UPDATEBOX_SELF);
    if (putToCentre) {
        const Pt2d c = bmp->GetBox().GetCenterPt();
        CMatrix2d m;
        m.Move(-c.x, -c.y);
        bmp->Transform(m, TRANS_MOVE);
    }
    bmp->UpdateBox(UPDATEBOX_SELF);
    CEntBitmap::ReadDefaultGreyTable(bmp->m_greyTable);
    CEntBitmap* added = bmp.get();
    if (!added->UD_AddToChildTail(dm))
        return false;
    bmp.release();
    dm->PickEntity(added, 1);
    dm->UpdataBoundBox(0);
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->InvalidateRect(added->GetArrayBox());
    return true;
}

void CCmdImportBmp::Run(int nSubCmd, quintptr dwValue)
{
    Q_UNUSED(dwValue);
    CDlgImportBmp dlg(true, QString(), QString(), 0, QString(), nullptr);
    if (dlg.DoModal() == IDOK)
        ImportFile(dlg.GetPathName(), dlg.m_bPutToCenter != 0, nSubCmd);
    StopBySelf();
}
