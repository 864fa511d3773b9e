#include "settings/DlgPageSetup.h"

#include "settings/PagePreviewWnd.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/ui/UpDownEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPageLayout>
#include <QVBoxLayout>

namespace {

struct PositionText
{
    const char* key;   // the keys are as the language files have them, trailing blanks included
    const char* text;
};
constexpr PositionText POSITIONS[CDlgPageSetup::POS_COUNT] = {
    {"PAGECEN", "Page center"},
    {"PAGECENUP", "Page center up"},
    {"PAGECENLEFT", "Page center left"},
    {"PAGECENRIGHT", "Page center right"},
    {"PAGECENDOWN ", "Page center down"},
    {"PAGELEFTUP   ", "Page left up"},
    {"PAGERIGHTUP  ", "Page right up"},
    {"PAGELEFTDOWN ", "Page left down"},
    {"PAGERIGHTDOWN", "Page right down"},
    {"PAGEFILL", "Page fill"},
    {"PAGERANDOM", "Page random"},
};

// Where a position puts the picture along one axis: start, centre or end of the free length.
enum Align { A_START, A_CENTER, A_END };
struct PositionRule
{
    Align x, y;
};
constexpr PositionRule RULES[CDlgPageSetup::POS_FILL] = {
    {A_CENTER, A_CENTER}, {A_CENTER, A_START}, {A_START, A_CENTER}, {A_END, A_CENTER}, {A_CENTER, A_END},
    {A_START, A_START}, {A_END, A_START}, {A_START, A_END}, {A_END, A_END},
};

double Place(Align a, double avail, double size)
{
    switch (a) {
    case A_START: return 0.0;
    case A_CENTER: return avail / 2 - size / 2;
    case A_END: return avail - size;
    }
    return 0.0;
}

struct MarginCtrl
{
    int edit, spin, label, unit;
    const char* key;
    const char* text;
    double CDlgPageSetup::*field;
    double CPagePreviewWnd::*preview;
};
const MarginCtrl MARGINS[] = {
    {CDlgPageSetup::IDC_MARGINLEFT, CDlgPageSetup::IDC_SPINLEFT, CDlgPageSetup::IDC_MARGINLEFT_LABEL,
     CDlgPageSetup::IDC_UNITLEFT, "MARGINLEFT", "Margin left", &CDlgPageSetup::m_dMarginLeft,
     &CPagePreviewWnd::m_dMarginLeft},
    {CDlgPageSetup::IDC_MARGINRIGHT, CDlgPageSetup::IDC_SPINRIGHT, CDlgPageSetup::IDC_MARGINRIGHT_LABEL,
     CDlgPageSetup::IDC_UNITRIGHT, "MARGINRIGHT", "Margin right", &CDlgPageSetup::m_dMarginRight,
     &CPagePreviewWnd::m_dMarginRight},
    {CDlgPageSetup::IDC_MARGINTOP, CDlgPageSetup::IDC_SPINTOP, CDlgPageSetup::IDC_MARGINTOP_LABEL,
     CDlgPageSetup::IDC_UNITTOP, "MARGINTOP", "Margin top", &CDlgPageSetup::m_dMarginTop,
     &CPagePreviewWnd::m_dMarginTop},
    {CDlgPageSetup::IDC_MARGINBOTTOM, CDlgPageSetup::IDC_SPINBOTTOM, CDlgPageSetup::IDC_MARGINBOTTOM_LABEL,
     CDlgPageSetup::IDC_UNITBOTTOM, "MARGINBOTTOM", "Margin bottom", &CDlgPageSetup::m_dMarginBottom,
     &CPagePreviewWnd::m_dMarginBottom},
};

// Scale factors at or below this are kept but not shown in the preview.
constexpr double MIN_SCALE = 0.01;

} // namespace

CDlgPageSetup::CDlgPageSetup(QWidget* parent) : CDialog(IDD, parent), m_pPreview(new CPagePreviewWnd(this))
{
    Bind(IDC_PREVIEW, m_pPreview);
    m_pPreview->m_onDrag = [this](QPoint corner, bool last) { OnDrag(corner, last); };

    auto* margins = AddGroup(IDC_MARGIN_GROUP, QString());
    auto* mg = new QGridLayout(margins);
    int row = 0;
    for (const MarginCtrl& m : MARGINS) {
        mg->addWidget(AddStatic(m.label, QString()), row, 0);
        // The margin edits carry the arrows: a click moves that margin by 1 mm.
        auto* edit = new CUpDownEdit(this);
        Bind(m.edit, edit);
        const int spinId = m.spin;
        connect(edit, &CUpDownEdit::Stepped, this, [this, spinId](int delta) { OnSpin(spinId, -delta); });
        mg->addWidget(edit, row, 1, 1, 2);
        mg->addWidget(AddStatic(m.unit, QString()), row, 3);
        const int editId = m.edit;
        HandleControl(m.edit, EN_CHANGE, [this, editId] { OnMarginChanged(editId); });
        ++row;
    }

    auto* pos = AddGroup(IDC_POSITION_GROUP, QString());
    auto* pg = new QGridLayout(pos);
    pg->addWidget(AddCombo(IDC_POSITION), 0, 0, 1, 3);
    pg->addWidget(AddStatic(IDC_X_LABEL, QString()), 1, 0);
    pg->addWidget(AddEdit(IDC_X), 1, 1);
    pg->addWidget(AddStatic(IDC_UNITX, QString()), 1, 2);
    pg->addWidget(AddStatic(IDC_Y_LABEL, QString()), 2, 0);
    pg->addWidget(AddEdit(IDC_Y), 2, 1);
    pg->addWidget(AddStatic(IDC_UNITY, QString()), 2, 2);
    pg->addWidget(AddStatic(IDC_SCALEX_LABEL, QString()), 3, 0);
    pg->addWidget(AddEdit(IDC_SCALEX), 3, 1);
    pg->addWidget(AddStatic(IDC_SCALEY_LABEL, QString()), 4, 0);
    pg->addWidget(AddEdit(IDC_SCALEY), 4, 1);
    HandleControl(IDC_X, EN_CHANGE, [this] { OnOffsetChanged(); });
    HandleControl(IDC_Y, EN_CHANGE, [this] { OnOffsetChanged(); });
    HandleControl(IDC_SCALEX, EN_CHANGE, [this] { OnScaleChanged(IDC_SCALEX); });
    HandleControl(IDC_SCALEY, EN_CHANGE, [this] { OnScaleChanged(IDC_SCALEY); });
    HandleControl(IDC_POSITION, CBN_SELCHANGE, [this] { OnPositionChosen(); });

    auto* left = new QVBoxLayout;
    left->addWidget(margins);
    left->addWidget(pos);
    left->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(m_pPreview, 1);
    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addLayout(AddOkCancelRow(QStringLiteral("&OK"), QStringLiteral("&Cancel")));
}

void CDlgPageSetup::SetPaperSize(double width, double height)
{
    m_pPreview->m_dPaperWidth = width;
    m_pPreview->m_dPaperHeight = height;
}

void CDlgPageSetup::SetPageLayout(const QPageLayout& layout)
{
    const QSizeF mm = layout.fullRect(QPageLayout::Millimeter).size();
    if (mm.width() > 0 && mm.height() > 0)
        SetPaperSize(mm.width(), mm.height());
}

void CDlgPageSetup::SetPicture(const QImage& picture)
{
    m_pPreview->m_picture = picture;
}

void CDlgPageSetup::GetPlacedBox(Box2d& box) const
{
    box.SetBox(m_dMarginLeft + m_dX, m_dMarginTop + m_dY, m_dMarginLeft + m_dX + m_dNaturalWidth * m_dScaleX,
               m_dMarginTop + m_dY + m_dNaturalHeight * m_dScaleY);
}

void CDlgPageSetup::ApplyPosition(int index)
{
    if (index < 0 || index >= POS_RANDOM)
        return;
    const double availW = m_pPreview->m_dPaperWidth - m_dMarginLeft - m_dMarginRight;
    const double availH = m_pPreview->m_dPaperHeight - m_dMarginTop - m_dMarginBottom;
    if (index == POS_FILL) {
        m_dX = 0.0;
        m_dY = 0.0;
        m_pPreview->m_dPicWidth = availW;
        m_pPreview->m_dPicHeight = availH;
        if (m_dNaturalWidth > 0)
            m_dScaleX = availW / m_dNaturalWidth;
        if (m_dNaturalHeight > 0)
            m_dScaleY = availH / m_dNaturalHeight;
        return;
    }
    m_dX = Place(RULES[index].x, availW, m_pPreview->m_dPicWidth);
    m_dY = Place(RULES[index].y, availH, m_pPreview->m_dPicHeight);
}

bool CDlgPageSetup::OnInitDialog()
{
    m_bExchanging = true;
    CDialog::OnInitDialog();
    m_bExchanging = false;
    m_pPreview->m_dPicWidth = m_dNaturalWidth * m_dScaleX;
    m_pPreview->m_dPicHeight = m_dNaturalHeight * m_dScaleY;
    for (const MarginCtrl& m : MARGINS)
        m_pPreview->*(m.preview) = this->*(m.field);

    SetWindowText(gf_Str("PAGESETUP", QStringLiteral("Page setup")));
    SetDlgItemText(IDC_MARGIN_GROUP, gf_Str("MARGIN", QStringLiteral("Margin")));
    // The paper is measured in millimetres in either unit of the drawing.
    const QString mm = gf_Str("MM", QStringLiteral("mm"));
    for (const MarginCtrl& m : MARGINS) {
        SetDlgItemText(m.label, gf_Str(m.key, QString::fromLatin1(m.text)));
        SetDlgItemText(m.unit, mm);
    }
    SetDlgItemText(IDC_POSITION_GROUP, gf_Str("POSITION", QStringLiteral("Position")));
    const QString leftUp = gf_Str("PAGELEFTUP", QStringLiteral("Page leftup"));
    SetDlgItemText(IDC_X_LABEL, leftUp + QStringLiteral("X:"));
    SetDlgItemText(IDC_Y_LABEL, leftUp + QStringLiteral("Y:"));
    SetDlgItemText(IDC_UNITX, mm);
    SetDlgItemText(IDC_UNITY, mm);
    // The edits hold factors (1 is the natural size), so the labels say so and show no "%".
    SetDlgItemText(IDC_SCALEX_LABEL, gf_Str("SCALE", QStringLiteral("Scale")) + QStringLiteral("X"));
    SetDlgItemText(IDC_SCALEY_LABEL, gf_Str("SCALE", QStringLiteral("Scale")) + QStringLiteral("Y"));
    SetDlgItemText(IDOK, gf_Str("IDOK", "&OK"));
    SetDlgItemText(IDCANCEL, gf_Str("IDCANCEL", "&Cancel"));
    ResetContent(IDC_POSITION);
    for (const PositionText& p : POSITIONS)
        AddString(IDC_POSITION, gf_Str(p.key, QString::fromLatin1(p.text)));
    SetCurSel(IDC_POSITION, m_nPosition);

    ApplyPosition(m_nPosition);
    ShowOffsets();
    Refresh();
    return true;
}

void CDlgPageSetup::DoDataExchange(CDataExchange* pDX)
{
    for (const MarginCtrl& m : MARGINS)
        DDX_Text(pDX, m.edit, this->*(m.field));
    DDX_CBIndex(pDX, IDC_POSITION, m_nPosition);
    DDX_Text(pDX, IDC_X, m_dX);
    DDX_Text(pDX, IDC_Y, m_dY);
    DDX_Text(pDX, IDC_SCALEX, m_dScaleX);
    DDX_Text(pDX, IDC_SCALEY, m_dScaleY);
}

void CDlgPageSetup::Refresh()
{
    m_bExchanging = true;
    UpdateData(false);
    m_bExchanging = false;
    m_pPreview->update();
}

void CDlgPageSetup::ShowOffsets()
{
    m_pPreview->m_dPicX = m_dX;
    m_pPreview->m_dPicY = m_dY;
}

void CDlgPageSetup::OnMarginChanged(int id)
{
    if (m_bExchanging)
        return;
    UpdateData(true);
    for (const MarginCtrl& m : MARGINS)
        if (m.edit == id)
            m_pPreview->*(m.preview) = this->*(m.field);
    m_pPreview->update();
}

void CDlgPageSetup::OnOffsetChanged()
{
    if (m_bExchanging)
        return;
    UpdateData(true);
    ShowOffsets();
    m_nPosition = POS_RANDOM;
    SetCurSel(IDC_POSITION, POS_RANDOM);
    m_pPreview->update();
}

void CDlgPageSetup::OnScaleChanged(int id)
{
    if (m_bExchanging)
        return;
    UpdateData(true);
    const double f = id == IDC_SCALEX ? m_dScaleX : m_dScaleY;
    if (!(f > MIN_SCALE))
        return;
    if (id == IDC_SCALEX)
        m_pPreview->m_dPicWidth = f * m_dNaturalWidth;
    else
        m_pPreview->m_dPicHeight = f * m_dNaturalHeight;
    m_pPreview->update();
}

void CDlgPageSetup::OnSpin(int spinId, int delta)
{
    UpdateData(true);
    for (const MarginCtrl& m : MARGINS) {
        if (m.spin != spinId)
            continue;
        this->*(m.field) += delta < 0 ? 1.0 : -1.0;
        Refresh();
        OnMarginChanged(m.edit);
    }
}

void CDlgPageSetup::OnPositionChosen()
{
    if (m_bExchanging)
        return;
    UpdateData(true);
    ApplyPosition(m_nPosition);
    ShowOffsets();
    Refresh();
}

void CDlgPageSetup::OnDrag(QPoint corner, bool last)
{
    m_dX = m_pPreview->PixelToX(corner.x());
    m_dY = m_pPreview->PixelToY(corner.y());
    ShowOffsets();
    if (!m_bMoved && !last) {
        m_nPosition = POS_RANDOM;
        m_bMoved = true;
    }
    if (last)
        m_bMoved = false;
    Refresh();
}

void CDlgPageSetup::OnOK()
{
    // Any factor is kept, even one too small to show; one that places nothing is reported by
    // the print as nothing to print.
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
}
