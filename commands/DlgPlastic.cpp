#include "commands/DlgPlastic.h"

#include "core/CursorImage.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/Command.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntCombine.h"
#include "platform/fennix/model/EntContour.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/tresk/Curve.h"
#include "platform/tresk/Loop.h"
#include "platform/tresk/Tresk.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QPixmap>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

#include "res/PlasticIntersect.xpm"
#include "res/PlasticIntersectCursor.xpm"
#include "res/PlasticTrim.xpm"
#include "res/PlasticTrimCursor.xpm"
#include "res/PlasticWeld.xpm"
#include "res/PlasticWeldCursor.xpm"

// The flattening tolerance of the outlines: 0.01 in single precision.
constexpr double CONTOUR_TOL = double(0.01f);

struct ModeRow
{
    int mode;
    int button;
    const char* const* icon;
    const char* labelKey;
    const char* label;
    const char* actionKey;
    const char* action;
    const char* const* cursor;
};

// One row per mode: button, icon, label, action button, cursor. The undo step takes the label.
const ModeRow MODES[] = {
    {CDlgPlastic::MODE_WELD, CDlgPlastic::IDC_MODE_WELD, plastic_weld_icon_xpm, "WELD", "Weld", "WELD", "Weld ",
     plastic_weld_cursor_xpm},
    {CDlgPlastic::MODE_TRIM, CDlgPlastic::IDC_MODE_TRIM, plastic_trim_icon_xpm, "TRIM", "Trim", "TRIMTO", "Trim to",
     plastic_trim_cursor_xpm},
    {CDlgPlastic::MODE_INTERSECT, CDlgPlastic::IDC_MODE_INTERSECT, plastic_intersect_icon_xpm, "INTERSECT", "Intersect",
     "INTERSECTTO", "Intersect to", plastic_intersect_cursor_xpm},
};

const ModeRow* FindMode(int mode)
{
    for (const ModeRow& m : MODES)
        if (m.mode == mode)
            return &m;
    return nullptr;
}

QString Str(const char* key, const char* english)
{
    return gf_Str(QString::fromLatin1(key), QString::fromLatin1(english));
}

// Frees a loop list when it goes out of scope.
struct LoopsOwner
{
    nc_Loop* p = nullptr;
    ~LoopsOwner() { nc_DeleteContours(p); }
    nc_Loop* release()
    {
        nc_Loop* r = p;
        p = nullptr;
        return r;
    }
};

struct CurvesOwner
{
    nc_Curve* p = nullptr;
    ~CurvesOwner() { nc_DeleteCurves(p); }
};

// The drawing area, where the cursors show.
QWidget* ViewWnd()
{
    const CDrawDC* dc = gf_GetDrawDC();
    return dc ? dc->GetWnd() : nullptr;
}

} // namespace

int IsWeldable(const CEntity* ent)
{
    if (!ent)
        return 0;
    switch (ent->GetType() & 0xFFFF) {
    case ENT_CURVE:
    case ENT_RECT:
    case ENT_CIRCLE:
    case ENT_ELLIPSE:
    case ENT_POLYGON:
    case ENT_COMBINE:
    case ENT_VECTORFILE:
    case ENT_TEXT:
    case ENT_CIRCLETEXT:
    case ENT_PATHTEXT:
    case ENT_SUPERTEXT:
    case ENT_GROUP:
    case ENT_HATCH:
    case ENT_SPIRAL: return 1;
    default: return 0;
    }
}

// The entities that gave contours, their loops, and the pen of the result.
struct CDlgPlastic::Sources
{
    std::vector<CEntity*> ents;
    LoopsOwner loops;
    int pen = 0;
};

CDlgPlastic::CDlgPlastic(CCommand* owner) : CDialog(IDD, nullptr), m_pOwner(owner)
{
    auto* box = new QVBoxLayout(this);
    auto* modes = new QHBoxLayout;
    for (const ModeRow& m : MODES) {
        QPushButton* b = AddPushRadio(m.button, m.mode == MODE_WELD);
        b->setIcon(QIcon(QPixmap(m.icon)));
        b->setIconSize(QSize(16, 16));
        b->setFixedSize(26, 26);
        modes->addWidget(b);
        HandleClick(m.button, [this] { ShowModeTexts(); });
    }
    modes->addStretch(1);
    box->addLayout(modes);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    box->addWidget(line);
    box->addWidget(AddStatic(IDC_MODE_LABEL, QString()));
    box->addWidget(AddCheck(IDC_KEEP_SOURCE, QStringLiteral("Save source object")));
    box->addWidget(AddCheck(IDC_KEEP_TARGET, QStringLiteral("Save target object")));
    box->addWidget(AddButton(IDC_APPLY, QString()));
    HandleClick(IDC_APPLY, [this] { OnApply(); });
    setWindowFlag(Qt::Tool);
}

CDlgPlastic::~CDlgPlastic()
{
    // The list is the program's, not the manager's: the manager may already be going.
    gf_RemoveEntityWnd(this);
    if (CCmdMgr* mgr = m_pOwner ? m_pOwner->GetCmdMgr() : nullptr)
        if (mgr->GetCaptureCmd() == m_pOwner)
            mgr->SetCaptureCmd(nullptr);
}

bool CDlgPlastic::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Str("PLASTIC", "Plastic"));
    SetDlgItemText(IDC_KEEP_SOURCE, Str("SAVESRC", "Save source object"));
    SetDlgItemText(IDC_KEEP_TARGET, Str("SAVETAR", "Save target object"));
    m_curWeld = gf_MakeCursor(plastic_weld_cursor_xpm, 8, 8, Qt::CrossCursor);
    m_curTrim = gf_MakeCursor(plastic_trim_cursor_xpm, 8, 8, Qt::CrossCursor);
    m_curIntersect = gf_MakeCursor(plastic_intersect_cursor_xpm, 8, 8, Qt::CrossCursor);
    UpdateData(false);
    ShowModeTexts();
    EnableApply();
    return true;
}

void CDlgPlastic::DoDataExchange(CDataExchange* pDX)
{
    DDX_Radio(pDX, IDC_MODE_WELD, m_nMode);
    DDX_Check(pDX, IDC_KEEP_SOURCE, m_bKeepSource);
    DDX_Check(pDX, IDC_KEEP_TARGET, m_bKeepTarget);
}

void CDlgPlastic::closeEvent(QCloseEvent* event)
{
    EndPicking();
    hide();
    event->accept();
}

void CDlgPlastic::ShowModeTexts()
{
    UpdateData(true);
    const ModeRow* m = FindMode(m_nMode);
    if (!m)
        return;
    SetDlgItemText(IDC_MODE_LABEL, Str(m->labelKey, m->label) + QLatin1Char(':'));
    SetDlgItemText(IDC_APPLY, Str(m->actionKey, m->action) + QStringLiteral("..."));
    if (IsPicking())
        ShowModeCursor();
}

void CDlgPlastic::EnableApply()
{
    const CFennix* dm = gf_GetFennix();
    bool any = false;
    for (int i = 0; dm && i < dm->GetPickCount() && !any; ++i)
        any = IsWeldable(dm->GetPickEntity(i)) != 0;
    EnableDlgItem(IDC_APPLY, any);
}

void CDlgPlastic::OnEntityMessage(int msg, quintptr wParam, quintptr lParam)
{
    Q_UNUSED(wParam);
    Q_UNUSED(lParam);
    if (msg == WM_ENT_PICKCHANGED)
        EnableApply();
}

// ---------------------------------------------------------------- waiting for the target

bool CDlgPlastic::IsPicking() const
{
    const CCmdMgr* mgr = m_pOwner ? m_pOwner->GetCmdMgr() : nullptr;
    return m_bPicking && mgr && mgr->GetCaptureCmd() == m_pOwner;
}

QCursor CDlgPlastic::GetModeCursor() const
{
    switch (m_nMode) {
    case MODE_TRIM: return m_curTrim;
    case MODE_INTERSECT: return m_curIntersect;
    default: return m_curWeld;
    }
}

void CDlgPlastic::ShowModeCursor()
{
    if (QWidget* view = ViewWnd())
        view->setCursor(GetModeCursor());
}

void CDlgPlastic::OnApply()
{
    // The panel stays open while another user logs on.
    if (!gf_HasRight(QUser::WORD_EDITENTITY)) {
        MessageBox(Str("NOEDITRIGHT", "The current user may not edit entities."), Str("PROMPT", "Prompt"),
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CCmdMgr* mgr = m_pOwner ? m_pOwner->GetCmdMgr() : nullptr;
    if (!mgr || !mgr->SetCaptureCmd(m_pOwner))
        return;
    m_bPicking = true;
    UpdateData(true);
    ShowModeCursor();
}

void CDlgPlastic::EndPicking()
{
    const bool wasPicking = m_bPicking;
    m_bPicking = false;
    CCmdMgr* mgr = m_pOwner ? m_pOwner->GetCmdMgr() : nullptr;
    if (!mgr)
        return;
    if (mgr->GetCaptureCmd() == m_pOwner)
        mgr->SetCaptureCmd(nullptr);
    if (wasPicking)
        if (QWidget* view = ViewWnd())
            view->unsetCursor();
}

CEntity* CDlgPlastic::HitTarget(const Pt2d& p) const
{
    CFennix* dm = gf_GetFennix();
    if (!dm)
        return nullptr;
    CPickParam param(dm->GetPickTol(), PICKMODE_CURVE | PICKMODE_ALL);
    if (!dm->GetPickParam(p, param) || !param.GetHead() || !param.GetHead()->m_pEnt)
        return nullptr;
    CEntity* top = param.GetHead()->m_pEnt->GetTopEntity();
    return IsWeldable(top) ? top : nullptr;
}

int CDlgPlastic::OnTargetClick(const Pt2d& p)
{
    if (!IsPicking())
        return 0;
    UpdateData(true);
    CEntity* target = HitTarget(p);
    if (!target) {
        const int answer = MessageBox(Str("NOVALIDONCEMORE", "No valid object be selected!Select once more?"),
                                      Str("PROMPT", "Prompt"), MB_OKCANCEL | MB_ICONQUESTION);
        if (answer == IDOK)
            ShowModeCursor();
        else
            EndPicking();
        return 1;
    }
    EndPicking();
    Operate(target);
    return 1;
}

// ---------------------------------------------------------------- the operation

nc_Loop* CDlgPlastic::SelfWeldLoops(const CEntity* ent, int tag)
{
    CurvesOwner curves{gf_GetEntityCurve(ent, CONTOUR_TOL)};
    nc_Loop* out = nullptr;
    for (nc_Curve* c = curves.p; c; c = c->GetNext()) {
        c->SelfIntersection();
        c->BreakByIntersection();
        nc_Loop* built = nc_Loop::RebuildContour(c->BulidLoop(), 0);
        // All curves of one entity are one shape, so an "O" of two curves keeps its counter.
        for (nc_Loop* l = built; l; l = l->GetNext())
            l->SetTag(tag);
        out = nc_AddContoursToTail(out, built);
    }
    return out;
}

bool CDlgPlastic::CollectSources(CFennix* dm, CEntity* target, Sources& src) const
{
    const int n = dm->GetPickCount();
    const bool selfWeld = m_nMode == MODE_WELD && target->IsPicked();
    for (int i = 0; i < n; ++i) {
        CEntity* e = dm->GetPickEntity(i);
        if (!IsWeldable(e))
            continue;
        // What says how it is painted gives that area, welded with itself too.
        nc_Loop* loops = selfWeld && !gf_HoldsPaintedArea(e) ? SelfWeldLoops(e, i) : gf_ConvertEntToLoop(e, i, CONTOUR_TOL);
        if (!loops)
            continue;
        if (!selfWeld || src.ents.empty())
            src.pen = e->GetPen();
        src.ents.push_back(e);
        src.loops.p = nc_AddContoursToTail(src.loops.p, loops);
    }
    return src.loops.p != nullptr;
}

nc_Loop* CDlgPlastic::Combine(nc_Loop* sources, nc_Loop* target) const
{
    switch (m_nMode) {
    case MODE_WELD: return nc_Loop::WeldContours(nc_AddContoursToTail(sources, target));
    case MODE_INTERSECT: return nc_Loop::InterSectContours(nc_AddContoursToTail(sources, target));
    default: break;
    }
    // Trim: one source after the other, each with all its loops, so a ring cuts a ring.
    nc_Loop* rest = target;
    while (sources) {
        nc_Loop* last = sources;
        while (last->GetNext() && last->GetNext()->GetTag() == sources->GetTag())
            last = last->GetNext();
        nc_Loop* next = last->GetNext();
        last->SetNext(nullptr);
        rest = nc_Loop::SubtractContours(rest, sources);
        sources = next;
        if (!rest)
            break;
    }
    nc_DeleteContours(sources);
    return rest;
}

void CDlgPlastic::Operate(CEntity* target)
{
    CFennix* dm = gf_GetFennix();
    if (!dm || !target)
        return;
    // A picked target outside weld, no source outline or no target outline: picking ends and
    // nothing changes.
    if (target->IsPicked() && m_nMode != MODE_WELD)
        return;
    Sources src;
    if (!CollectSources(dm, target, src))
        return;
    LoopsOwner targetLoops;
    if (!target->IsPicked()) {
        targetLoops.p = gf_ConvertEntToLoop(target, dm->GetPickCount(), CONTOUR_TOL);
        if (targetLoops.p)
            src.pen = target->GetPen();
    }
    if (!targetLoops.p && m_nMode != MODE_WELD)
        return;
    // The sources' list stays in src for the entities; the loops go to the operation.
    LoopsOwner result{Combine(src.loops.release(), targetLoops.release())};
    CurvesOwner curves;
    for (nc_Loop* l = result.p; l; l = l->GetNext())
        curves.p = nc_ExtractCurveFromLoop(curves.p, l);
    std::unique_ptr<CEntCombine> combine;
    if (curves.p) {
        combine = std::make_unique<CEntCombine>();
        for (nc_Curve* c = curves.p; c; c = c->GetNext())
            if (CEntity* e = gf_CurveToEntity(c)) {
                e->SetPen(src.pen);
                e->InsertToChildTail(combine.get());
            }
        combine->SetPen(src.pen);
        combine->UpdateBox(UPDATEBOX_SELF);
    }
    // An empty result still deletes what is not kept, in one undo step.
    Commit(dm, target, src, combine.release());
}

void CDlgPlastic::Commit(CFennix* dm, CEntity* target, const Sources& src, CEntity* result)
{
    std::unique_ptr<CEntity> own(result);
    const ModeRow* m = FindMode(m_nMode);
    Box2d redraw = dm->GetPickArrayBox();
    dm->BeginUndo(m ? Str(m->labelKey, m->label) : QString());
    dm->BeginPick();
    if (!m_bKeepSource)
        for (CEntity* e : src.ents)
            e->UD_Delete();
    if (!m_bKeepTarget && !target->IsPicked()) {
        redraw += target->GetArrayBox();
        target->UD_Delete();
    }
    dm->ResetPickParam();
    if (own && own->UD_AddToChildTail(dm)) {
        CEntity* added = own.release();
        added->UpdateBox(UPDATEBOX_UP);
        added->Pick(0);
        dm->PickEntity(added, 1);
    }
    dm->EndPick();
    dm->EndUndo();
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->InvalidateRect(redraw);
}
