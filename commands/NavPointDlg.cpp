#include "commands/NavPointDlg.h"

#include "commands/EditNumbers.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QRegularExpression>
#include <QToolButton>

#include <cmath>
#include <limits>

namespace {

#include "res/PointByCount.xpm"
#include "res/PointByDistance.xpm"
#include "res/PointSingle.xpm"

QIcon ModeIcon(const char* const* xpm)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QIcon();
    return QIcon(QPixmap(xpm));
}

QString FieldCaption(int id)
{
    switch (id) {
    case CNavPointDlg::IDC_COUNT_EDIT: return gf_Str(QStringLiteral("PONITNUM"), QStringLiteral("Point num"));
    case CNavPointDlg::IDC_DIST_EDIT: return gf_Str(QStringLiteral("POINTDIST"), QStringLiteral("Point dist"));
    default: return gf_Str(QStringLiteral("STARTOFFSET"), QStringLiteral("Start offset"));
    }
}

void RefuseField(CDataExchange* pDX, int id)
{
    pDX->Fail(id, QStringLiteral("%1: %2").arg(FieldCaption(id),
                                              gf_Str(QStringLiteral("ENTERNUMBER"), QStringLiteral("Please enter a number."))));
}

// A plain decimal number with an optional sign; anything else ("1e400", "nan", "2,5", "") is
// refused rather than read as far as it goes.
void DDX_Number(CDataExchange* pDX, int id, double& value)
{
    if (pDX->Skip(id))
        return;
    if (!pDX->m_bSaveAndValidate) {
        pDX->m_pDlgWnd->SetDlgItemDouble(id, value);
        return;
    }
    // A number left as shown keeps every digit.
    if (double shown = 0.0; pDX->m_pDlgWnd->ShownValue(id, shown)) {
        value = shown;
        return;
    }
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString text = pDX->m_pDlgWnd->GetDlgItemText(id).trimmed();
    bool ok = number.match(text).hasMatch();
    const double v = ok ? text.toDouble(&ok) : 0.0;
    if (!ok || !std::isfinite(v))
        RefuseField(pDX, id);
    else
        value = v;
}

void DDX_Count(CDataExchange* pDX, int id, int& value)
{
    if (pDX->Skip(id))
        return;
    if (!pDX->m_bSaveAndValidate) {
        pDX->m_pDlgWnd->SetDlgItemInt(id, value);
        return;
    }
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    const QString text = pDX->m_pDlgWnd->GetDlgItemText(id).trimmed();
    bool ok = whole.match(text).hasMatch();
    const int v = ok ? text.toInt(&ok) : 0;
    if (!ok)
        RefuseField(pDX, id);
    else
        value = v;
}

} // namespace

CNavPointDlg::CNavPointDlg(QWidget* parent) : CNavCmdDlg(IDD, parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(4);
    for (int id : {IDC_SINGLE, IDC_COUNT, IDC_DISTANCE}) {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFixedSize(30, 30);
        button->setIconSize(QSize(16, 16));
        button->setFocusPolicy(Qt::NoFocus);
        Bind(id, button);
        layout->addWidget(button);
    }
    HandleClick(IDC_SINGLE, [this] { OnModeButton(MODE_SINGLE, CODE_SINGLE); });
    HandleClick(IDC_COUNT, [this] { OnModeButton(MODE_COUNT, CODE_COUNT); });
    HandleClick(IDC_DISTANCE, [this] { OnModeButton(MODE_DISTANCE, CODE_DISTANCE); });

    const auto field = [this, layout](int labelId, int editId, int unitId) {
        QLabel* label = AddStatic(labelId, QString());
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addSpacing(8);
        layout->addWidget(label);
        QLineEdit* edit = AddEdit(editId);
        edit->setFixedWidth(80);
        layout->addWidget(edit);
        if (unitId)
            layout->addWidget(AddStatic(unitId, QString()));
    };
    field(IDC_COUNT_LABEL, IDC_COUNT_EDIT, 0);
    field(IDC_DIST_LABEL, IDC_DIST_EDIT, IDC_DIST_UNIT);
    field(IDC_OFFSET_LABEL, IDC_OFFSET_EDIT, IDC_OFFSET_UNIT);
    layout->addStretch(1);
}

CNavPointDlg::~CNavPointDlg() = default;

void CNavPointDlg::ScaleLengths(double f)
{
    gf_ScaleShownLength(this, IDC_DIST_EDIT, m_dPointDist, f);
    gf_ScaleShownLength(this, IDC_OFFSET_EDIT, m_dStartOffset, f);
    SetDlgItemText(IDC_DIST_UNIT, gf_GetUnitStr());
    SetDlgItemText(IDC_OFFSET_UNIT, gf_GetUnitStr());
}

void CNavPointDlg::InitNavCtrls()
{
    SetDlgItemText(IDC_COUNT_LABEL, FieldCaption(IDC_COUNT_EDIT));
    SetDlgItemText(IDC_OFFSET_LABEL, FieldCaption(IDC_OFFSET_EDIT));
    SetDlgItemText(IDC_DIST_LABEL, FieldCaption(IDC_DIST_EDIT));
    SetDlgItemText(IDC_DIST_UNIT, gf_GetUnitStr());
    SetDlgItemText(IDC_OFFSET_UNIT, gf_GetUnitStr());
    const struct
    {
        int id;
        const char* const* xpm;
    } buttons[] = {
        {IDC_SINGLE, point_single_xpm},
        {IDC_COUNT, point_by_count_xpm},
        {IDC_DISTANCE, point_by_distance_xpm},
    };
    for (const auto& b : buttons)
        if (auto* button = GetDlgItem<QToolButton>(b.id))
            button->setIcon(ModeIcon(b.xpm));
    UpdateCtrlStates();
}

void CNavPointDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Number(pDX, IDC_DIST_EDIT, m_dPointDist);
    DDX_Count(pDX, IDC_COUNT_EDIT, m_nPointCount);
    DDX_Number(pDX, IDC_OFFSET_EDIT, m_dStartOffset);
}

void CNavPointDlg::UpdateCtrlStates()
{
    const int mode = (m_nMode == MODE_SINGLE || m_nMode == MODE_COUNT) ? m_nMode : MODE_DISTANCE;
    SetCheck(IDC_SINGLE, mode == MODE_SINGLE ? BST_CHECKED : BST_UNCHECKED);
    SetCheck(IDC_COUNT, mode == MODE_COUNT ? BST_CHECKED : BST_UNCHECKED);
    SetCheck(IDC_DISTANCE, mode == MODE_DISTANCE ? BST_CHECKED : BST_UNCHECKED);
    EnableDlgItem(IDC_COUNT_EDIT, mode == MODE_COUNT);
    EnableDlgItem(IDC_DIST_EDIT, mode != MODE_SINGLE);
    EnableDlgItem(IDC_OFFSET_EDIT, mode != MODE_SINGLE);
}

void CNavPointDlg::OnModeButton(int mode, int code)
{
    m_nMode = mode;
    UpdateCtrlStates();
    if (CCmdMgr* mgr = gf_GetCmdMgr())
        mgr->OnCtrlMessage(quint16(code), nullptr);
    if (QWidget* active = gf_GetActiveWnd())
        active->setFocus();
}
