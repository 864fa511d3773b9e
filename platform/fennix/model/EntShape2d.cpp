#include "platform/fennix/model/EntShape2d.h"

#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"

#include <algorithm>
#include <cmath>
#include <memory>

CEntShape2d* CEntShape2d::GetTransformedCopy(const CMatrix2d& m) const
{
    if (!IsMatrixInRange(m))
        return nullptr;
    std::unique_ptr<CEntShape2d> trial(static_cast<CEntShape2d*>(GetSelfCopy()));
    trial->ApplyMatrix(m);
    return trial->IsShapeValid() ? trial.release() : nullptr;
}

int CEntShape2d::Transform(const CMatrix2d& m, int kind)
{
    std::unique_ptr<CEntShape2d> trial(GetTransformedCopy(m));
    if (!trial || !AssignFrom(trial.get()))
        return 0;
    return CEntity::Transform(m, kind);
}

bool CEntShape2d::CanTransform(const CMatrix2d& m) const
{
    return std::unique_ptr<CEntShape2d>(GetTransformedCopy(m)) != nullptr && CEntity::CanTransform(m);
}

int CEntShape2d::MoveNode(const NodePosParam& node, const Pt2d& p)
{
    if ((node.m_pEnt && node.m_pEnt != this) || !std::isfinite(p.x) || !std::isfinite(p.y))
        return 0;
    CMatrix2d inv;
    if (m_bUseMatrix && !m_matrix.GetInverse(inv))
        return 0;
    const Pt2d from = m_bUseMatrix ? node.m_pt * inv : node.m_pt;
    const Pt2d to = m_bUseMatrix ? p * inv : p;
    std::unique_ptr<CEntShape2d> trial(static_cast<CEntShape2d*>(GetSelfCopy()));
    if (!trial->MoveLocalNode(from, to) || !trial->IsShapeValid())
        return 0;
    return AssignFrom(trial.get()) ? 1 : 0;
}

void CEntShape2d::WriteShapeMatrix(CRecordWriter& w) const
{
    w.WriteMatrix(m_matrix);
    w.WriteI32(m_bUseMatrix);
}

int CEntShape2d::ReadShapeMatrix(CRecordReader& r)
{
    qint32 use = 0;
    if (!r.ReadMatrix(m_matrix) || !r.ReadI32(use))
        return 0;
    m_bUseMatrix = use ? 1 : 0;
    return 1;
}

bool CEntShape2d::IsShapeValid()
{
    if (m_bUseMatrix && !IsMatrixInRange(m_matrix))
        return false;
    return ReCalcCurve() && IsBoxInRange(m_chain.GetBox());
}

int CEntShape2d::SetOutline(CSectChain& chain, int closed)
{
    if (m_bUseMatrix)
        chain.Transform(m_matrix, TRANS_GENERAL);
    chain.SetCloseFlag(closed);
    chain.UpdateBox();
    m_chain = chain;
    UpdateBox(UPDATEBOX_SELF);
    return 1;
}

void CEntShape2d::KeepPending(const CMatrix2d& total)
{
    m_matrix = total;
    m_bUseMatrix = 1;
}

void CEntShape2d::ClearPending()
{
    m_matrix.Identity();
    m_bUseMatrix = 0;
}

void CEntShape2d::TransformBox(const CMatrix2d& m, Pt2d& ptMin, Pt2d& ptMax)
{
    const Pt2d a = ptMin * m, b = ptMax * m;
    ptMin.Set(std::min(a.x, b.x), std::min(a.y, b.y));
    ptMax.Set(std::max(a.x, b.x), std::max(a.y, b.y));
}

void CEntShape2d::TakeShapeFrom(const CEntShape2d& t)
{
    m_matrix = t.m_matrix;
    m_bUseMatrix = t.m_bUseMatrix;
    m_chain = t.m_chain;
}
