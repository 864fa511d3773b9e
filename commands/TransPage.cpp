#include "commands/TransPage.h"

#include "platform/fennix/model/FennixBracket.h"
#include "platform/fennix/model/UndoScope.h"
#include "core/DatumGrid.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/ui/ChildWnd.h"
#include "platform/ui/UpDownEdit.h"
#include "commands/EditIcons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

// Offsets of the nine reference points from the centre, in units of the box's size.
const Pt2d REF_OFFSETS[9] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {0, 0}};

// The Rotate page's template; the others share one picture.
constexpr int ROTATE_IDD = 1513;

// What a page does, drawn small: a square and its changed copy about the reference point, or
// for Rotate the copy turned about the centre with the turning arrow.
QPixmap TransPicture(bool rotate)
{
    QPixmap pm(52, 56);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen shape(QColor(30, 30, 30), 1.5);
    const QPen copy(QColor(30, 60, 200), 1.5, Qt::DashLine);
    const QRectF square(8, 22, 22, 22);
    p.setPen(shape);
    p.drawRect(square);
    p.setPen(copy);
    if (rotate) {
        p.save();
        p.translate(square.center());
        p.rotate(-30);
        p.drawRect(QRectF(-11, -11, 22, 22));
        p.restore();
        p.setPen(QPen(QColor(200, 40, 40), 1.2));
        const QRectF arc(square.center().x() - 17, square.center().y() - 17, 34, 34);
        p.drawArc(arc, 20 * 16, 70 * 16);
        // The arc's end at the top of the centre.
        const QPointF tip = square.center() - QPointF(0, 17);
        p.drawLine(tip, tip + QPointF(4, -3));
        p.drawLine(tip, tip + QPointF(4, 3));
    } else {
        p.drawRect(QRectF(square.left(), 6, 38, 38));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    const QPointF ref = rotate ? square.center() : square.bottomLeft();
    p.drawEllipse(ref, 2.5, 2.5);
    return pm;
}

} // namespace

Pt2d CTransPage::RefOffset(int index)
{
    return REF_OFFSETS[index >= 0 && index < 8 ? index : 8];
}

Pt2d CTransPage::RefPoint(const Box2d& box, int index)
{
    const Pt2d o = RefOffset(index);
    const Pt2d c = box.GetCenterPt();
    return Pt2d(c.x + o.x * box.Width() / 2, c.y + o.y * box.Height() / 2);
}

CTransPage::CTransPage(int idd, int refPoint, QWidget* parent)
    : CDialog(idd, parent), m_pTop(new QGridLayout), m_nRefPoint(refPoint)
{
    m_pGrid = new CDatumGrid(this, this);
    connect(m_pGrid, &CDatumGrid::IndexChosen, this, [this](int index) { SetRefPoint(index); });
    auto* buttons = new QVBoxLayout;
    for (int id : {IDC_APPLYCOPY, IDC_APPLY}) {
        QPushButton* b = AddButton(id, QString());
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    HandleClick(IDC_APPLY, [this] { Apply(false); });
    HandleClick(IDC_APPLYCOPY, [this] { Apply(true); });
    m_pGrid->SetFrameThrough(true);
    // The frame runs through the boxes: they keep their places, never squeezed together.
    m_pGrid->setFixedSize(m_pGrid->sizeHint());
    // The picture of what the page does, sunken, beside the grid.
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("TransPicture"));
    picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picture->setPixmap(TransPicture(idd == ROTATE_IDD));
    auto* gridRow = new QHBoxLayout;
    gridRow->addWidget(m_pGrid, 0, Qt::AlignVCenter);
    gridRow->addWidget(picture, 0, Qt::AlignVCenter);
    gridRow->addStretch(1);
    auto* top = new QVBoxLayout(this);
    top->addLayout(m_pTop);
    top->addStretch();
    top->addLayout(gridRow);
    top->addLayout(buttons);
}

void CTransPage::AddValueRow(int row, const QString& label, int editId, int unitId, const QString& unit,
                             double step, int decimals)
{
    m_pTop->addWidget(new QLabel(label, this), row, 0);
    auto* edit = new CUpDownEdit(this);
    Bind(editId, edit);
    m_pTop->addWidget(edit, row, 1);
    if (unitId)
        m_pTop->addWidget(AddStatic(unitId, unit), row, 2);
    connect(edit, &CUpDownEdit::Stepped, this, [this, editId, step, decimals](int delta) {
        const double v = GetDlgItemNumber(editId) + (delta > 0 ? step : -step);
        SetDlgItemDouble(editId, v, decimals);
    });
}

void CTransPage::AddLinkedPair(int row, QWidget* unitX, QWidget* unitY)
{
    for (int id : {IDC_EDITX, IDC_EDITY}) {
        const bool x = id == IDC_EDITX;
        const int r = x ? row : row + 1;
        m_pTop->addWidget(new QLabel(x ? QStringLiteral("X") : QStringLiteral("Y"), this), r, 0);
        auto* edit = new CUpDownEdit(this);
        Bind(id, edit);
        m_pTop->addWidget(edit, r, 1);
        m_pTop->addWidget(x ? unitX : unitY, r, 2);
        connect(edit, &CUpDownEdit::Stepped, this, [this, id](int delta) { OnSpin(id, delta); });
        connect(edit, &QLineEdit::editingFinished, this, [this, id] { OnKillFocus(id); });
    }
}

QPushButton* CTransPage::AddIconCheck(int id, int icon)
{
    QPushButton* b = AddButton(id, QString());
    b->setCheckable(true);
    b->setAutoDefault(false);
    gf_SetEditButtonIcon(b, icon);
    return b;
}

bool CTransPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetApplyTexts();
    m_pGrid->SetIndex(m_nRefPoint);
    return true;
}

void CTransPage::SetApplyTexts()
{
    SetDlgItemText(IDC_APPLYCOPY, gf_Str(QStringLiteral("APPLYTOCOPY"), QStringLiteral("Apply to &copy object")));
    SetDlgItemText(IDC_APPLY, gf_Str(QStringLiteral("APPLY"), QStringLiteral("&Apply")));
}

void CTransPage::SetRefPoint(int index)
{
    m_nRefPoint = index >= 0 && index < 8 ? index : 8;
    m_pGrid->SetIndex(m_nRefPoint);
    ShowValues(false);
}

void CTransPage::OnEntityMessage(int msg, quintptr wParam, quintptr lParam)
{
    Q_UNUSED(wParam);
    Q_UNUSED(lParam);
    if (msg == WM_ENT_PICKCHANGED)
        Refresh();
    else if (msg == WM_ENT_UNITCHANGED)
        OnUnitChanged();
}

void CTransPage::Refresh()
{
    if (PickCount() <= 0) {
        gf_EnableAllChildWnd(this, false);
        return;
    }
    gf_EnableAllChildWnd(this, true);
    // Without the edit right the buttons say so instead of failing silently.
    const bool edit = CanEdit();
    EnableDlgItem(IDC_APPLY, edit);
    EnableDlgItem(IDC_APPLYCOPY, edit);
    m_pGrid->SetIndex(m_nRefPoint);
    ShowValues(true);
}

CFennix* CTransPage::Doc()
{
    return gf_GetFennix();
}

int CTransPage::PickCount()
{
    const CFennix* dm = Doc();
    return dm ? dm->GetPickCount() : 0;
}

Box2d CTransPage::PickBox()
{
    const CFennix* dm = Doc();
    return dm ? dm->GetPickBox() : Box2d();
}

bool CTransPage::CanEdit()
{
    return Doc() && gf_HasRight(QUser::WORD_EDITENTITY);
}

bool CTransPage::Refuse(const QString& text)
{
    MessageBox(text, QString(), MB_OK | MB_ICONWARNING);
    return false;
}

bool CTransPage::ApplyMatrix(const CMatrix2d& m, int kind, bool copy, const Pt2d* centre)
{
    CFennix* dm = Doc();
    if (!CanEdit() || PickCount() < 1)
        return false;
    // Nothing would change: no step either.
    if (!copy && m.IsIdentity())
        return false;
    const std::vector<CEntity*> picked = dm->GetPickList();
    // Every copy is made and checked first, so a refused matrix changes nothing at all.
    std::vector<std::unique_ptr<CEntity>> copies;
    const QString refused = gf_Str(QStringLiteral("TRANSFORM_REFUSED"),
                                   QStringLiteral("The picked entities cannot be transformed with these values."));
    if (!CEntity::IsMatrixInRange(m))
        return Refuse(refused);
    for (const CEntity* e : picked) {
        std::unique_ptr<CEntity> t(e->CanTransform(m) ? e->GetTreeCopy() : nullptr);
        if (!t || !t->Transform(m, kind))
            return Refuse(refused);
        t->UpdateBox(UPDATEBOX_SELF);
        if (!t->GetArrayBox().IsEmpty() && !CEntity::IsBoxInRange(t->GetArrayBox()))
            return Refuse(refused);
        copies.push_back(std::move(t));
    }
    Box2d redraw = dm->GetPickArrayBox();
    dm->ResetPickParam();
    {
        CPickScope picks(dm);
        CUndoScope step(dm, gf_Str(QStringLiteral("TRANSFORM"), QStringLiteral("Transform")));
        for (size_t i = 0; i < picked.size(); ++i) {
            CEntity* e = picked[i];
            CEntity* t = copies[i].get();
            e->Pick(0);
            if (!(copy ? t->UD_AddAfter(e) : e->UD_Replace(t)))
                continue;
            copies[i].release();   // the document holds it now
            if (centre)
                t->m_ptRotCen = *centre;
            t->Pick(0);
            dm->PickEntity(t, 1);
        }
        dm->UpdataBoundBox(0);
        dm->UpdatePickBox();
    }
    redraw += dm->GetPickArrayBox();
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->InvalidateRect(redraw);
    return true;
}

CRefPointPage::CRefPointPage(int idd, QWidget* parent) : CTransPage(idd, 0, parent) {}

void CRefPointPage::AddPointRows(int row, const QString& relativeText)
{
    AddValueRow(row, QStringLiteral("X"), IDC_EDITX, IDC_UNITX, QStringLiteral("mm"), 1.0, 3);
    AddValueRow(row + 1, QStringLiteral("Y"), IDC_EDITY, IDC_UNITY, QStringLiteral("mm"), 1.0, 3);
    Top()->addWidget(AddCheck(IDC_RELATIVE, relativeText), row + 2, 0, 1, 3);
    HandleClick(IDC_RELATIVE, [this] { ShowReference(true); });
}

void CRefPointPage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_RELATIVE, m_bRelative);
}

void CRefPointPage::OnUnitChanged()
{
    SetDlgItemText(IDC_UNITX, gf_GetUnitStr());
    SetDlgItemText(IDC_UNITY, gf_GetUnitStr());
}

void CRefPointPage::ShowValues(bool pickChanged)
{
    UpdateData(true);
    ShowReference(!pickChanged || !m_bRelative);
}

Pt2d CRefPointPage::TypedPoint() const
{
    return Pt2d(GetDlgItemNumber(IDC_EDITX), GetDlgItemNumber(IDC_EDITY));
}

void CRefPointPage::ShowReference(bool write)
{
    UpdateData(true);
    if (!write || PickCount() < 1)
        return;
    const Pt2d p = GetReference(PickBox());
    SetDlgItemDouble(IDC_EDITX, p.x, 3);
    SetDlgItemDouble(IDC_EDITY, p.y, 3);
}
