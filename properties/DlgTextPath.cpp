#include "properties/DlgTextPath.h"

#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/ui/UpDownEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr double DEG_PER_RAD = 57.2957795130823;
constexpr double RAD_PER_DEG = 0.0174532925199433;

// A letter and its mirror image: the flip switch.
QIcon FlipIcon()
{
    QPixmap pm(32, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f = p.font();
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("R"));
    p.translate(32, 0);
    p.scale(-1, 1);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("R"));
    return QIcon(pm);
}

// A path (a line) and two letters as a list item shows them: turning with a curved path or
// upright (transform), or which of their lines lies on a straight path (base).
QIcon TransformIcon(int mode)
{
    QPixmap pm(40, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawArc(QRect(4, 12, 32, 20), 30 * 16, 120 * 16);
    QFont f = p.font();
    f.setPixelSize(11);
    p.setFont(f);
    for (int k = 0; k < 2; ++k) {
        p.save();
        p.translate(13 + 14 * k, 13);
        if (mode == PATHTRANS_NORMAL)
            p.rotate(k == 0 ? -25 : 25);
        p.drawText(QRect(-6, -12, 12, 12), Qt::AlignCenter, QStringLiteral("A"));
        p.restore();
    }
    return QIcon(pm);
}

QIcon BaseIcon(int mode)
{
    QPixmap pm(64, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    // The letters' baseline in the picture for each line of them on the path at y 8.
    const int base[] = {8, 18, 5, 13, 4};
    p.drawText(QRect(16, base[mode] - 10, 32, 10), Qt::AlignCenter, QStringLiteral("Ag"));
    p.setPen(QPen(Qt::blue, 1));
    p.drawLine(2, 8, 62, 8);
    return QIcon(pm);
}

} // namespace

CDlgPathFont::CDlgPathFont(CPathFontOpener* opener, QWidget* parent) : CDialog(IDD, parent), m_pOpener(opener)
{
    auto* grid = new QGridLayout(this);
    QPushButton* flip = AddButton(IDC_FLIP, QString());
    flip->setCheckable(true);
    flip->setIcon(FlipIcon());
    flip->setIconSize(QSize(32, 16));
    flip->setAutoDefault(false);
    grid->addWidget(flip, 0, 0);
    grid->addWidget(AddStatic(IDC_LTRANS, QString()), 1, 0);
    grid->addWidget(AddCombo(IDC_TRANS), 1, 1, 1, 2);
    grid->addWidget(AddStatic(IDC_LBASE, QString()), 2, 0);
    grid->addWidget(AddCombo(IDC_BASE), 2, 1, 1, 2);
    int row = 3;
    for (auto [label, id] : {std::pair{IDC_LBASELEN, IDC_BASELEN}, std::pair{IDC_LOFFSET, IDC_OFFSET}}) {
        auto* edit = new CUpDownEdit(this);
        Bind(id, edit);
        // The arrows set the whole-number value, as a spin beside an edit does.
        connect(edit, &CUpDownEdit::Stepped, this, [this, id = id](int d) {
            SetDlgItemText(id, QString::number(int(GetDlgItemNumber(id)) + d));
        });
        grid->addWidget(AddStatic(label, QString()), row, 0);
        grid->addWidget(edit, row++, 1, 1, 2);
    }
    grid->addWidget(AddStatic(IDC_LANGLE, QString()), row, 0);
    grid->addWidget(AddEdit(IDC_ANGLE), row++, 1, 1, 2);
    grid->addWidget(AddCheck(IDC_LIMIT, QString()), row, 0);
    grid->addWidget(AddEdit(IDC_RANGE), row, 1);
    grid->addWidget(AddStatic(IDC_LRANGE, QStringLiteral("(1-360)")), row++, 2);
    grid->addWidget(AddStatic(IDC_LDIAMETER, QString()), row, 0);
    grid->addWidget(AddEdit(IDC_DIAMETER), row++, 1, 1, 2);
    QHBoxLayout* buttons = AddOkCancelRow(gf_Str("IDOK", "&OK"), gf_Str("IDCANCEL", "&Cancel"));
    QPushButton* apply = AddButton(IDC_APPLY, gf_Str("APPLY", "Apply"));
    apply->setAutoDefault(false);
    buttons->addWidget(apply);
    grid->addLayout(buttons, row, 0, 1, 3);

    HandleControl(IDC_BASE, CBN_SELCHANGE, [this] { EnableSwitched(); });
    HandleClick(IDC_LIMIT, [this] { EnableSwitched(); });
    HandleClick(IDC_APPLY, [this] { OnApply(); });
}

void CDlgPathFont::DoDataExchange(CDataExchange* pDX)
{
    DDX_Length(pDX, IDC_BASELEN, m_dBaseLen);
    DDX_Length(pDX, IDC_OFFSET, m_dOffsetLen);
    DDX_Check(pDX, IDC_LIMIT, m_bAngleLimit);
}

bool CDlgPathFont::OnInitDialog()
{
    CDialog::OnInitDialog();
    ResetContent(IDC_TRANS);
    // Shown as they stand, in every language.
    AddString(IDC_TRANS, QStringLiteral("Normal"));
    AddString(IDC_TRANS, QStringLiteral("Project"));
    ResetContent(IDC_BASE);
    AddString(IDC_BASE, gf_Str("BASE", "Base"));
    AddString(IDC_BASE, gf_Str("TOP", "Top"));
    AddString(IDC_BASE, gf_Str("BOTTOM", "Bottom"));
    AddString(IDC_BASE, gf_Str("CENTER", "Center"));
    AddString(IDC_BASE, gf_Str("FREE", "Free"));
    if (auto* trans = GetDlgItem<QComboBox>(IDC_TRANS)) {
        trans->setIconSize(QSize(40, 16));
        for (int i = 0; i < trans->count(); ++i)
            trans->setItemIcon(i, TransformIcon(i));
    }
    if (auto* base = GetDlgItem<QComboBox>(IDC_BASE)) {
        base->setIconSize(QSize(64, 16));
        for (int i = 0; i < base->count(); ++i)
            base->setItemIcon(i, BaseIcon(i));
    }
    SetCurSel(IDC_TRANS, m_nTransMode == PATHTRANS_NORMAL ? 0 : 1);
    SetCurSel(IDC_BASE, m_nBaseMode >= PATHBASE_BASE && m_nBaseMode < PATHBASE_FREE ? m_nBaseMode : PATHBASE_FREE);
    SetCheck(IDC_FLIP, m_bFlip ? BST_CHECKED : BST_UNCHECKED);

    setWindowTitle(gf_Str("PATHTEXT", "PathText"));
    SetDlgItemText(IDC_LTRANS, gf_Str("TRANFORM", "Transform"));
    SetDlgItemText(IDC_LBASE, gf_Str("BASE", "Base"));
    SetDlgItemText(IDC_LBASELEN, gf_Str("BASELENGTH", "Base length"));
    SetDlgItemText(IDC_LOFFSET, gf_Str("OFFSETLEN", "Offset length"));
    SetDlgItemText(IDC_LANGLE, gf_Str("BASEANGLE", "Base angle"));
    SetDlgItemText(IDC_LIMIT, gf_Str("ANGLELIMIT", "Angle range limit"));
    SetDlgItemText(IDC_LDIAMETER, gf_Str("CIRDIAMETER", "Circle Diameter"));
    EnableSwitched();

    for (int id : {IDC_LANGLE, IDC_ANGLE, IDC_LIMIT, IDC_RANGE, IDC_LRANGE})
        ShowDlgItem(id, m_bCircle != 0);
    for (int id : {IDC_LDIAMETER, IDC_DIAMETER})
        ShowDlgItem(id, m_bCircle != 0);
    // A circle's text starts at its base angle, not at a length along it.
    EnableDlgItem(IDC_BASELEN, !m_bCircle);
    SetDlgItemDouble(IDC_ANGLE, m_dBaseAngle * DEG_PER_RAD, 3);
    SetDlgItemDouble(IDC_RANGE, m_dAngleLimit * DEG_PER_RAD, 3);
    SetDlgItemDouble(IDC_DIAMETER, m_dDiameter, 3);
    return true;
}

void CDlgPathFont::EnableSwitched()
{
    EnableDlgItem(IDC_OFFSET, GetCurSel(IDC_BASE) == PATHBASE_FREE);
    EnableDlgItem(IDC_RANGE, GetCheck(IDC_LIMIT) == BST_CHECKED);
}

bool CDlgPathFont::ReadValues()
{
    m_nTransMode = GetCurSel(IDC_TRANS) == 0 ? PATHTRANS_NORMAL : PATHTRANS_PROJECT;
    const int base = GetCurSel(IDC_BASE);
    m_nBaseMode = base >= PATHBASE_BASE && base < PATHBASE_FREE ? base : PATHBASE_FREE;
    m_bFlip = GetCheck(IDC_FLIP) == BST_CHECKED ? 1 : 0;
    m_dBaseAngle = GetDlgItemNumber(IDC_ANGLE) * RAD_PER_DEG;
    double range = GetDlgItemNumber(IDC_RANGE);
    if (!std::isfinite(range))
        range = MIN_RANGE_DEG;
    m_dAngleLimit = std::clamp(range, MIN_RANGE_DEG, MAX_RANGE_DEG) * RAD_PER_DEG;
    m_dDiameter = GetDlgItemNumber(IDC_DIAMETER);
    if (!std::isfinite(m_dBaseAngle))
        m_dBaseAngle = 0.0;
    return UpdateData(true);
}

void CDlgPathFont::OnOK()
{
    if (ReadValues())
        EndDialog(IDOK);
}

void CDlgPathFont::OnApply()
{
    if (ReadValues() && m_pOpener)
        m_pOpener->ApplyPathFont(*this);
}
