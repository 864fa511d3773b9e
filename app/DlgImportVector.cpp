#include "app/DlgImportVector.h"

#include "platform/fennix/vector/EntVectorFile.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/model/PrevBitmap.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/vector/VecImport.h"
#include "platform/imbrel/DIB.h"
#include "platform/ui/DataExchange.h"

namespace {

// Every pattern carries its dot ("*g" would take "x.png"), and the first row holds every format.
const CDlgImportFileBase::FilterRow FILTER[] = {
    {"All vector Files(*.ai;*.plt;*.dxf;*.qpc;*.dst;*.svg;*.nc;*.g;*.gbr)",
     "*.ai;*.plt;*.dxf;*.qpc;*.dst;*.svg;*.nc;*.g;*.bot;*.gbr"},
    {"Ai Files(*.ai)", "*.ai"},
    {"HPGL Files (*.plt)", "*.plt"},
    {"DXF Files (*.dxf)", "*.dxf"},
    {"Qarn Point cloud Files (*.qpc)", "*.qpc"},
    {"svg Files (*.svg)", "*.svg"},
    {"G Code Files (*.nc,*.g,*.gbr)", "*.nc;*.g;*.gbr"},
    {"Gerber bot Files (*.bot,*.gbr)", "*.bot;*.gbr"},
    {"TAJIMA Dst Files(*.dst)", "*.dst"},
};

} // namespace

const CDlgImportFileBase::FilterRow* CDlgImportVector::GetFilterRows(int& count)
{
    count = int(std::size(FILTER));
    return FILTER;
}

CDlgImportVector::CDlgImportVector(QWidget* parent) : CDlgImportFileBase(FILTER, int(std::size(FILTER)), parent)
{
    if (const CTolvexCfg* cfg = gf_GetCfg())
        m_bDxfInch = cfg->m_bDxfUnitInch ? 1 : 0;
}

bool CDlgImportVector::OnInitDialog()
{
    SetDlgItemText(IDC_CHECK_OPTION, gf_Str(QStringLiteral("DXFUNITISINCH"), QStringLiteral("dxf file unit is inch")));
    return CDlgImportFileBase::OnInitDialog();
}

void CDlgImportVector::DoDataExchange(CDataExchange* pDX)
{
    CDlgImportFileBase::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_CHECK_OPTION, m_bDxfInch);
}

void CDlgImportVector::SaveBoxes()
{
    if (CTolvexCfg* cfg = gf_GetCfg())
        cfg->m_bDxfUnitInch = m_bDxfInch;
}

void CDlgImportVector::LoadPreview(const QString& path)
{
    // The inch box as it stands now, not as the configuration last saved it.
    VecReadOptions opt = CEntVectorFile::GetDefaultOptions();
    opt.m_bDxfUnitInch = GetCheck(IDC_CHECK_OPTION) != 0;
    opt.m_nMaxBytes = PREVIEW_MAX_BYTES;
    opt.m_nTimeBudgetMs = PREVIEW_BUDGET_MS;
    CEntVectorFile ent;
    if (!ent.ImportFile(path, opt)) {
        // Past the budget nothing is shown; an unreadable file leaves the last picture.
        if (ent.GetLastError() == VECERR_BUDGET)
            SetPreview(nullptr);
        return;
    }
    const QImage img = gf_DrawPrevBitmap({&ent}, PREVIEW_SIDE, PREVIEW_SIDE);
    if (img.isNull())
        return;
    auto dib = std::make_unique<CDIB>();
    if (dib->Create(img))
        SetPreview(std::move(dib));
}
