#include "properties/DlgPropVectorFile.h"

#include "core/DatumGrid.h"
#include "core/ImportFileChooser.h"
#include "core/ImportProgress.h"
#include "platform/fennix/vector/EntVectorFile.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/fennix/vector/VecImport.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

namespace {

// The controls a dynamic file shows.
const int DYNAMIC_CTRLS[] = {
    CDlgPropVectorFile::IDC_FIXSIZEX, CDlgPropVectorFile::IDC_FIXSIZEY, CDlgPropVectorFile::IDC_FIXPOS,
    CDlgPropVectorFile::IDC_FIXEDCOOR, CDlgPropVectorFile::IDC_COORX, CDlgPropVectorFile::IDC_COORY,
    CDlgPropVectorFile::IDC_CAP_X, CDlgPropVectorFile::IDC_CAP_Y,
};

} // namespace

CDlgPropVectorFile::CDlgPropVectorFile() : CPropPage(IDD, {ENT_VECTORFILE}, PAGEKEY_ENTER | PAGEKEY_ALTA)
{
    auto* box = new QVBoxLayout(this);
    box->addWidget(AddStatic(IDC_CAP_FILENAME, QString()));
    auto* fileRow = new QHBoxLayout;
    QLineEdit* file = AddEdit(IDC_FILENAME);
    file->setAlignment(Qt::AlignRight);
    fileRow->addWidget(file, 1);
    fileRow->addWidget(AddButton(IDC_BROWSE, QStringLiteral(">>")));
    box->addLayout(fileRow);
    box->addWidget(AddCheck(IDC_OPTIMIZE, QString()));
    box->addWidget(AddCheck(IDC_AUTOCONNECT, QString()));
    box->addWidget(AddCheck(IDC_DYNAMIC, QString()));

    auto* size = new QGridLayout;
    size->addWidget(AddCheck(IDC_FIXSIZEX, QString()), 0, 0);
    size->addWidget(AddEdit(IDC_WIDTH), 0, 1);
    size->addWidget(AddStatic(IDC_UNIT_WIDTH, QString()), 0, 2);
    size->addWidget(AddCheck(IDC_FIXSIZEY, QString()), 1, 0);
    size->addWidget(AddEdit(IDC_HEIGHT), 1, 1);
    size->addWidget(AddStatic(IDC_UNIT_HEIGHT, QString()), 1, 2);
    box->addLayout(size);

    QGroupBox* group = AddGroup(IDC_FIXPOS, QString());
    auto* groupBox = new QVBoxLayout(group);
    m_pGrid = new CDatumGrid(this, group);
    groupBox->addWidget(m_pGrid);
    box->addWidget(group);

    box->addWidget(AddCheck(IDC_FIXEDCOOR, QString()));
    auto* coor = new QGridLayout;
    coor->addWidget(AddStatic(IDC_CAP_X, QStringLiteral("X")), 0, 0);
    coor->addWidget(AddEdit(IDC_COORX), 0, 1);
    coor->addWidget(AddStatic(IDC_CAP_Y, QStringLiteral("Y")), 1, 0);
    coor->addWidget(AddEdit(IDC_COORY), 1, 1);
    box->addLayout(coor);
    box->addStretch(1);

    HandleClick(IDC_DYNAMIC, [this] {
        Changed();
        UpdateData(true);
        ApplyVisibility();
    });
    for (const int id : {IDC_FIXSIZEX, IDC_FIXSIZEY, IDC_FIXEDCOOR})
        HandleClick(id, [this] {
            Changed();
            UpdateData(true);
            ApplyVisibility();
        });
    for (const int id : {IDC_OPTIMIZE, IDC_AUTOCONNECT})
        HandleClick(id, [this] { Changed(); });
    // A typed path is a change to apply like any other.
    for (const int id : {IDC_FILENAME, IDC_WIDTH, IDC_HEIGHT, IDC_COORX, IDC_COORY})
        HandleControl(id, EN_CHANGE, [this] { Changed(); });
    connect(m_pGrid, &CDatumGrid::IndexChosen, this, [this](int index) {
        m_nDatum = index;
        UpdateDatumButtons();
        NotifyModified(PAGE_CHANGED);
    });
    HandleClick(IDC_BROWSE, [this] { OnBrowse(); });
}

void CDlgPropVectorFile::Changed()
{
    if (!m_bLoading)
        NotifyModified(PAGE_CHANGED);
}

bool CDlgPropVectorFile::OnInitDialog()
{
    m_bLoading = true;
    CPropPage::OnInitDialog();
    m_bLoading = false;
    SetTexts();
    UpdateDatumButtons();
    ApplyVisibility();
    return true;
}

void CDlgPropVectorFile::SetTexts()
{
    const struct { int id; const char* key; const char* text; } captions[] = {
        {IDC_CAP_FILENAME, "FILENAME", "FileName"},
        {IDC_OPTIMIZE, "OPTIMIZECURVE", "Optimize curve"},
        {IDC_AUTOCONNECT, "AUTOCONNECT", "Auto connect curve"},
        {IDC_DYNAMIC, "DYNFILE", "Dynamic File"},
        {IDC_FIXSIZEX, "FIXESIZEX", "Fixed Size X"},
        {IDC_FIXSIZEY, "FIXESIZEY", "Fixed Size Y"},
        {IDC_FIXPOS, "FIXEPOS", "Fixed position"},
        {IDC_FIXEDCOOR, "FIXEDCOOR", "Fixed coordinate"},
    };
    for (const auto& c : captions)
        SetDlgItemText(c.id, gf_Str(QString::fromLatin1(c.key), QString::fromLatin1(c.text)));
    SetDlgItemText(IDC_UNIT_WIDTH, gf_GetUnitStr());
    SetDlgItemText(IDC_UNIT_HEIGHT, gf_GetUnitStr());
}

void CDlgPropVectorFile::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_FILENAME, m_strFileName);
    DDX_Check(pDX, IDC_AUTOCONNECT, m_bAutoConnect);
    DDX_Check(pDX, IDC_OPTIMIZE, m_bOptimize);
    DDX_Check(pDX, IDC_DYNAMIC, m_bDynamic);
    DDX_Check(pDX, IDC_FIXSIZEX, m_bFixSizeX);
    DDX_Check(pDX, IDC_FIXSIZEY, m_bFixSizeY);
    DDX_Check(pDX, IDC_FIXEDCOOR, m_bFixedCoor);
    const struct { int id; double* value; } lengths[] = {
        {IDC_WIDTH, &m_dWidth}, {IDC_HEIGHT, &m_dHeight}, {IDC_COORX, &m_dCoorX}, {IDC_COORY, &m_dCoorY}};
    for (const auto& l : lengths) {
        if (pDX->m_bSaveAndValidate)
            DDX_Text(pDX, l.id, *l.value);
        else
            SetDlgItemDouble(l.id, *l.value, 3);
    }
}

void CDlgPropVectorFile::LoadFromEntity(CEntity* ent)
{
    const auto* v = static_cast<const CEntVectorFile*>(ent);
    const unsigned flag = v->GetFlag();
    m_strFileName = v->GetFileName();
    m_bAutoConnect = (flag & VF_AUTOCONNECT) ? 1 : 0;
    m_bOptimize = (flag & VF_OPTIMIZE) ? 1 : 0;
    m_bDynamic = (flag & VF_DYNAMIC) ? 1 : 0;
    m_bFixSizeX = (flag & VF_FIXSIZEX) ? 1 : 0;
    m_bFixSizeY = (flag & VF_FIXSIZEY) ? 1 : 0;
    m_dWidth = v->m_dWidth;
    m_dHeight = v->m_dHeight;
    m_nDatum = v->m_nDatum;
    m_bFixedCoor = v->m_nFixedCoor ? 1 : 0;
    m_dCoorX = v->m_dCoorX;
    m_dCoorY = v->m_dCoorY;
    m_bLoading = true;
    UpdateDatumButtons();
    UpdateData(false);
    ApplyVisibility();
    m_bLoading = false;
}

void CDlgPropVectorFile::UpdateDatumButtons()
{
    m_pGrid->SetIndex(m_nDatum);
}

void CDlgPropVectorFile::ApplyVisibility()
{
    const bool dyn = m_bDynamic != 0;
    for (const int id : DYNAMIC_CTRLS)
        ShowDlgItem(id, dyn);
    m_pGrid->setVisible(dyn);
    ShowDlgItem(IDC_WIDTH, dyn && m_bFixSizeX);
    ShowDlgItem(IDC_UNIT_WIDTH, dyn && m_bFixSizeX);
    ShowDlgItem(IDC_HEIGHT, dyn && m_bFixSizeY);
    ShowDlgItem(IDC_UNIT_HEIGHT, dyn && m_bFixSizeY);
    EnableDlgItem(IDC_COORX, m_bFixedCoor != 0);
    EnableDlgItem(IDC_COORY, m_bFixedCoor != 0);
    for (int i = 0; i <= 8; ++i)
        EnableDlgItem(CDatumGrid::IdOfIndex(i), m_bFixedCoor == 0);
}

void CDlgPropVectorFile::OnBrowse()
{
    NotifyModified(PAGE_CHANGED);
    QString path;
    if (gf_ChooseImportFile(IMPORTFILE_VECTOR, path) != IDOK)
        return;
    UpdateData(true);
    m_strFileName = path;
    m_bLoading = true;
    UpdateData(false);
    m_bLoading = false;
    NotifyModified(PAGE_APPLY);
}

CEntity* CDlgPropVectorFile::ApplyToEntity(CEntity* ent)
{
    if (!ent || !HandlesType(ent->GetType()))
        return ent;
    if (!UpdateData(true))
        return ent;
    std::unique_ptr<CEntity> copy(ent->GetTreeCopy());
    auto* v = static_cast<CEntVectorFile*>(copy.get());
    const struct { unsigned bit; int on; } bits[] = {
        {VF_DYNAMIC, m_bDynamic}, {VF_FIXSIZEX, m_bFixSizeX}, {VF_FIXSIZEY, m_bFixSizeY},
        {VF_AUTOCONNECT, m_bAutoConnect}, {VF_OPTIMIZE, m_bOptimize},
    };
    for (const auto& b : bits)
        v->SetFlagBit(b.bit, b.on != 0);
    v->m_dWidth = m_dWidth;
    v->m_dHeight = m_dHeight;
    v->m_nDatum = m_nDatum;
    v->m_nFixedCoor = m_bFixedCoor;
    v->m_dCoorX = m_dCoorX;
    v->m_dCoorY = m_dCoorY;
    int read = 0;
    {
        CImportProgress progress(QFileInfo(m_strFileName).fileName());
        VecReadOptions opt = CEntVectorFile::GetDefaultOptions();
        opt.m_progress = progress.Function();
        read = v->ImportFile(m_strFileName, opt);
    }
    // Cancelled by the operator: the entity stays as it was, nothing to tell.
    if (!read && v->GetLastError() == VECERR_CANCELLED)
        return ent;
    if (!read) {
        // The entity keeps its curves and its file: a copy without them would lose the drawing.
        QString text = gf_Str(QStringLiteral("READFILEFAILED"), QStringLiteral("Read file %1 failed!")).arg(m_strFileName);
        const QString why = v->GetLastErrorText();
        if (!why.isEmpty())
            text += QLatin1Char('\n') + why;
        AfxMessageBox(text, MB_OK);
        return ent;
    }
    copy->UpdateBox(UPDATEBOX_SELF);
    if (!ent->UD_Replace(copy.get()))
        return ent;
    return copy.release();
}
