#include "properties/DlgPropBitmap.h"

#include "core/DlgImportBmp.h"
#include "platform/fennix/model/EntBitmap.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/ui/MessageBox.h"
#include "properties/DlgBmpAdjust.h"
#include "properties/DlgBmpPowerMap.h"
#include "properties/DlgBmpScanParam.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// The datum buttons by index: 0 .. 7 are 1130 .. 1137, 8 the centre (grid of the page).
int DatumButton(int datum)
{
    return datum >= 8 ? CDlgPropBitmap::IDC_DATUM_CENTRE : CDlgPropBitmap::IDC_DATUM_FIRST + datum;
}

int Bit(int on, int bit)
{
    return on ? bit : 0;
}

} // namespace

CDlgPropBitmap::CDlgPropBitmap() : CPropPage(IDD, {ENT_BITMAP}, PAGEKEY_ENTER | PAGEKEY_ALTA)
{
    for (int i = 0; i < 256; ++i)
        m_greyTable[i] = (unsigned char)i;

    auto* box = new QVBoxLayout(this);
    box->addWidget(AddStatic(IDC_CAP_FILE, QString()));
    auto* file = new QHBoxLayout;
    file->addWidget(AddEdit(IDC_FILE), 1);
    QPushButton* browse = AddButton(IDC_BROWSE, QStringLiteral(">>"));
    browse->setAutoDefault(false);
    file->addWidget(browse);
    box->addLayout(file);
    box->addWidget(AddCheck(IDC_DYNAMIC, QString()));
    box->addWidget(AddCheck(IDC_FIXEDDPI, QString()));
    auto* dpi = new QHBoxLayout;
    dpi->addWidget(AddStatic(IDC_CAP_DPIX, QStringLiteral("X")));
    dpi->addWidget(AddEdit(IDC_DPIX));
    dpi->addWidget(AddStatic(IDC_CAP_DPIY, QStringLiteral("Y")));
    dpi->addWidget(AddEdit(IDC_DPIY));
    box->addLayout(dpi);
    auto* size = new QGridLayout;
    size->addWidget(AddCheck(IDC_FIXWIDTH, QString()), 0, 0);
    size->addWidget(AddEdit(IDC_WIDTH), 0, 1);
    size->addWidget(AddStatic(IDC_WIDTH_UNIT, QString()), 0, 2);
    size->addWidget(AddCheck(IDC_FIXHEIGHT, QString()), 1, 0);
    size->addWidget(AddEdit(IDC_HEIGHT), 1, 1);
    size->addWidget(AddStatic(IDC_HEIGHT_UNIT, QString()), 1, 2);
    box->addLayout(size);
    QGroupBox* pos = AddGroup(IDC_FIXPOS, QString());
    auto* grid = new QGridLayout(pos);
    // Rows top to bottom, columns left to right.
    const int layout[3][3] = {{6, 5, 4}, {7, 8, 3}, {0, 1, 2}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const int datum = layout[r][c];
            QPushButton* b = AddButton(DatumButton(datum), QString());
            b->setCheckable(true);
            b->setAutoDefault(false);
            b->setFixedSize(18, 18);
            grid->addWidget(b, r, c);
            HandleClick(DatumButton(datum), [this, datum] { OnDatumButton(datum); });
        }
    box->addWidget(pos);
    auto* image = new QHBoxLayout;
    image->addWidget(AddCheck(IDC_INVERT, QString()));
    image->addWidget(AddCheck(IDC_GRAY, QString()));
    image->addWidget(AddCheck(IDC_DITHER, QString()));
    box->addLayout(image);
    box->addWidget(AddButton(IDC_ADJUST, QString()));
    QGroupBox* scan = AddGroup(IDC_SCANMODE, QString());
    auto* scanBox = new QVBoxLayout(scan);
    scanBox->addWidget(AddCheck(IDC_BIDIR, QString()));
    auto* drill = new QHBoxLayout;
    drill->addWidget(AddCheck(IDC_DRILL, QString()));
    drill->addWidget(AddEdit(IDC_DRILLTIME));
    drill->addWidget(AddStatic(IDC_DRILL_MS, QStringLiteral("ms")));
    scanBox->addLayout(drill);
    scanBox->addWidget(AddCheck(IDC_PIXELPOWER, QString()));
    scanBox->addWidget(AddButton(IDC_POWERMAP, QString()));
    scanBox->addWidget(AddButton(IDC_SCANPARAM, QString()));
    box->addWidget(scan);
    box->addStretch(1);
    for (int id : {IDC_ADJUST, IDC_POWERMAP, IDC_SCANPARAM})
        GetDlgItem<QPushButton>(id)->setAutoDefault(false);

    HandleClick(IDC_BROWSE, [this] { OnBrowse(); });
    HandleClick(IDC_DYNAMIC, [this] { OnCheckChanged(); });
    HandleClick(IDC_FIXWIDTH, [this] { OnCheckChanged(); });
    HandleClick(IDC_FIXHEIGHT, [this] { OnCheckChanged(); });
    HandleClick(IDC_FIXEDDPI, [this] { OnCheckChanged(); });
    HandleClick(IDC_PIXELPOWER, [this] { OnCheckChanged(); });
    for (int id : {IDC_INVERT, IDC_GRAY, IDC_DITHER, IDC_BIDIR, IDC_DRILL})
        HandleClick(id, [this] { OnValueChanged(); });
    for (int id : {IDC_FILE, IDC_DPIX, IDC_DPIY, IDC_WIDTH, IDC_HEIGHT, IDC_DRILLTIME})
        HandleControl(id, EN_CHANGE, [this] { OnValueChanged(); });
    HandleClick(IDC_ADJUST, [this] { OnAdjust(); });
    HandleClick(IDC_SCANPARAM, [this] { OnScanParam(); });
    HandleClick(IDC_POWERMAP, [this] { OnPowerMap(); });
}

bool CDlgPropBitmap::OnInitDialog()
{
    m_bLoading = true;
    CPropPage::OnInitDialog();
    m_bLoading = false;
    SetTexts();
    UpdateDatumButtons();
    UpdateVisibility();
    return true;
}

void CDlgPropBitmap::SetTexts()
{
    const struct { int id; const char* key; const char* text; } texts[] = {
        {IDC_CAP_FILE, "FILENAME", "FileName"},     {IDC_DYNAMIC, "DYNFILE", "Dynamic file"},
        {IDC_FIXEDDPI, "FIXEDDPI", "Fixed DPI"},    {IDC_FIXWIDTH, "FIXESIZEX", "Fixed Size X"},
        {IDC_FIXHEIGHT, "FIXESIZEY", "Fixed Size Y"}, {IDC_FIXPOS, "FIXEPOS", "Fixed position"},
        {IDC_INVERT, "INVERT", "Invert"},           {IDC_GRAY, "GRAY", "Gray"},
        {IDC_DITHER, "DITHER", "Dither"},           {IDC_SCANMODE, "SCANMODE", "Scan Mode"},
        {IDC_BIDIR, "BIDIRSCAN", "Bidirectional scan"}, {IDC_DRILL, "DRILLMODE", "Drill Mode"},
        {IDC_PIXELPOWER, "PIXELPOWER", "Pixel power adjust "},
    };
    for (const auto& t : texts)
        SetDlgItemText(t.id, gf_Str(t.key, t.text));
    SetDlgItemText(IDC_ADJUST, gf_Str("EXTEND", "Extend") + "..");
    SetDlgItemText(IDC_SCANPARAM, gf_Str("EXTEND", "Extend") + "..");
    SetDlgItemText(IDC_POWERMAP, gf_Str("POWERMAP", "Power map") + "..");
    SetDlgItemText(IDC_WIDTH_UNIT, gf_GetUnitStr());
    SetDlgItemText(IDC_HEIGHT_UNIT, gf_GetUnitStr());
}

void CDlgPropBitmap::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_BIDIR, m_bBidir);
    DDX_Check(pDX, IDC_DITHER, m_bDither);
    DDX_Check(pDX, IDC_DRILL, m_bDrill);
    DDX_Check(pDX, IDC_DYNAMIC, m_bDynamic);
    DDX_Check(pDX, IDC_FIXEDDPI, m_bFixedDpi);
    DDX_Check(pDX, IDC_FIXWIDTH, m_bFixWidth);
    DDX_Check(pDX, IDC_FIXHEIGHT, m_bFixHeight);
    DDX_Check(pDX, IDC_GRAY, m_bGrey);
    DDX_Check(pDX, IDC_INVERT, m_bInvert);
    DDX_Check(pDX, IDC_PIXELPOWER, m_bPixelPower);
    DDX_Text(pDX, IDC_FILE, m_strFile);
    DDX_Text(pDX, IDC_DPIX, m_nDpiX);
    DDX_Text(pDX, IDC_DPIY, m_nDpiY);
    if (pDX->m_bSaveAndValidate && !pDX->Failed()) {
        // A resolution out of range is said and taken at the nearest limit, never refused.
        for (int* dpi : {&m_nDpiX, &m_nDpiY}) {
            if (*dpi >= CEntBitmap::MIN_DPI && *dpi <= CEntBitmap::MAX_DPI)
                continue;
            ::MessageBox(this, QStringLiteral("Please enter an integer between %1 and %2.")
                                   .arg(CEntBitmap::MIN_DPI).arg(CEntBitmap::MAX_DPI));
            *dpi = std::clamp(*dpi, CEntBitmap::MIN_DPI, CEntBitmap::MAX_DPI);
        }
    }
    DDX_Text(pDX, IDC_WIDTH, m_dWidth);
    DDX_Text(pDX, IDC_HEIGHT, m_dHeight);
    DDX_Text(pDX, IDC_DRILLTIME, m_dDrillTime);
    DDV_MinMaxDouble(pDX, m_dDrillTime, 0.0, 100000.0);
}

void CDlgPropBitmap::OnValueChanged()
{
    if (!m_bLoading)
        NotifyModified(PAGE_CHANGED);
}

void CDlgPropBitmap::OnCheckChanged()
{
    OnValueChanged();
    UpdateVisibility();
}

void CDlgPropBitmap::OnDatumButton(int datum)
{
    m_nDatum = std::clamp(datum, 0, 8);
    UpdateDatumButtons();
    OnValueChanged();
}

void CDlgPropBitmap::UpdateDatumButtons()
{
    for (int i = 0; i <= 8; ++i)
        SetCheck(DatumButton(i), (i == 8 ? m_nDatum > 7 : m_nDatum == i) ? BST_CHECKED : BST_UNCHECKED);
}

void CDlgPropBitmap::UpdateVisibility()
{
    const bool dyn = GetCheck(IDC_DYNAMIC) == BST_CHECKED;
    const bool dpi = GetCheck(IDC_FIXEDDPI) == BST_CHECKED;
    ShowDlgItem(IDC_FIXEDDPI, true);
    for (int id : {IDC_FIXWIDTH, IDC_FIXHEIGHT, IDC_FIXPOS})
        ShowDlgItem(id, dyn);
    for (int i = 0; i <= 8; ++i)
        ShowDlgItem(DatumButton(i), dyn);
    const bool w = dyn && GetCheck(IDC_FIXWIDTH) == BST_CHECKED;
    const bool h = dyn && GetCheck(IDC_FIXHEIGHT) == BST_CHECKED;
    ShowDlgItem(IDC_WIDTH, w);
    ShowDlgItem(IDC_WIDTH_UNIT, w);
    ShowDlgItem(IDC_HEIGHT, h);
    ShowDlgItem(IDC_HEIGHT_UNIT, h);
    for (int id : {IDC_DPIX, IDC_DPIY, IDC_CAP_DPIX, IDC_CAP_DPIY})
        ShowDlgItem(id, dpi);
}

void CDlgPropBitmap::LoadFromEntity(CEntity* ent)
{
    const auto* b = static_cast<const CEntBitmap*>(ent);
    m_strFile = b->GetFileName();
    m_bDynamic = (b->m_nFlags & CEntBitmap::BMPFIX_DYNAMIC) ? 1 : 0;
    m_bFixWidth = (b->m_nFlags & CEntBitmap::BMPFIX_WIDTH) ? 1 : 0;
    m_bFixHeight = (b->m_nFlags & CEntBitmap::BMPFIX_HEIGHT) ? 1 : 0;
    m_bFixedDpi = (b->m_nFlags & CEntBitmap::BMPFIX_DPI) ? 1 : 0;
    m_dWidth = b->m_dFixedWidth;
    m_dHeight = b->m_dFixedHeight;
    m_nDpiX = b->m_nDpiX;
    m_nDpiY = b->m_nDpiY;
    m_nDatum = b->m_nDatum;
    const int f = b->m_nScanFlags;
    m_bInvert = (f & CEntBitmap::BMP_INVERT) ? 1 : 0;
    m_bGrey = (f & CEntBitmap::BMP_GRAY) ? 1 : 0;
    m_bLighten = (f & CEntBitmap::BMP_LIGHTEN) ? 1 : 0;
    m_bDither = (f & CEntBitmap::BMP_DITHER) ? 1 : 0;
    m_bMirrorX = (f & CEntBitmap::BMP_MIRRORX) ? 1 : 0;
    m_bMirrorY = (f & CEntBitmap::BMP_MIRRORY) ? 1 : 0;
    m_bBidir = (f & CEntBitmap::BMP_BIDIR) ? 1 : 0;
    m_bYScan = (f & CEntBitmap::BMP_YSCAN) ? 1 : 0;
    m_bLineFeedMalp = (f & CEntBitmap::BMP_LINEFEEDMALP) ? 1 : 0;
    m_bOptimize = (f & CEntBitmap::BMP_OPTIMIZE) ? 1 : 0;
    m_bDrill = (f & CEntBitmap::BMP_DRILL) ? 1 : 0;
    m_bPixelPower = (f & CEntBitmap::BMP_PIXELPOWER) ? 1 : 0;
    m_dDrillTime = b->m_dDrillTime;
    m_dBright = b->m_dBright;
    m_dContrast = b->m_dContrast;
    m_bLineInc = b->m_bLineInc;
    m_nLineInc = b->m_nLineInc;
    m_bSkipLowGrey = b->m_bSkipLowGrey;
    m_nLowGrey = b->m_nLowGrey;
    m_dBiDirOffset = b->m_dBiDirOffset;
    m_dAllOffset = b->m_dAllOffset;
    m_dAccDist = b->m_dAccDist;
    m_dDecDist = b->m_dDecDist;
    m_nCurvePoints = b->m_nCurvePoints;
    for (int i = 0; i < CEntBitmap::MAX_CURVE_POINTS; ++i) {
        m_curvePoints[i][0] = b->m_curvePoints[i].grey;
        m_curvePoints[i][1] = b->m_curvePoints[i].power;
    }
    std::copy(b->m_greyTable, b->m_greyTable + 256, m_greyTable);
    m_bLoading = true;
    UpdateData(false);
    m_bLoading = false;
    UpdateDatumButtons();
    UpdateVisibility();
}

int CDlgPropBitmap::ScanFlags() const
{
    return Bit(m_bInvert, CEntBitmap::BMP_INVERT) | Bit(m_bGrey, CEntBitmap::BMP_GRAY)
         | Bit(m_bLighten, CEntBitmap::BMP_LIGHTEN) | Bit(m_bDither, CEntBitmap::BMP_DITHER)
         | Bit(m_bMirrorX, CEntBitmap::BMP_MIRRORX) | Bit(m_bMirrorY, CEntBitmap::BMP_MIRRORY)
         | Bit(m_bBidir, CEntBitmap::BMP_BIDIR) | Bit(m_bYScan, CEntBitmap::BMP_YSCAN)
         | Bit(m_bLineFeedMalp, CEntBitmap::BMP_LINEFEEDMALP) | Bit(m_bOptimize, CEntBitmap::BMP_OPTIMIZE)
         | Bit(m_bDrill, CEntBitmap::BMP_DRILL) | Bit(m_bPixelPower, CEntBitmap::BMP_PIXELPOWER);
}

void CDlgPropBitmap::WriteTo(CEntBitmap& b) const
{
    b.m_nFlags = (b.m_nFlags & ~(CEntBitmap::BMPFIX_DYNAMIC | CEntBitmap::BMPFIX_WIDTH | CEntBitmap::BMPFIX_HEIGHT
                                 | CEntBitmap::BMPFIX_DPI))
               | Bit(m_bDynamic, CEntBitmap::BMPFIX_DYNAMIC) | Bit(m_bFixWidth, CEntBitmap::BMPFIX_WIDTH)
               | Bit(m_bFixHeight, CEntBitmap::BMPFIX_HEIGHT) | Bit(m_bFixedDpi, CEntBitmap::BMPFIX_DPI);
    b.m_dFixedWidth = m_dWidth;
    b.m_dFixedHeight = m_dHeight;
    b.m_nDpiX = std::clamp(m_nDpiX, CEntBitmap::MIN_DPI, CEntBitmap::MAX_DPI);
    b.m_nDpiY = std::clamp(m_nDpiY, CEntBitmap::MIN_DPI, CEntBitmap::MAX_DPI);
    b.m_nDatum = std::clamp(m_nDatum, 0, 8);
    b.m_nScanFlags = ScanFlags();
    b.m_dDrillTime = m_dDrillTime;
    b.m_dBright = m_dBright;
    b.m_dContrast = m_dContrast;
    b.m_bLineInc = m_bLineInc;
    b.m_nLineInc = std::clamp(m_nLineInc, 1, 100);
    b.m_bSkipLowGrey = m_bSkipLowGrey;
    b.m_nLowGrey = std::clamp(m_nLowGrey, 0, 255);
    b.m_dBiDirOffset = m_dBiDirOffset;
    b.m_dAllOffset = m_dAllOffset;
    b.m_dAccDist = m_dAccDist;
    b.m_dDecDist = m_dDecDist;
    b.m_nCurvePoints = std::clamp(m_nCurvePoints, 2, CEntBitmap::MAX_CURVE_POINTS);
    for (int i = 0; i < CEntBitmap::MAX_CURVE_POINTS; ++i)
        b.m_curvePoints[i] = {m_curvePoints[i][0], m_curvePoints[i][1]};
    std::copy(m_greyTable, m_greyTable + 256, b.m_greyTable);
}

CEntity* CDlgPropBitmap::ApplyToEntity(CEntity* ent)
{
    if (!ent || !HandlesType(ent->GetType()))
        return ent;
    // A refused field applies nothing: the operator sees the message and corrects it.
    if (!UpdateData(true))
        return ent;
    std::unique_ptr<CEntity> copy(ent->GetTreeCopy());
    auto* b = static_cast<CEntBitmap*>(copy.get());
    WriteTo(*b);
    if (!m_bDynamic && m_strFile == b->GetFileName()) {
        b->FilterBitmap();
    } else if (int result = CDIB::READ_FAILED; !b->LoadImageFile(m_strFile, b->GetPosPoint(), &result)) {
        ::MessageBox(this, result == CDIB::READ_TOOLARGE ? CEntBitmap::TooLargeMessage(m_strFile)
                                                         : gf_Str("READFILEFAILED", "Read file %1 failed!").arg(m_strFile));
        return ent;
    }
    b->UpdateBox(UPDATEBOX_SELF);
    if (!ent->UD_Replace(copy.get()))
        return ent;
    if (CTolvexCfg* cfg = gf_GetCfg()) {
        cfg->m_bBmpBidirScan = m_bBidir;
        cfg->m_bBmpDither = m_bDither;
        cfg->m_bBmpDrillMode = m_bDrill;
        cfg->m_bBmpFixedDpi = m_bFixedDpi;
        cfg->m_bBmpGray = m_bGrey;
        cfg->m_bBmpInvert = m_bInvert;
        cfg->m_bBmpYScan = m_bYScan;
        cfg->m_bBmpPixelPower = m_bPixelPower;
        cfg->m_nBmpDpi = b->m_nDpiX;
        cfg->m_bBmpLineInc = m_bLineInc;
        cfg->m_nBmpLineInc = b->m_nLineInc;
        cfg->m_bBmpSkipLowGray = m_bSkipLowGrey;
        cfg->m_nBmpLowGrayThreshold = b->m_nLowGrey;
        cfg->m_dBmpBidirOffset = m_dBiDirOffset;
        cfg->m_dBmpAllOffset = m_dAllOffset;
        cfg->m_dBmpAccDist = m_dAccDist;
        cfg->m_dBmpDecDist = m_dDecDist;
        cfg->m_dBmpDrillTime = m_dDrillTime;
        cfg->m_nBmpFlags = b->m_nScanFlags;
        SaveTolvexCfg(gf_GetWorkFile(gf_GetCfgFileName()), cfg);
    }
    return copy.release();
}

CEntBitmap* CDlgPropBitmap::PickedBitmap() const
{
    CFennix* dm = gf_GetFennix();
    if (!dm || dm->GetPickCount() != 1)
        return nullptr;
    CEntity* e = dm->GetPickHead();
    return e && (e->GetType() & 0xffff) == ENT_BITMAP ? static_cast<CEntBitmap*>(e) : nullptr;
}

void CDlgPropBitmap::OnBrowse()
{
    CDlgImportBmp dlg(true, QString(), QString(), 0, QString(), nullptr);
    if (dlg.DoModal() != IDOK)
        return;
    m_strFile = dlg.GetPathName();
    m_bLoading = true;
    SetDlgItemText(IDC_FILE, m_strFile);
    m_bLoading = false;
    NotifyModified(PAGE_APPLY);
}

void CDlgPropBitmap::OnAdjust()
{
    CEntBitmap* bmp = PickedBitmap();
    if (!bmp || !UpdateData(true))
        return;
    if (!bmp->GetSourceImage().IsValid()) {
        ::MessageBox(this, gf_Str("BMPNOIMAGE", "The bitmap holds no picture to adjust!"));
        return;
    }
    CDlgBmpAdjust dlg(this);
    dlg.m_bLighten = m_bLighten;
    dlg.m_bDither = m_bDither;
    dlg.m_bGrey = m_bGrey;
    dlg.m_bInvert = m_bInvert;
    dlg.m_bMirrorX = m_bMirrorX;
    dlg.m_bMirrorY = m_bMirrorY;
    dlg.m_dBright = m_dBright;
    dlg.m_dContrast = m_dContrast;
    dlg.m_pImage = &bmp->GetSourceImage();
    if (dlg.DoModal() != IDOK)
        return;
    m_bLighten = dlg.m_bLighten;
    m_bDither = dlg.m_bDither;
    m_bGrey = dlg.m_bGrey;
    m_bInvert = dlg.m_bInvert;
    m_bMirrorX = dlg.m_bMirrorX;
    m_bMirrorY = dlg.m_bMirrorY;
    m_dBright = dlg.m_dBright;
    m_dContrast = dlg.m_dContrast;
    m_bLoading = true;
    UpdateData(false);
    m_bLoading = false;
    NotifyModified(PAGE_APPLY);
}

void CDlgPropBitmap::OnScanParam()
{
    // The dialog edits the page's own values: it opens whatever is picked.
    if (!UpdateData(true))
        return;
    CDlgBmpScanParam dlg(this);
    dlg.m_bYScan = m_bYScan;
    dlg.m_bLineInc = m_bLineInc;
    dlg.m_nLineInc = m_nLineInc;
    dlg.m_bSkipLowGrey = m_bSkipLowGrey;
    dlg.m_nLowGrey = m_nLowGrey;
    dlg.m_bLineFeedMalposition = m_bLineFeedMalp;
    dlg.m_bOptimize = m_bOptimize;
    dlg.m_dBiDirOffset = m_dBiDirOffset;
    dlg.m_dAllOffset = m_dAllOffset;
    dlg.m_dAccDist = m_dAccDist;
    dlg.m_dDecDist = m_dDecDist;
    dlg.m_nCurvePoints = std::clamp(m_nCurvePoints, 2, 20);
    for (int i = 0; i < 20; ++i)
        dlg.m_curvePoints[i] = {m_curvePoints[i][0], m_curvePoints[i][1]};
    std::copy(m_greyTable, m_greyTable + 256, dlg.m_greyTable);
    if (dlg.DoModal() != IDOK)
        return;
    m_bYScan = dlg.m_bYScan;
    m_bLineInc = dlg.m_bLineInc;
    m_nLineInc = dlg.m_nLineInc;
    m_bSkipLowGrey = dlg.m_bSkipLowGrey;
    m_nLowGrey = dlg.m_nLowGrey;
    m_bLineFeedMalp = dlg.m_bLineFeedMalposition;
    m_bOptimize = dlg.m_bOptimize;
    m_dBiDirOffset = dlg.m_dBiDirOffset;
    m_dAllOffset = dlg.m_dAllOffset;
    m_dAccDist = dlg.m_dAccDist;
    m_dDecDist = dlg.m_dDecDist;
    m_bLoading = true;
    UpdateData(false);
    m_bLoading = false;
    NotifyModified(PAGE_APPLY);
}

void CDlgPropBitmap::OnPowerMap()
{
    CEntBitmap* bmp = PickedBitmap();
    if (!bmp || !UpdateData(true))
        return;
    CDlgBmpPowerMap dlg(this);
    dlg.m_pImage = bmp->GetProcessedImage();
    if (!dlg.m_pImage)
        dlg.m_pImage = &bmp->GetSourceImage();
    std::copy(m_greyTable, m_greyTable + 256, dlg.m_greyTable);
    if (dlg.DoModal() != IDOK)
        return;
    std::copy(dlg.m_greyTable, dlg.m_greyTable + 256, m_greyTable);
    m_bLoading = true;
    UpdateData(false);
    m_bLoading = false;
    NotifyModified(PAGE_APPLY);
    // The operator's table is the default for new bitmaps even when this bitmap's apply
    // failed (it was reported then).
    CEntBitmap::WriteDefaultGreyTable(m_greyTable);
}
