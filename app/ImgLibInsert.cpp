#include "app/ImgLibInsert.h"

#include "platform/fennix/model/EntCombine.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntPoint2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectChain.h"

#include <QFile>

namespace {

bool IsCurve(const CEntity* e) { return e && (e->GetType() & 0xFFFF) == ENT_CURVE && e->GetSectChain(); }

void DeleteEntity(CEntity* e)
{
    e->Remove();
    e->DestroyAllChild();
    delete e;
}

void Refresh(CEntity* e)
{
    e->GetSectChain()->UpdateBox();
    e->UpdateBox(UPDATEBOX_SELF);
}

// Data manager brackets that close on every return path.
struct UndoStep
{
    UndoStep(CFennix* dm, const QString& name) : m_pDM(dm) { m_pDM->BeginUndo(name); }
    ~UndoStep() { m_pDM->EndUndo(); }
    CFennix* m_pDM;
};

} // namespace

std::unique_ptr<CEntCombine> CImgLibInsert::BuildCombine(const std::vector<ImgLibShape>& shapes)
{
    auto comb = std::make_unique<CEntCombine>();
    for (const ImgLibShape& s : shapes) {
        const int n = int(s.pts.size());
        CEntity* e = nullptr;
        if (s.nKind == ImgLib::SHAPE_POINT) {
            e = new CEntPoint2d(s.pts.data(), n);
        } else if (s.nKind == ImgLib::SHAPE_POLYLINE) {
            e = new CEntCurve2d(s.pts.data(), n);
            Refresh(e);
            e->UpdateBox(UPDATEBOX_TREE);
        } else if (s.nKind == ImgLib::SHAPE_BEZIER) {
            e = new CEntCurve2d();
            e->GetSectChain()->AddSectToHead(new CSectBezier2d(n, s.pts.data()));
            Refresh(e);
            e->UpdateBox(UPDATEBOX_TREE);
        }
        if (e)
            e->InsertToChildTail(comb.get());
    }
    return comb;
}

int CImgLibInsert::ReadImage(const QString& path, int k, std::unique_ptr<CEntCombine>& out)
{
    out.reset();
    ImgLibEntry entry;
    if (k < 0 || !CImgLibFile::ReadEntry(path, k, entry))
        return INSERT_NONE;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return INSERT_NONE;
    const qint64 size = f.size();
    if (qint64(entry.nOffset) > size || !f.seek(entry.nOffset))
        return INSERT_DAMAGED;
    // Every record has at least its 4-byte head, so no block is read past what the count needs.
    const qint64 want = std::min<qint64>(size - qint64(entry.nOffset), qint64(entry.nRecords) * (4 + 8 * 65535));
    const QByteArray block = f.read(want);
    if (block.size() != want)
        return INSERT_DAMAGED;
    std::vector<ImgLibShape> shapes;
    if (!CImgLibFile::DecodeRecords(block.constData(), block.size(), entry.nRecords, shapes))
        return INSERT_DAMAGED;
    out = BuildCombine(shapes);
    out->UpdateBox(UPDATEBOX_TREE);
    // Coordinates the document cannot hold count as damage, like non-finite ones.
    if (out->GetChildHead() && !CEntity::IsBoxInRange(out->GetBox())) {
        out.reset();
        return INSERT_DAMAGED;
    }
    return INSERT_OK;
}

int CImgLibInsert::InsertImage(CFennix* dm, const QString& path, int k, const Pt2d& drop,
                               const ImgExportOptions& opt, int pen)
{
    if (!dm)
        return INSERT_NONE;
    std::unique_ptr<CEntCombine> comb;
    const int read = ReadImage(path, k, comb);
    if (read != INSERT_OK)
        return read;
    // An image whose entities gave no shape has nothing to place.
    if (!comb->GetChildHead())
        return INSERT_NONE;
    JoinCurves(comb.get(), JOIN_TOL);

    UndoStep step(dm, gf_Str(QStringLiteral("TOLVEXSTR_IMGLIB_DRAW"), QStringLiteral("Draw library")));
    comb->SetPen(pen);
    comb->UpdateBox(UPDATEBOX_SELF);
    CEntCombine* placed = comb.get();
    if (!placed->UD_AddToChildTail(dm))
        return INSERT_NONE;
    comb.release();
    ApplyExportSize(placed, opt);
    const Pt2d c = placed->GetBox().GetCenterPt();
    CMatrix2d m;
    m.Move(drop.x - c.x, drop.y - c.y);
    placed->Transform(m, TRANS_MOVE);
    MergeTouchingCurves(placed, MERGE_TOL);
    placed->UpdateBox(UPDATEBOX_SELF);
    placed->UpdateBox(UPDATEBOX_UP);
    dm->ResetPickParam();
    dm->BeginPick();
    dm->PickEntity(placed, 1);
    dm->EndPick();
    dm->SetModifyFlag(1);
    return INSERT_OK;
}

int CImgLibInsert::ApplyExportSize(CEntity* ent, const ImgExportOptions& opt)
{
    if (!ent || opt.bOriginalSize)
        return 1;
    const Box2d box = ent->GetBox();
    const Pt2d c = box.GetCenterPt();
    const double w = box.Width();
    const double h = box.Height();
    const double sx = w > 0.0 ? opt.fWidth / w : 1.0;
    double sy = sx;
    if (!opt.bLockScale)
        sy = h > 0.0 ? opt.fHeight / h : 1.0;
    CMatrix2d m;
    m.Scale(c.x, c.y, sx, sy);
    ent->Transform(m, TRANS_SCALE);
    ent->UpdateBox(UPDATEBOX_SELF);
    return 1;
}

CEntity* CImgLibInsert::FindNearestCurve(CEntity* cur)
{
    if (!IsCurve(cur))
        return nullptr;
    const Pt2d a = cur->GetSectChain()->GetStart();
    const Pt2d b = cur->GetSectChain()->GetEnd();
    CEntity* best = nullptr;
    double bestDist = 1.0e7;
    for (CEntity* n = cur->GetNext(); n; n = n->GetNext()) {
        if (!IsCurve(n) || n->GetPen() != cur->GetPen())
            continue;
        const Pt2d c = n->GetSectChain()->GetStart();
        const Pt2d d = n->GetSectChain()->GetEnd();
        for (double dist : {a.Distance(c), a.Distance(d), b.Distance(c), b.Distance(d)})
            if (dist < bestDist) {
                best = n;
                bestDist = dist;
            }
    }
    return best;
}

void CImgLibInsert::JoinCurves(CEntity* parent, double tol)
{
    if (!parent || parent->GetChildCnt() < 2)
        return;
    for (CEntity* cur = parent->GetChildHead(); cur; cur = cur->GetNext()) {
        if (!IsCurve(cur))
            continue;
        CSectChain* ch = cur->GetSectChain();
        for (CEntity* nb = FindNearestCurve(cur); nb; nb = FindNearestCurve(cur)) {
            CSectChain* nc = nb->GetSectChain();
            const Pt2d a = ch->GetStart(), b = ch->GetEnd();
            const Pt2d c = nc->GetStart(), d = nc->GetEnd();
            const double dist[4] = {a.Distance(c), a.Distance(d), b.Distance(c), b.Distance(d)};
            int best = 0;
            for (int i = 1; i < 4; ++i)
                if (dist[i] < dist[best])
                    best = i;
            if (dist[best] > tol)
                break;
            switch (best) {
            case 0:
                ch->MoveHeadTo(c);
                ch->Reverse();
                ch->CopyAddChainToTail(nc);
                break;
            case 1:
                ch->MoveHeadTo(d);
                ch->CopyAddChainToHead(nc);
                break;
            case 2:
                ch->MoveTailTo(c);
                ch->CopyAddChainToTail(nc);
                break;
            default:
                ch->MoveTailTo(d);
                nc->Reverse();
                ch->CopyAddChainToTail(nc);
                break;
            }
            Refresh(cur);
            DeleteEntity(nb);
        }
    }
}

int CImgLibInsert::GetEndsJoin(CEntity* a, CEntity* b, int& join, double tol)
{
    if (!IsCurve(a) || !IsCurve(b))
        return 0;
    const Pt2d p1 = a->GetSectChain()->GetStart(), p2 = a->GetSectChain()->GetEnd();
    const Pt2d q1 = b->GetSectChain()->GetStart(), q2 = b->GetSectChain()->GetEnd();
    if (p2.FabsDist(q1) < tol)
        join = JOIN_END_START;
    else if (p1.FabsDist(q2) < tol)
        join = JOIN_START_END;
    else if (p1.FabsDist(q1) < tol)
        join = JOIN_STARTS;
    else if (p2.FabsDist(q2) < tol)
        join = JOIN_ENDS;
    else
        return 0;
    return 1;
}

int CImgLibInsert::MergeTouchingCurves(CEntity* parent, double tol)
{
    if (!parent)
        return 0;
    const auto finish = [](CEntity* e) {
        if (!IsCurve(e))
            return;
        CSectChain* ch = e->GetSectChain();
        ch->MergeSection();
        ch->SetCloseFlag(ch->IsCanClose());
        Refresh(e);
    };
    CEntity* cur = parent->GetChildHead();
    while (cur && cur->GetNext()) {
        CEntity* nx = cur->GetNext();
        int join = 0;
        if (GetEndsJoin(cur, nx, join, tol)) {
            CSectChain* ch = cur->GetSectChain();
            CSectChain* nc = nx->GetSectChain();
            if (join == JOIN_START_END || join == JOIN_STARTS)
                ch->Reverse();
            if (join == JOIN_START_END || join == JOIN_ENDS)
                nc->Reverse();
            ch->CopyAddChainToTail(nc);
            Refresh(cur);
            DeleteEntity(nx);
        } else {
            finish(cur);
            cur = nx;
        }
    }
    // The last child is finished like the others.
    if (cur)
        finish(cur);
    return 1;
}
