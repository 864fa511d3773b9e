#include "properties/DlgCharParam.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/ui/DataExchange.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int ICON = 28;
constexpr double MIN_RANGE_DEG = 1.0;
constexpr double MAX_RANGE_DEG = 360.0;

enum Align { ALIGN_LEFT = 0, ALIGN_CENTER = 1, ALIGN_RIGHT = 2 };

QPixmap Blank(int w, int h)
{
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    return pm;
}

// Lines of a paragraph set to one side or centred.
QPixmap AlignIcon(int align)
{
    QPixmap pm = Blank(ICON, ICON);
    QPainter p(&pm);
    p.setPen(QPen(QColor(0, 70, 160), 2));
    const int lengths[] = {20, 12, 18, 10};
    for (int k = 0; k < 4; ++k) {
        const int len = lengths[k], y = 6 + k * 5;
        const int x = align == ALIGN_LEFT ? 4 : align == ALIGN_CENTER ? (ICON - len) / 2 : ICON - 4 - len;
        p.drawLine(x, y, x + len, y);
    }
    p.end();
    return pm;
}

// A letter with an arrow turning round it.
QPixmap RotateIcon()
{
    QPixmap pm = Blank(ICON, ICON);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 70, 160), 2));
    QFont f = p.font();
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, ICON, ICON), Qt::AlignCenter, QStringLiteral("A"));
    p.setPen(QPen(QColor(200, 0, 0), 2));
    p.drawArc(QRect(3, 3, ICON - 6, ICON - 6), 30 * 16, 240 * 16);
    p.drawLine(22, 7, 23, 12);
    p.drawLine(22, 7, 17, 8);
    p.end();
    return pm;
}

// Letters on an arc, in reading order or reversed.
QPixmap DirectionPicture(int dir)
{
    QPixmap pm = Blank(56, 36);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.drawArc(QRect(6, 10, 44, 44), 20 * 16, 140 * 16);
    p.setPen(QColor(0, 70, 160));
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    const QString letters = dir ? QStringLiteral("CBA") : QStringLiteral("ABC");
    const double angles[] = {150, 90, 30};
    for (int k = 0; k < 3; ++k) {
        const double a = angles[k] * CDlgCharParam::DEG_TO_RAD;
        const QPointF c(28 + 26 * std::cos(a), 32 - 26 * std::sin(a));
        p.save();
        p.translate(c);
        p.rotate(90 - angles[k]);
        p.drawText(QRectF(-6, -8, 12, 12), Qt::AlignCenter, letters.mid(k, 1));
        p.restore();
    }
    p.end();
    return pm;
}

void SetIconButton(QPushButton* b, const QPixmap& pm)
{
    b->setIcon(QIcon(pm));
    b->setIconSize(pm.size());
}

} // namespace

CDlgCharParam::CDlgCharParam(QWidget* parent, ApplyFn apply) : CDialog(IDD, parent), m_apply(std::move(apply))
{
    auto* top = new QVBoxLayout(this);

    auto* aligns = new QHBoxLayout;
    for (int id : {IDC_ALIGNLEFT, IDC_ALIGNCENTER, IDC_ALIGNRIGHT, IDC_ROTATECHAR}) {
        QPushButton* b = AddButton(id, QString());
        b->setCheckable(true);
        aligns->addWidget(b);
    }
    aligns->addWidget(AddButton(IDC_CIRCLEDIR, QString()));
    aligns->addStretch(1);
    top->addLayout(aligns);

    auto* grid = new QGridLayout;
    grid->addWidget(AddStatic(IDC_LANGLE, QString()), 0, 0);
    grid->addWidget(AddEdit(IDC_ANGLE), 0, 1);
    grid->addWidget(AddStatic(IDC_LDEGREE, QString()), 0, 2);
    // The range hint only: the dialog takes any angle.
    grid->addWidget(new QLabel(QStringLiteral("(-89,89)"), this), 0, 3);
    grid->addWidget(AddStatic(IDC_LCHARSPACE, QString()), 1, 0);
    grid->addWidget(AddEdit(IDC_CHARSPACE), 1, 1);
    grid->addWidget(AddStatic(IDC_LUNIT1, QString()), 1, 2);
    grid->addWidget(AddStatic(IDC_LLINESPACE, QString()), 2, 0);
    grid->addWidget(AddEdit(IDC_LINESPACE), 2, 1);
    grid->addWidget(AddStatic(IDC_LUNIT2, QString()), 2, 2);
    grid->addWidget(AddStatic(IDC_LCHARWIDTH, QString()), 3, 0);
    grid->addWidget(AddEdit(IDC_CHARWIDTH), 3, 1);
    grid->addWidget(AddStatic(IDC_LCHARHEIGHT, QString()), 3, 2);
    grid->addWidget(AddStatic(IDC_LEMPTYWIDTH, QString()), 4, 0);
    grid->addWidget(AddEdit(IDC_EMPTYWIDTH), 4, 1);
    grid->addWidget(AddCheck(IDC_SAMEWIDTH, QString()), 5, 0, 1, 3);
    grid->addWidget(AddCheck(IDC_FIXEDWIDTH, QString()), 6, 0);
    grid->addWidget(AddEdit(IDC_FIXEDWIDTHVALUE), 6, 1);
    grid->addWidget(AddCheck(IDC_BOLD, QString()), 7, 0);
    grid->addWidget(AddCheck(IDC_ITALIC, QString()), 7, 1);
    top->addLayout(grid);

    QGroupBox* orient = AddGroup(IDC_ORIENTGROUP, QString());
    auto* orientRow = new QHBoxLayout(orient);
    orientRow->addWidget(AddRadio(IDC_HORIZONTAL, QString(), true));
    orientRow->addWidget(AddRadio(IDC_VERTICAL, QString()));
    top->addWidget(orient);

    QGroupBox* circle = AddGroup(IDC_CIRCLEGROUP, QString());
    auto* cgrid = new QGridLayout(circle);
    cgrid->addWidget(AddCheck(IDC_CIRCLETEXT, QString()), 0, 0, 1, 3);
    cgrid->addWidget(AddStatic(IDC_LDIAMETER, QString()), 1, 0);
    cgrid->addWidget(AddEdit(IDC_DIAMETER), 1, 1);
    cgrid->addWidget(AddStatic(IDC_LBASEANGLE, QString()), 2, 0);
    cgrid->addWidget(AddEdit(IDC_BASEANGLE), 2, 1);
    cgrid->addWidget(AddCheck(IDC_ANGLELIMIT, QString()), 3, 0);
    cgrid->addWidget(AddEdit(IDC_ANGLERANGE), 3, 1);
    cgrid->addWidget(AddStatic(IDC_LRANGEHINT, QStringLiteral("(1-360)")), 3, 2);
    top->addWidget(circle);

    auto* foot = AddOkCancelRow(QString(), QString());
    foot->insertWidget(1, AddButton(IDC_APPLY, QString()));
    top->addLayout(foot);

    HandleClick(IDC_ALIGNLEFT, [this] { SetAlign(ALIGN_LEFT); });
    HandleClick(IDC_ALIGNCENTER, [this] { SetAlign(ALIGN_CENTER); });
    HandleClick(IDC_ALIGNRIGHT, [this] { SetAlign(ALIGN_RIGHT); });
    HandleClick(IDC_ROTATECHAR, [this] {
        m_bRotateChar = !m_bRotateChar;
        SetCheck(IDC_ROTATECHAR, m_bRotateChar ? BST_CHECKED : BST_UNCHECKED);
    });
    HandleClick(IDC_CIRCLEDIR, [this] {
        m_nCircleDir = m_nCircleDir ? 0 : 1;
        ShowDirection();
    });
    HandleClick(IDC_CIRCLETEXT, [this] { EnableCircleControls(); });
    HandleClick(IDC_ANGLELIMIT, [this] { EnableCircleControls(); });
    HandleClick(IDC_APPLY, [this] { OnApply(); });
}

bool CDlgCharParam::OnInitDialog()
{
    SetWindowText(gf_Str("FONT", "Font"));
    SetIconButton(GetDlgItem<QPushButton>(IDC_ALIGNLEFT), AlignIcon(ALIGN_LEFT));
    SetIconButton(GetDlgItem<QPushButton>(IDC_ALIGNCENTER), AlignIcon(ALIGN_CENTER));
    SetIconButton(GetDlgItem<QPushButton>(IDC_ALIGNRIGHT), AlignIcon(ALIGN_RIGHT));
    SetIconButton(GetDlgItem<QPushButton>(IDC_ROTATECHAR), RotateIcon());
    ShowDirection();
    ShowDlgItem(IDC_LLINESPACE, m_bShowLineSpace != 0);
    ShowDlgItem(IDC_LINESPACE, m_bShowLineSpace != 0);
    ShowDlgItem(IDC_SAMEWIDTH, false);
    ShowDlgItem(IDC_FIXEDWIDTH, false);
    ShowDlgItem(IDC_FIXEDWIDTHVALUE, false);

    SetDlgItemText(IDC_LANGLE, gf_Str("ANGLE", "Char Angle"));
    SetDlgItemText(IDC_LDEGREE, gf_Str("DEGREE", "deg"));
    SetDlgItemText(IDC_LCHARSPACE, gf_Str("CHARSPACE", "Char space"));
    SetDlgItemText(IDC_LLINESPACE, gf_Str("LINESPACE", "Line space"));
    SetDlgItemText(IDC_LUNIT1, gf_GetUnitStr());
    SetDlgItemText(IDC_LUNIT2, gf_GetUnitStr());
    SetDlgItemText(IDC_LCHARWIDTH, gf_Str("CHARWIDTH", "Char Width"));
    SetDlgItemText(IDC_LCHARHEIGHT, gf_Str("CHARHEIGHT", "Char Height"));
    SetDlgItemText(IDC_LEMPTYWIDTH, gf_Str("EMPTYCHARWIDTH", "Empty char width"));
    SetDlgItemText(IDC_SAMEWIDTH, gf_Str("ENSAMEWIDTHCHAR", "Enable the same width character"));
    SetDlgItemText(IDC_BOLD, gf_Str("BOLD", "Bold"));
    SetDlgItemText(IDC_ITALIC, gf_Str("ITALIC", "Italic"));
    SetDlgItemText(IDC_ORIENTGROUP, gf_Str("ORIENTATION", "Orientation"));
    SetDlgItemText(IDC_HORIZONTAL, gf_Str("HORIZONTAL", "Horizontal"));
    SetDlgItemText(IDC_VERTICAL, gf_Str("VERTIICAL", "Vertical"));
    SetDlgItemText(IDC_CIRCLETEXT, gf_Str("CIRCLETEXT", "Circle Text"));
    SetDlgItemText(IDC_LDIAMETER, gf_Str("CIRDIAMETER", "Circle Diameter"));
    SetDlgItemText(IDC_LBASEANGLE, gf_Str("BASEANGLE", "Base angle"));
    SetDlgItemText(IDC_ANGLELIMIT, gf_Str("ANGLELIMIT", "Angle range limit"));
    SetDlgItemText(IDC_APPLY, gf_Str("APPLY", "Apply"));
    SetDlgItemText(IDOK, gf_Str("IDOK", "&OK"));
    SetDlgItemText(IDCANCEL, gf_Str("IDCANCEL", "&Cancel"));

    SetDlgItemDouble(IDC_CHARWIDTH, m_dCharWidth, 2);
    SetDlgItemDouble(IDC_EMPTYWIDTH, m_dEmptyCharWidth, 2);
    SetDlgItemDouble(IDC_BASEANGLE, m_dBaseAngle * RAD_TO_DEG, 3);
    SetDlgItemDouble(IDC_ANGLERANGE, m_dAngleRange * RAD_TO_DEG, 3);
    SetDlgItemDouble(IDC_DIAMETER, m_dCircleDiameter, 3);

    if (m_bHideCircleGroup)
        for (int id : {IDC_BASEANGLE, IDC_ANGLERANGE, IDC_DIAMETER, IDC_LDIAMETER, IDC_LBASEANGLE, IDC_CIRCLEDIR,
                       IDC_ROTATECHAR, IDC_CIRCLETEXT, IDC_ANGLELIMIT, IDC_LRANGEHINT, IDC_CIRCLEGROUP})
            ShowDlgItem(id, false);
    EnableDlgItem(IDC_EMPTYWIDTH, m_bEnableEmptyWidth != 0);
    SetRadioIndex(IDC_HORIZONTAL, m_nOrientation == 1 ? 1 : (m_nOrientation == 0 ? 0 : -1));
    CDialog::OnInitDialog();
    EnableCircleControls();
    return true;
}

void CDlgCharParam::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_ANGLE, m_dCharAngle);
    DDX_Length(pDX, IDC_CHARSPACE, m_dCharSpace);
    DDX_Length(pDX, IDC_LINESPACE, m_dLineSpace);
    DDX_Check(pDX, IDC_ALIGNLEFT, m_bAlignLeft);
    DDX_Check(pDX, IDC_ALIGNCENTER, m_bAlignCenter);
    DDX_Check(pDX, IDC_ALIGNRIGHT, m_bAlignRight);
    DDX_Check(pDX, IDC_ROTATECHAR, m_bRotateChar);
    DDX_Check(pDX, IDC_SAMEWIDTH, m_bSameWidth);
    DDX_Check(pDX, IDC_BOLD, m_bBold);
    DDX_Check(pDX, IDC_ITALIC, m_bItalic);
    DDX_Check(pDX, IDC_FIXEDWIDTH, m_bFixedWidth);
    DDX_Length(pDX, IDC_FIXEDWIDTHVALUE, m_dFixedWidth);
    DDX_Check(pDX, IDC_CIRCLETEXT, m_bCircleText);
    DDX_Check(pDX, IDC_ANGLELIMIT, m_bAngleLimit);
}

bool CDlgCharParam::ReadValues()
{
    if (!UpdateData(true))
        return false;
    m_dCharWidth = GetDlgItemNumber(IDC_CHARWIDTH);
    m_dEmptyCharWidth = GetDlgItemNumber(IDC_EMPTYWIDTH);
    m_dBaseAngle = GetDlgItemNumber(IDC_BASEANGLE) * DEG_TO_RAD;
    const double range = std::clamp(GetDlgItemNumber(IDC_ANGLERANGE), MIN_RANGE_DEG, MAX_RANGE_DEG);
    m_dAngleRange = range * DEG_TO_RAD;
    m_dCircleDiameter = std::max(GetDlgItemNumber(IDC_DIAMETER), MIN_DIAMETER);
    m_nOrientation = GetCheck(IDC_HORIZONTAL) == BST_CHECKED ? 0 : 1;
    return true;
}

void CDlgCharParam::OnOK()
{
    if (ReadValues())
        EndDialog(IDOK);
}

void CDlgCharParam::OnApply()
{
    if (ReadValues() && m_apply)
        m_apply(*this);
}

void CDlgCharParam::SetAlign(int which)
{
    m_bAlignLeft = which == ALIGN_LEFT;
    m_bAlignCenter = which == ALIGN_CENTER;
    m_bAlignRight = which == ALIGN_RIGHT;
    SetCheck(IDC_ALIGNLEFT, m_bAlignLeft ? BST_CHECKED : BST_UNCHECKED);
    SetCheck(IDC_ALIGNCENTER, m_bAlignCenter ? BST_CHECKED : BST_UNCHECKED);
    SetCheck(IDC_ALIGNRIGHT, m_bAlignRight ? BST_CHECKED : BST_UNCHECKED);
}

void CDlgCharParam::EnableCircleControls()
{
    const bool on = GetCheck(IDC_CIRCLETEXT) == BST_CHECKED;
    for (int id : {IDC_DIAMETER, IDC_BASEANGLE, IDC_ANGLELIMIT, IDC_ANGLERANGE, IDC_ROTATECHAR, IDC_CIRCLEDIR})
        EnableDlgItem(id, on);
    if (on)
        EnableDlgItem(IDC_ANGLERANGE, GetCheck(IDC_ANGLELIMIT) == BST_CHECKED);
}

void CDlgCharParam::ShowDirection()
{
    if (auto* b = GetDlgItem<QPushButton>(IDC_CIRCLEDIR))
        SetIconButton(b, DirectionPicture(m_nCircleDir));
}

void CDlgCharParam::SetFromPage(const CTextPageModel::CharParam& p)
{
    m_bHideCircleGroup = p.path;
    m_bAlignLeft = p.align == 0;
    m_bAlignCenter = p.align == 1;
    m_bAlignRight = p.align != 0 && p.align != 1;
    m_dCharWidth = p.widthPercent;
    m_dCharAngle = p.angleDegrees;
    m_dCharSpace = p.charSpace;
    m_dLineSpace = p.lineSpace;
    m_bShowLineSpace = p.lineSpaceSwitch;
    m_dEmptyCharWidth = p.spaceWidthPercent;
    m_bCircleText = p.circleText;
    m_dCircleDiameter = p.circleDiameter;
    m_dBaseAngle = p.baseAngle;
    m_bAngleLimit = p.angleLimit;
    m_dAngleRange = p.angleRange;
    m_nCircleDir = p.circleOpt[0];
    m_bRotateChar = p.circleOpt[1];
    m_bSameWidth = p.sameWidth;
    m_bEnableEmptyWidth = p.notTrueType;
    m_bBold = p.bold;
    m_bItalic = p.italic;
    m_nOrientation = p.orientation;
}

CTextPageModel::CharParam CDlgCharParam::GetForPage() const
{
    CTextPageModel::CharParam p;
    p.path = m_bHideCircleGroup;
    p.align = m_bAlignLeft ? 0 : (m_bAlignCenter ? 1 : 2);
    p.widthPercent = m_dCharWidth;
    p.angleDegrees = m_dCharAngle;
    p.charSpace = m_dCharSpace;
    p.lineSpace = m_dLineSpace;
    p.lineSpaceSwitch = m_bShowLineSpace;
    p.spaceWidthPercent = m_dEmptyCharWidth;
    p.circleText = m_bCircleText;
    p.circleDiameter = m_dCircleDiameter;
    p.baseAngle = m_dBaseAngle;
    p.angleLimit = m_bAngleLimit;
    p.angleRange = m_dAngleRange;
    p.circleOpt[0] = m_nCircleDir;
    p.circleOpt[1] = m_bRotateChar;
    p.sameWidth = m_bSameWidth;
    p.notTrueType = m_bEnableEmptyWidth;
    p.bold = m_bBold;
    p.italic = m_bItalic;
    p.orientation = m_nOrientation;
    return p;
}
