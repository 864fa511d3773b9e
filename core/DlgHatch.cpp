#include "core/DlgHatch.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString HATCH_SECTION = QStringLiteral("HATCH");
const QString ONEBYONE_KEY = QStringLiteral("HATCHSINGLE");

QString CustomIni()
{
    return gf_GetWorkFile(QStringLiteral("custom.ini"));
}

} // namespace

CDlgHatch::CDlgHatch(QWidget* parent) : CDialog(IDD, parent)
{
    QGroupBox* frame = AddGroup(IDC_FRAME, QString());
    auto* inFrame = new QVBoxLayout(frame);
    inFrame->setContentsMargins(0, 0, 0, 0);
    inFrame->addWidget(&m_page);
    // The page fills the top left; the buttons and the one-by-one choice stand in a column
    // beside it, from the top.
    auto* box = new QHBoxLayout(this);
    box->addWidget(frame, 0, Qt::AlignTop | Qt::AlignLeft);
    auto* side = new QVBoxLayout;
    side->addWidget(AddButton(IDOK, QStringLiteral("&OK")));
    side->addWidget(AddButton(IDCANCEL, QStringLiteral("&Cancel")));
    side->addWidget(AddButton(IDC_DELHATCH, QString()));
    side->addWidget(AddCheck(IDC_ONEBYONE, QString()));
    side->addStretch(1);
    box->addLayout(side);
    ShowDlgItem(IDC_ONEBYONE, false);
    HandleClick(IDC_DELHATCH, [this] { DeleteHatch(); });
}

CDlgHatch::~CDlgHatch()
{
    // The page is a member: out of Qt's child list before QObject would delete it.
    m_page.setParent(nullptr);
}

bool CDlgHatch::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_page.Create(GetDlgItem<QWidget>(IDC_FRAME), true);
    if (m_bUseCfgDefaults)
        if (const CTolvexCfg* cfg = gf_GetCfg()) {
            m_nMarkContour = cfg->m_nHatchMarkContour;
            m_nToggleFlag = cfg->m_nHatchToggleFlag;
            for (int k = 0; k < CEntHatchGroup::HATCH_BLOCKS; ++k)
                m_hatchParam[k] = cfg->m_hatchParam[k];
        }
    m_page.m_nMarkContour = m_nMarkContour;
    m_page.m_nToggleFlag = m_nToggleFlag;
    for (int k = 0; k < CEntHatchGroup::HATCH_BLOCKS; ++k)
        m_page.m_hatchParam[k] = m_hatchParam[k];
    m_page.ResetContent(CHatchParamPage::IDC_PEN);
    for (int k = 0; k < 256; ++k)
        m_page.AddString(CHatchParamPage::IDC_PEN, QString::asprintf("%d", k));
    m_page.SetCurSel(CHatchParamPage::IDC_PEN, 0);
    m_page.m_nCurBlock = 0;
    m_page.SetRadioIndex(CHatchParamPage::IDC_BLOCK1, 0);
    m_page.SetCheck(CHatchParamPage::IDC_MARKCONTOUR, m_nMarkContour ? BST_CHECKED : BST_UNCHECKED);
    m_page.SetBlock(m_hatchParam[0]);
    m_page.ShowDlgItem(CHatchParamPage::IDC_DELHATCH, false);
    m_page.OnEnable();
    m_page.ShowWindow(SW_SHOW);

    SetWindowText(gf_Str("HATCH", "Hatch"));
    SetDlgItemText(IDOK, gf_Str("IDOK", "&OK"));
    SetDlgItemText(IDCANCEL, gf_Str("IDCANCEL", "&Cancel"));
    SetDlgItemText(IDC_DELHATCH, gf_Str("DELHATCH", "Delete Hatch"));
    // Only a caller that can take a hatch away offers to.
    ShowDlgItem(IDC_DELHATCH, m_bShowDelete != 0);
    if (m_bShowOneByOne) {
        CQIniFile ini(CustomIni());
        ini.ReadFile();
        m_bOneByOne = ini.GetValueI(HATCH_SECTION, ONEBYONE_KEY);
        SetDlgItemText(IDC_ONEBYONE, gf_Str("HATCHONEBYONE", "Hatch one by one"));
        ShowDlgItem(IDC_ONEBYONE, true);
        SetCheck(IDC_ONEBYONE, m_bOneByOne ? BST_CHECKED : BST_UNCHECKED);
    }
    return true;
}

void CDlgHatch::OnOK()
{
    m_page.KeepShownBlock();
    m_nMarkContour = m_page.m_nMarkContour;
    m_nToggleFlag = m_page.m_nToggleFlag;
    for (int k = 0; k < CEntHatchGroup::HATCH_BLOCKS; ++k)
        m_hatchParam[k] = m_page.m_hatchParam[k];
    if (CTolvexCfg* cfg = gf_GetCfg()) {
        cfg->m_nHatchMarkContour = m_nMarkContour;
        cfg->m_nHatchToggleFlag = m_nToggleFlag;
        for (int k = 0; k < CEntHatchGroup::HATCH_BLOCKS; ++k)
            cfg->m_hatchParam[k] = m_hatchParam[k];
    }
    if (m_bShowOneByOne) {
        m_bOneByOne = GetCheck(IDC_ONEBYONE) == BST_CHECKED ? 1 : 0;
        CQIniFile ini(CustomIni());
        ini.ReadFile();
        ini.SetValueI(HATCH_SECTION, ONEBYONE_KEY, m_bOneByOne);
        ini.WriteFile();
    }
    EndDialog(IDOK);
}

void CDlgHatch::DeleteHatch()
{
    EndDialog(DELETE_HATCH);
}
