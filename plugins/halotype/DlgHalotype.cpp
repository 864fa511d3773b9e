#include "plugins/halotype/DlgHalotype.h"

#include "platform/fennix/DlgInputText.h"
#include "platform/fennix/Language.h"
#include "platform/fennix/Registry.h"
#include "plugins/halotype/RingDlgUi.h"
#include "plugins/halotype/RingKeys.h"
#include "plugins/halotype/RingMark.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct GeometryRow
{
    int id;
    const char* key;
    const char* english;
    double CRingParam::*member;
};

constexpr GeometryRow GEOMETRY[] = {
    {CDlgHalotype::IDC_RING_DIAMETER, "RING_DIAMETER", "Ring diameter", &CRingParam::m_dRingDiameter},
    {CDlgHalotype::IDC_RING_HEIGHT, "RING_HEIGHT", "Ring height", &CRingParam::m_dRingHeight},
    {CDlgHalotype::IDC_RING_L, "RING_L", "Ring L", &CRingParam::m_dRingL},
    {CDlgHalotype::IDC_RING_ANGLE, "RING_ANGLE", "Ring angle", &CRingParam::m_dRingAngle},
    {CDlgHalotype::IDC_BASE_HEIGHT, "BASE_HEIGHT", "Base height", &CRingParam::m_dBaseHeight},
    {CDlgHalotype::IDC_FOCUS_LENGTH, "FOCUS_LENGTH", "Focus length", &CRingParam::m_dFocusLength},
};

struct DistRow
{
    int button;
    int value;
    const char* key;
    const char* english;
    double CRingParam::*member;
};

constexpr DistRow DISTORTION[] = {
    {CDlgHalotype::IDC_DISTRX, CDlgHalotype::IDC_DISTRX_VALUE, "DISTORTIONX", "X distortion", &CRingParam::m_dDistRX},
    {CDlgHalotype::IDC_DISTRY, CDlgHalotype::IDC_DISTRY_VALUE, "DISTORTIONY", "Y distortion", &CRingParam::m_dDistRY},
    {CDlgHalotype::IDC_TRAPEX, CDlgHalotype::IDC_TRAPEX_VALUE, "TRAPEZIUMX", "Trapezium", &CRingParam::m_dTrapeX},
};

QString Str(const char* key, const char* english)
{
    return gf_Str(QString::fromLatin1(key), QString::fromLatin1(english));
}

} // namespace

CDlgHalotype::CDlgHalotype(QWidget* parent)
    : CDialog(0, parent)
{
    setWindowTitle(Str("HALOTYPE", "Halotype"));
    auto* top = new QVBoxLayout(this);

    auto* ring = new QGroupBox(Str("RING_GROUP", "Ring"), this);
    auto* form = new QFormLayout(ring);
    for (const GeometryRow& row : GEOMETRY) {
        QLineEdit* edit = AddEdit(row.id);
        form->addRow(Str(row.key, row.english), edit);
        const int id = row.id;
        connect(edit, &QLineEdit::editingFinished, this, [this, id] { OnGeometryEdited(id); });
    }
    top->addWidget(ring);

    auto* dist = new QGroupBox(Str("DISTORTION_GROUP", "Distortion"), this);
    auto* grid = new QGridLayout(dist);
    int r = 0;
    for (const DistRow& row : DISTORTION) {
        QPushButton* button = AddButton(row.button, Str(row.key, row.english));
        grid->addWidget(button, r, 0);
        grid->addWidget(AddStatic(row.value, QString()), r, 1);
        const int which = r;
        connect(button, &QPushButton::clicked, this, [this, which] { OnDistortion(which); });
        ++r;
    }
    top->addWidget(dist);

    m_pRingUi = std::make_unique<CRingDlgUi>(this);
    m_pRing = std::make_unique<CRingMark>(m_pDev, m_pRingUi.get(), &m_param);
    m_pRingUi->m_pRing = m_pRing.get();
    m_pRingUi->m_saveRingParam = [this] { SaveRingParam(); };
    m_pRingUi->AddRingControls(top);

    top->addWidget(AddButton(IDCANCEL, Str("CLOSE", "Close")), 0, Qt::AlignRight);
}

bool CDlgHalotype::OnInitDialog()
{
    CDialog::OnInitDialog();
    LoadRingParam();
    m_pRing->SetDev(m_pDev);
    m_pRingUi->OnInitRing();
    return true;
}

CDlgHalotype::~CDlgHalotype() = default;

bool CDlgHalotype::PreTranslateMessage(int id, QKeyEvent* key)
{
    if (m_pRing && m_pRing->m_pKeys->OnKey(key))
        return true;
    return CDialog::PreTranslateMessage(id, key);
}

void CDlgHalotype::LoadRingParam()
{
    m_param.Load(CRingParam::FileName());
    for (const GeometryRow& row : GEOMETRY)
        SetDlgItemText(row.id, QString::asprintf("%.3f", m_param.*row.member));
    ShowDistortion();
}

void CDlgHalotype::SaveRingParam()
{
    if (!m_param.Save(CRingParam::FileName()))
        MessageBox(Str("RINGPAR_WRITEFAIL", "Cannot write the ring parameters to %1").arg(CRingParam::FileName()));
    m_param.ApplyWorkArea(gf_GetCfg());
    if (QWidget* view = gf_GetActiveWnd())
        view->update();
}

void CDlgHalotype::OnGeometryEdited(int id)
{
    for (const GeometryRow& row : GEOMETRY) {
        if (row.id != id)
            continue;
        bool ok = false;
        const double value = GetDlgItemText(id).trimmed().toDouble(&ok);
        if (!ok || value == m_param.*row.member) {
            SetDlgItemText(id, QString::asprintf("%.3f", m_param.*row.member));
            return;
        }
        m_param.*row.member = value;
        SaveRingParam();
        return;
    }
}

void CDlgHalotype::OnDistortion(int which)
{
    if (which < 0 || which > 2)
        return;
    const DistRow& row = DISTORTION[which];
    QString text = QString::asprintf("%.2f", m_param.*row.member);
    if (gf_DlgInputOne(text, Str(row.key, row.english), QStringLiteral("(-0.2--0.2)"), QString()) != IDOK)
        return;
    m_param.*row.member = CRingParam::LimitDistortion(text.trimmed().toDouble());
    if (!m_param.SaveDistortion(CRingParam::FileName()))
        MessageBox(Str("RINGPAR_WRITEFAIL", "Cannot write the ring parameters to %1").arg(CRingParam::FileName()));
    ShowDistortion();
}

void CDlgHalotype::ShowDistortion()
{
    for (const DistRow& row : DISTORTION)
        SetDlgItemText(row.value, QString::asprintf("%.2f", m_param.*row.member));
}
