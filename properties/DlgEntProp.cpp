#include "properties/DlgEntProp.h"

#include "properties/DlgPropBitmap.h"
#include "properties/DlgPropCircle.h"
#include "properties/DlgPropEllipse.h"
#include "properties/DlgPropExtAxis.h"
#include "properties/DlgPropFlyDist.h"
#include "properties/DlgPropInput.h"
#include "properties/DlgPropOutput.h"
#include "properties/DlgPropPolygon.h"
#include "properties/DlgPropRect.h"
#include "properties/DlgPropSuperText.h"
#include "properties/DlgPropText.h"
#include "properties/DlgPropTimer.h"
#include "properties/DlgPropVectorFile.h"

#include "core/AppIcons.h"
#include "core/HatchParamPage.h"
#include "core/SpiralParamPage.h"
#include "core/ArrayTextCopies.h"
#include "core/DlgTextArray.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/Command.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/ui/ChildWnd.h"
#include "properties/DlgInPort.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One page slot of the panel, in the order of the page table. A slot without a factory is a
// page not built yet: its types have no page. Adding a page: its factory in its slot.
using PageFactory = std::unique_ptr<CPropPage> (*)();
struct PageSlot
{
    const char* name;
    PageFactory make;
};
template <class P>
std::unique_ptr<CPropPage> MakePage()
{
    return std::make_unique<P>();
}
const PageSlot PAGE_SLOTS[] = {
    {"CDlgPropRect", &MakePage<CDlgPropRect>},       // 173: rectangle
    {"CDlgPropVectorFile", &MakePage<CDlgPropVectorFile>}, // 174: vector file
    {"CHatchParamPage", &MakePage<CHatchParamPage>}, // 153: hatch
    {"CDlgPropBitmap", &MakePage<CDlgPropBitmap>},   // 177: bitmap
    {"CDlgPropText", &MakePage<CDlgPropText>},       // 188: text, circle text, path text
    {"CDlgPropSuperText", &MakePage<CDlgPropSuperText>}, // 15009: text with elements
    {"CDlgPropCircle", &MakePage<CDlgPropCircle>},   // 2033: circle
    {"CDlgPropEllipse", &MakePage<CDlgPropEllipse>}, // 2034: ellipse
    {"CDlgPropPolygon", &MakePage<CDlgPropPolygon>}, // 2035: polygon
    {"CDlgPropTimer", &MakePage<CDlgPropTimer>},     // 2036: timer
    {"CDlgPropInput", &MakePage<CDlgPropInput>},     // 2037: input
    {"CDlgPropOutput", &MakePage<CDlgPropOutput>},   // 2038: output
    {"CDlgPropExtAxis", &MakePage<CDlgPropExtAxis>}, // 15007: extended axis
    {"CDlgPropFlyDist", &MakePage<CDlgPropFlyDist>}, // 2073: encoder distance
    {"CSpiralParamPage", &MakePage<CSpiralParamPage>}, // 15028: spiral
};

std::vector<std::unique_ptr<CPropPage>> TablePages()
{
    std::vector<std::unique_ptr<CPropPage>> pages;
    for (const PageSlot& slot : PAGE_SLOTS)
        if (slot.make)
            pages.push_back(slot.make());
    return pages;
}

bool IsIoEntity(int type)
{
    return type == ENT_TIMER || type == ENT_INPUT || type == ENT_OUTPUT;
}

// Every edit under w keeps the room for a length such as -10000.000: a narrow bar must not cut the
// numbers it shows. The edits of combo and spin boxes are theirs.
void KeepRoomForNumbers(QWidget* w)
{
    for (QLineEdit* edit : w->findChildren<QLineEdit*>()) {
        QWidget* owner = edit->parentWidget();
        if (qobject_cast<QComboBox*>(owner) || qobject_cast<QAbstractSpinBox*>(owner))
            continue;
        QStyleOptionFrame opt;
        opt.initFrom(edit);
        opt.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit);
        const QMargins margins = edit->textMargins();
        const QSize text(edit->fontMetrics().horizontalAdvance(QStringLiteral("-10000.000")) + 4
                             + margins.left() + margins.right(),
                         edit->fontMetrics().height());
        const int width = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, text, edit).width();
        edit->setMinimumWidth(std::max(edit->minimumWidth(), width));
    }
}

bool WorkModeLocked()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    return cfg && cfg->m_nWorkMode == 2;
}

} // namespace

CDlgEntProp::CDlgEntProp() : CDlgEntProp(TablePages())
{
}

CDlgEntProp::CDlgEntProp(std::vector<std::unique_ptr<CPropPage>> pages)
    : CDockPanel(IDD), m_pages(std::move(pages)), m_fields(this, [this] { SetModified(); })
{
    BuildControls();
}

CDlgEntProp::~CDlgEntProp()
{
    // Last created first.
    while (!m_pages.empty()) {
        m_pages.back()->DestroyWindow();
        m_pages.pop_back();
    }
}

void CDlgEntProp::BuildControls()
{
    // One frame around the five edits and their two icon buttons (under the edits: the bar
    // keeps its narrow width).
    auto* frame = new QGroupBox(this);
    m_pPosSizeFrame = frame;
    auto* fields = new QGridLayout(frame);
    fields->setContentsMargins(3, 3, 3, 3);
    // Narrow gaps: the room goes to the numbers.
    fields->setHorizontalSpacing(3);
    fields->addWidget(AddStatic(CPosSizeFields::IDC_POSCAPTION, QStringLiteral("Position")), 0, 0, 1, 2);
    const std::pair<const char*, int> pos[] = {{"X", CPosSizeFields::IDC_X}, {"Y", CPosSizeFields::IDC_Y},
                                               {"Z", CPosSizeFields::IDC_Z}};
    int row = 1;
    for (const auto& [label, id] : pos) {
        fields->addWidget(AddStatic(id == CPosSizeFields::IDC_Z ? 1040 : 0, QString::fromLatin1(label)), row, 0);
        fields->addWidget(AddEdit(id), row++, 1);
    }
    fields->addWidget(AddStatic(CPosSizeFields::IDC_SIZECAPTION, QStringLiteral("Size")), row++, 0, 1, 2);
    fields->addWidget(AddStatic(0, QStringLiteral("X")), row, 0);
    fields->addWidget(AddEdit(CPosSizeFields::IDC_W), row++, 1);
    fields->addWidget(AddStatic(0, QStringLiteral("Y")), row, 0);
    fields->addWidget(AddEdit(CPosSizeFields::IDC_H), row++, 1);
    auto* icons = new QHBoxLayout;
    icons->setContentsMargins(0, 0, 0, 0);
    for (int id : {CPosSizeFields::IDC_DATUM, CPosSizeFields::IDC_LOCKRATIO}) {
        QPushButton* b = AddButton(id, QString());
        b->setAutoDefault(false);
        b->setFixedSize(24, 24);
        icons->addWidget(b);
    }
    icons->addStretch(1);
    fields->addLayout(icons, row++, 0, 1, 2);

    auto* buttons = new QVBoxLayout;
    for (int id : {IDC_ARRAY, IDC_IOCOND, IDC_APPLY}) {
        QPushButton* b = AddButton(id, QString());
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();

    auto* top = new QHBoxLayout;
    top->setSpacing(3);
    m_pTopLayout = top;
    top->addWidget(frame, 1);
    top->addLayout(buttons);

    m_pPageArea = Bind(IDC_PAGEAREA, new QWidget);
    auto* pageLayout = new QVBoxLayout(m_pPageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    // A page larger than the bar scrolls: it never makes the bar wider or taller (the operator
    // gives the bar its width, and the next start keeps it), nor the main window.
    m_pPageScroll = new QScrollArea(this);
    m_pPageScroll->setFrameShape(QFrame::NoFrame);
    m_pPageScroll->setWidgetResizable(true);
    m_pPageScroll->setWidget(m_pPageArea);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(m_pPageScroll, 1);

    HandleClick(IDC_APPLY, [this] { OnApply(); });
    HandleClick(CPosSizeFields::IDC_DATUM, [this] { OnPosDatum(); });
    HandleClick(IDC_ARRAY, [this] { OnArray(); });
    HandleClick(IDC_IOCOND, [this] { OnIOCondition(); });
}

bool CDlgEntProp::OnInitDialog()
{
    CDockPanel::OnInitDialog();
    for (const auto& page : m_pages) {
        page->Create(m_pPageArea, true);
        m_pPageArea->layout()->addWidget(page.get());
        page->ShowWindow(SW_HIDE);
        page->SetNotifyWnd(this);
    }
    m_pCurPage = nullptr;
    KeepRoomForNumbers(this);
    if (const CTolvexCfg* cfg = gf_GetCfg())
        m_fields.SetDatum(cfg->m_nPosDatum);
    SetTexts();
    UpdateFromPick();
    DisableIfLocked();
    return true;
}

QSize CDlgEntProp::WholeSize() const
{
    QLayout* all = layout();
    if (!all || !m_pTopLayout)
        return sizeHint();
    const QMargins m = all->contentsMargins();
    const QSize top = m_pTopLayout->sizeHint();
    const QSize page = m_pPageArea->sizeHint();
    const int frame = 2 * m_pPageScroll->frameWidth();
    return QSize(std::max(top.width(), page.width() + frame) + m.left() + m.right(),
                 top.height() + all->spacing() + page.height() + frame + m.top() + m.bottom());
}

void CDlgEntProp::SetTexts()
{
    SetDlgItemText(CPosSizeFields::IDC_POSCAPTION, gf_Str("POSITION", "Position"));
    SetDlgItemText(CPosSizeFields::IDC_SIZECAPTION, gf_Str("SIZE", "Size") + "[" + gf_GetUnitStr() + "]");
    SetDlgItemText(IDC_APPLY, gf_Str("APPLY", "&Apply"));
    SetDlgItemText(IDC_IOCOND, gf_Str("INPORT", "INPORT"));
    SetDlgItemText(IDC_ARRAY, gf_Str("ARRAY", "Array"));
    // The buttons beside the fields take no more than their captions need: the fields' numbers
    // have the rest of the bar's width.
    for (int id : {IDC_APPLY, IDC_IOCOND, IDC_ARRAY}) {
        auto* b = GetDlgItem<QPushButton>(id);
        QStyleOptionButton opt;
        opt.initFrom(b);
        const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, b)
                           + 2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, b);
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QString(b->text()).remove(u'&')) + 2 * margin);
    }
}

void CDlgEntProp::OnEntityMessage(int msg, quintptr wParam, quintptr lParam)
{
    switch (msg) {
    case WM_ENT_UNITCHANGED:
        SetTexts();
        UpdateFromPick();
        HideStalePage();
        ForwardToPages(msg, wParam, lParam);
        DisableIfLocked();
        break;
    case WM_ENT_PICKCHANGED:
        UpdateFromPick();
        [[fallthrough]];
    case WM_ENT_LOCKCHANGED:
    case WM_ENT_ADDED:
    case WM_ENT_REMOVED:
    case WM_ENT_REPLACED:
        ForwardToPages(msg, wParam, lParam);
        DisableIfLocked();
        break;
    case CMD_CHILD_PICK_CHANGED:
        UpdateFromPick();
        break;
    default:
        // The list reset is not the panel's: the pick change that follows it refreshes.
        break;
    }
}

void CDlgEntProp::HideStalePage()
{
    const CFennix* dm = gf_GetFennix();
    const CPropPage* picked = dm && dm->GetPickCount() == 1 ? PageForType(dm->GetPickHead()->GetType()) : nullptr;
    // Its numbers are in the unit of before and of an entity no longer picked.
    if (m_pCurPage && m_pCurPage != picked) {
        m_pCurPage->ShowWindow(SW_HIDE);
        m_pCurPage = nullptr;
    }
}

void CDlgEntProp::ForwardToPages(int msg, quintptr wParam, quintptr lParam)
{
    for (const auto& page : m_pages)
        page->OnEntityMessage(msg, wParam, lParam);
}

void CDlgEntProp::DisableIfLocked()
{
    if (WorkModeLocked())
        gf_EnableAllChildWnd(this, false);
}

CArrayTextCopies* CDlgEntProp::ArrayTextCmd()
{
    const CCmdMgr* mgr = gf_GetCmdMgr();
    CCommand* cmd = mgr ? mgr->GetCurCmd() : nullptr;
    if (!cmd || cmd->GetCmdName().compare(QLatin1String("ARRAYTEXT"), Qt::CaseInsensitive) != 0)
        return nullptr;
    return dynamic_cast<CArrayTextCopies*>(cmd);
}

void CDlgEntProp::ShowIoArray(bool show)
{
    ShowDlgItem(IDC_IOCOND, show);
    ShowDlgItem(IDC_ARRAY, show);
}

void CDlgEntProp::ShowNoBox()
{
    // An entity without a box (a timer, an empty text) has no place or size to show or type.
    for (int id : {CPosSizeFields::IDC_X, CPosSizeFields::IDC_Y, CPosSizeFields::IDC_W, CPosSizeFields::IDC_H}) {
        EnableDlgItem(id, false);
        m_fields.ClearValue(id);
    }
    m_fields.SetRatioFrom(1.0, 1.0);
    m_fields.UpdateLockIcon();
}

void CDlgEntProp::SetModified()
{
    m_bGeoModified = true;
    EnableDlgItem(IDC_APPLY, true);
}

void CDlgEntProp::UpdateFromPick()
{
    CFennix* dm = gf_GetFennix();
    if (!dm)
        return;
    // Controls a locked operating mode disabled come back with the refresh, their frame too.
    m_pPosSizeFrame->setEnabled(true);
    for (int id : {int(CPosSizeFields::IDC_DATUM), int(CPosSizeFields::IDC_LOCKRATIO), int(IDC_ARRAY), int(IDC_IOCOND), int(IDC_APPLY)})
        EnableDlgItem(id, true);
    const int count = dm->GetPickCount();
    CArrayTextCopies* copies = ArrayTextCmd();
    if (count == 0 && copies && copies->GetPickedCopyCount() > 0) {
        m_fields.EnableFields(true, false);
        ShowIoArray(false);
        const Box2d box = copies->GetPickedCopyBox();
        m_fields.SetRatioFrom(box.Width(), box.Height());
        m_fields.UpdateLockIcon();
        m_fields.WriteSize(box.Width(), box.Height(), nullptr);
        m_fields.UpdateDatumButton(&box);
        if (m_pCurPage)
            gf_EnableAllChildWnd(m_pCurPage, false);
        m_bGeoModified = m_bPageModified = false;
        return;
    }
    if (count == 0) {
        m_fields.EnableFields(false, false);
        m_fields.SetRatioFrom(1.0, 1.0);
        m_fields.UpdateLockIcon();
        ShowIoArray(false);
        // Nothing of an entity that is gone stays, nor a number in the unit of before.
        for (int id : {CPosSizeFields::IDC_X, CPosSizeFields::IDC_Y, CPosSizeFields::IDC_Z,
                       CPosSizeFields::IDC_W, CPosSizeFields::IDC_H})
            m_fields.ClearValue(id);
    } else if (count == 1) {
        CEntity* e = dm->GetPickHead();
        m_fields.EnableFields(true, true);
        const bool io = IsIoEntity(e->GetType());
        ShowIoArray(!io);
        if (!io) {
            m_nInputMustOn = e->m_nInputMustOn;
            m_nInputMustOff = e->m_nInputMustOff;
        }
        m_nArrayCntX = e->m_nArrayCntX;
        m_nArrayCntY = e->m_nArrayCntY;
        m_dArrayDistX = e->m_dArrayDistX;
        m_dArrayDistY = e->m_dArrayDistY;
        m_bColumnFirst = (e->m_nArrayFlag & ARRAYF_COLUMNFIRST) ? 1 : 0;
        m_bZigzag = (e->m_nArrayFlag & ARRAYF_ZIGZAG) ? 1 : 0;
        const Box2d box = e->GetBox();
        const double z = e->m_dZ;
        if (box.IsEmpty()) {
            ShowNoBox();
            m_fields.WriteValue(CPosSizeFields::IDC_Z, z);
        } else {
            m_fields.SetRatioFrom(box.Width(), box.Height());
            m_fields.UpdateLockIcon();
            m_fields.WriteSize(box.Width(), box.Height(), &z);
        }
    } else {
        ShowIoArray(false);
        m_fields.EnableFields(true, false);
        const Box2d box = dm->GetPickBox();
        if (box.IsEmpty()) {
            ShowNoBox();
        } else {
            m_fields.SetRatioFrom(box.Width(), box.Height());
            m_fields.UpdateLockIcon();
            m_fields.WriteSize(box.Width(), box.Height(), nullptr);
        }
    }
    UpdateDatumButton(true);
    ShowPageForPick();
    m_bGeoModified = m_bPageModified = false;
    EnableDlgItem(IDC_APPLY, false);
    if (!gf_HasRight(QUser::WORD_PICKMOVE)) {
        m_fields.EnableFields(false, false);
        for (int id : {IDC_IOCOND, IDC_ARRAY, IDC_APPLY})
            EnableDlgItem(id, false);
    }
}

void CDlgEntProp::UpdateDatumButton(bool withCoordinates)
{
    if (!withCoordinates) {
        m_fields.UpdateDatumButton(nullptr);
        return;
    }
    if (CArrayTextCopies* copies = ArrayTextCmd(); copies && copies->GetPickedCopyCount() > 0) {
        const Box2d box = copies->GetPickedCopyBox();
        m_fields.UpdateDatumButton(&box);
        return;
    }
    const CFennix* dm = gf_GetFennix();
    if (dm && dm->GetPickCount() > 0) {
        const Box2d box = dm->GetPickBox();
        m_fields.UpdateDatumButton(&box);
    } else {
        m_fields.UpdateDatumButton(nullptr);
    }
}

CPropPage* CDlgEntProp::PageForType(int type) const
{
    for (const auto& page : m_pages)
        if (page->HandlesType(type))
            return page.get();
    return nullptr;
}

void CDlgEntProp::ShowPageForPick()
{
    const CFennix* dm = gf_GetFennix();
    CPropPage* page = dm && dm->GetPickCount() == 1 ? PageForType(dm->GetPickHead()->GetType()) : nullptr;
    m_pPageScroll->setEnabled(true);
    if (!page) {
        if (m_pCurPage)
            gf_EnableAllChildWnd(m_pCurPage, false);
        return;
    }
    if (page != m_pCurPage) {
        if (m_pCurPage)
            m_pCurPage->ShowWindow(SW_HIDE);
        gf_EnableAllChildWnd(page, true);
        page->ShowWindow(SW_SHOW);
        m_pCurPage = page;
    } else {
        gf_EnableAllChildWnd(page, true);
    }
    if (!gf_HasRight(QUser::WORD_EDITENTITY))
        gf_EnableAllChildWnd(m_pCurPage, false);
}

void CDlgEntProp::OnPageModified(int code)
{
    switch (code) {
    case CPropPage::PAGE_CHANGED:
    case CPropPage::PAGE_APPLY:
        m_bPageModified = true;
        EnableDlgItem(IDC_APPLY, true);
        if (code == CPropPage::PAGE_APPLY)
            OnApply();
        break;
    case CPropPage::PAGE_CLEAN:
        m_bPageModified = false;
        EnableDlgItem(IDC_APPLY, false);
        break;
    default:
        break;
    }
}

bool CDlgEntProp::PreTranslateMessage(int id, QKeyEvent* key)
{
    const bool enter = key->type() == QEvent::KeyPress
        && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
    const bool inField = id == CPosSizeFields::IDC_X || id == CPosSizeFields::IDC_Y || id == CPosSizeFields::IDC_Z
        || id == CPosSizeFields::IDC_W || id == CPosSizeFields::IDC_H;
    if (enter && inField) {
        OnApply();
        return true;
    }
    return CDockPanel::PreTranslateMessage(id, key);
}

void CDlgEntProp::OnApply()
{
    if (!gf_HasRight(QUser::WORD_EDITENTITY))
        return;
    if (!m_bGeoModified && !m_bPageModified) {
        EnableDlgItem(IDC_APPLY, false);
        return;
    }
    CFennix* dm = gf_GetFennix();
    CArrayTextCopies* copies = ArrayTextCmd();
    PosSizeValues v;
    if (!m_fields.ReadValues(v, !copies && dm && dm->GetPickCount() == 1))
        return;
    if (copies) {
        if (copies->GetPickedCopyCount() <= 0)
            return;
        ClampSize(v);
        const BoxTransform t = ComputeBoxTransform(copies->GetPickedCopyBox(), m_fields.GetDatum(), v.x, v.y, v.w, v.h);
        // The command's change brings the refresh.
        copies->TransformPickedCopies(t.m, t.kind);
        return;
    }
    if (!dm || dm->GetPickCount() == 0)
        return;
    if (dm->GetPickCount() > 1)
        ApplyToSeveralPicks(dm, m_fields.GetDatum(), v);
    else
        ApplyToOnePick(dm->GetPickHead(), v);
    m_bGeoModified = m_bPageModified = false;
    EnableDlgItem(IDC_APPLY, false);
}

void CDlgEntProp::ApplyToOnePick(CEntity* e, PosSizeValues v)
{
    CFennix* dm = gf_GetFennix();
    if (!TakesAnySize(e->GetType()))
        ClampSize(v);
    if (m_bGeoModified && !BarCodeTakesSize(e, v))
        return;
    Box2d old = dm->GetPickArrayBox();
    {
        CApplyStep step(dm, gf_Str("MODIFY", "Modify"));
        if (m_bPageModified) {
            if (CPropPage* page = PageForType(e->GetType())) {
                e->Pick(0);
                if (CEntity* r = page->ApplyToEntity(e))
                    e = r;
            }
        }
        if (m_bGeoModified) {
            // The page's result sets the box the datum and the scale refer to.
            const Box2d box = e->GetBox();
            const BoxTransform t = box.IsEmpty() ? BoxTransform{}
                                                 : ComputeBoxTransform(box, m_fields.GetDatum(), v.x, v.y, v.w, v.h);
            e = ApplyGeometryToEntity(e, t);
            // A fixed-width text holds its typed height as its character height.
            if (e->GetType() == ENT_SUPERTEXT && static_cast<CEntSuperText*>(e)->m_bFixedWidth)
                static_cast<CEntSuperText*>(e)->ScaleCharHeight(t.sy);
            e->m_nArrayCntX = std::max(m_nArrayCntX, 1);
            e->m_nArrayCntY = std::max(m_nArrayCntY, 1);
            e->m_dArrayDistX = m_dArrayDistX;
            e->m_dArrayDistY = m_dArrayDistY;
            ApplyZToChildren(e, v.z);
            e->m_nArrayFlag = (e->m_nArrayFlag & ~(ARRAYF_COLUMNFIRST | ARRAYF_ZIGZAG))
                | (m_bColumnFirst ? ARRAYF_COLUMNFIRST : 0) | (m_bZigzag ? ARRAYF_ZIGZAG : 0);
            if (!IsIoEntity(e->GetType())) {
                e->m_nInputMustOn = m_nInputMustOn;
                e->m_nInputMustOff = m_nInputMustOff;
            }
            e->UpdateBox(UPDATEBOX_SELF);
        }
        dm->PickEntity(e, 1);
    }
    old += e->GetArrayBox();
    ShowAfterApply(old);
}

bool CDlgEntProp::BarCodeTakesSize(CEntity* e, const PosSizeValues& v)
{
    if (e->GetType() != ENT_SUPERTEXT)
        return true;
    const Box2d box = e->GetBox();
    if (box.IsEmpty())
        return true;
    const BoxTransform t = ComputeBoxTransform(box, m_fields.GetDatum(), v.x, v.y, v.w, v.h);
    double narrowest = 0.0, beam = 0.0;
    // A code of points only (point mode) has no dark area to narrow.
    if (!static_cast<CEntSuperText*>(e)->BarCodeNarrowestAt(t.sx, t.sy, narrowest, beam) || narrowest <= 0.0
        || narrowest >= beam)
        return true;
    // Its dark areas would be single lines of the beam: the symbol would not be what is drawn.
    MessageBox(gf_Str("BARCODESIZETOOSMALL",
                      "At %1 x %2 the narrowest module of this barcode is %3 wide, narrower than the laser "
                      "beam (%4): the barcode cannot be marked at that size.")
                   .arg(gf_GetFloatStr(v.w, 3), gf_GetFloatStr(v.h, 3), gf_GetFloatStr(narrowest, 3),
                        gf_GetFloatStr(beam, 3)),
               QString(), MB_ICONEXCLAMATION);
    return false;
}

void CDlgEntProp::OnPosDatum()
{
    if (!m_fields.ChooseDatum(this))
        return;
    UpdateDatumButton(true);
    OnApply();
}

void CDlgEntProp::OnArray()
{
    CDlgTextArray dlg(this);
    dlg.m_bColumnFirst = m_bColumnFirst;
    dlg.m_bZigzag = m_bZigzag;
    dlg.m_nCountX = m_nArrayCntX;
    dlg.m_nCountY = m_nArrayCntY;
    dlg.m_dDistX = m_dArrayDistX;
    dlg.m_dDistY = m_dArrayDistY;
    if (dlg.DoModal() != IDOK)
        return;
    m_bColumnFirst = dlg.m_bColumnFirst;
    m_bZigzag = dlg.m_bZigzag;
    m_nArrayCntX = dlg.m_nCountX;
    m_nArrayCntY = dlg.m_nCountY;
    m_dArrayDistX = dlg.m_dDistX;
    m_dArrayDistY = dlg.m_dDistY;
    SetModified();
    OnApply();
}

void CDlgEntProp::OnIOCondition()
{
    CDlgInPort dlg(this);
    dlg.m_nMustOn = m_nInputMustOn;
    dlg.m_nMustOff = m_nInputMustOff;
    if (dlg.DoModal() != IDOK)
        return;
    m_nInputMustOn = dlg.m_nMustOn;
    m_nInputMustOff = dlg.m_nMustOff;
    SetModified();
    OnApply();
}
