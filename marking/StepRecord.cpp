#include "marking/StepRecord.h"

#include "marking/StepValues.h"
#include "platform/fennix/records/SerialParam.h"

#include <QtEndian>

namespace {

// Count and items must agree after a read, whatever the block held.
bool CheckItems(CSerialParam& ar, int count, qsizetype bytes, int item)
{
    if (count >= 0 && qint64(count) * item == bytes)
        return true;
    ar.SetError(SERIAL_SHORT);
    return false;
}

} // namespace

bool CStepRecord::Serialize(CSerialParam& ar)
{
    // The kind belongs to the class; the one read is not taken over.
    qint16 kind = m_nKind;
    return SerializeStepValues(ar, {StepField::W(&kind), StepField::I(&m_nValue)});
}

bool CStepRecord0::Serialize(CSerialParam& ar)
{
    constexpr int PT = 16;
    QByteArray bytes;
    if (!ar.IsLoading()) {
        bytes.resize(qsizetype(m_points.size()) * PT);
        for (size_t i = 0; i < m_points.size(); ++i) {
            qToLittleEndian<double>(m_points[i].x, bytes.data() + i * PT);
            qToLittleEndian<double>(m_points[i].y, bytes.data() + i * PT + 8);
        }
    } else {
        // The old points stand until a block replaces them.
        for (const Pt2d& p : m_points) {
            char b[PT];
            qToLittleEndian<double>(p.x, b);
            qToLittleEndian<double>(p.y, b + 8);
            bytes.append(b, PT);
        }
    }
    const int oldCount = m_nCount;
    if (!CStepRecord::Serialize(ar)
        || !SerializeStepValues(ar, {StepField::I(&m_nCount), StepField::Raw(&bytes, PT, &m_nCount)})
        || (ar.IsLoading() && !CheckItems(ar, m_nCount, bytes.size(), PT))) {
        m_nCount = oldCount;   // the points were not replaced
        return false;
    }
    if (!ar.IsLoading())
        return true;
    m_points.resize(size_t(m_nCount));
    for (int i = 0; i < m_nCount; ++i)
        m_points[size_t(i)] = Pt2d(qFromLittleEndian<double>(bytes.constData() + i * PT),
                                   qFromLittleEndian<double>(bytes.constData() + i * PT + 8));
    return true;
}

bool CStepRecord1::Serialize(CSerialParam& ar)
{
    const int oldCount = m_nCount;
    if (CStepRecord::Serialize(ar)
        && SerializeStepValues(ar, {StepField::I(&m_nCount), StepField::Raw(&m_items, ITEM_SIZE, &m_nCount)})
        && (!ar.IsLoading() || CheckItems(ar, m_nCount, m_items.size(), ITEM_SIZE)))
        return true;
    m_nCount = oldCount;   // the items were not replaced
    return false;
}

bool CStepRecord2::Serialize(CSerialParam& ar)
{
    const int oldCount = m_nCount;
    if (CStepRecord::Serialize(ar)
        && SerializeStepValues(ar, {StepField::I(&m_nParam), StepField::F(&m_dParam), StepField::I(&m_nCount),
                                    StepField::Raw(&m_items, ITEM_SIZE, &m_nCount)})
        && (!ar.IsLoading() || CheckItems(ar, m_nCount, m_items.size(), ITEM_SIZE)))
        return true;
    m_nCount = oldCount;   // the items were not replaced
    return false;
}

bool CStepRecord3::Serialize(CSerialParam& ar)
{
    return CStepRecord::Serialize(ar) && SerializeStepValues(ar, {StepField::I(&m_nParam)});
}

bool CStepRecord4::Serialize(CSerialParam& ar)
{
    return CStepRecord::Serialize(ar)
        && SerializeStepValues(ar, {StepField::I(&m_nParam[0]), StepField::I(&m_nParam[1]),
                                    StepField::I(&m_nParam[2]), StepField::I(&m_nParam[3])});
}

bool CStepRecord5::Serialize(CSerialParam& ar)
{
    return CStepRecord::Serialize(ar)
        && SerializeStepValues(ar, {StepField::I(&m_nParam), StepField::S(&m_strName, STEP_NAME_MAX),
                                    StepField::W(&m_wParam[0]), StepField::W(&m_wParam[1])});
}

bool CStepRecord6::Serialize(CSerialParam& ar)
{
    return CStepRecord::Serialize(ar) && SerializeStepValues(ar, {StepField::F(&m_dParam)});
}

bool CStepRecord7::Serialize(CSerialParam& ar)
{
    return CStepRecord::Serialize(ar)
        && SerializeStepValues(ar, {StepField::I(&m_nParam[0]), StepField::I(&m_nParam[1]),
                                    StepField::I(&m_nParam[2]), StepField::I(&m_nParam[3]),
                                    StepField::F(&m_dParam[0]), StepField::F(&m_dParam[1]),
                                    StepField::F(&m_dParam[2]), StepField::F(&m_dParam[3]),
                                    StepField::F(&m_dParam[4])});
}

CStepRecord* CreateStepRecord(qint16 kind)
{
    switch (kind) {
    case 0: return new CStepRecord0;
    case 1: return new CStepRecord1;
    case 2: return new CStepRecord2;
    case 3: return new CStepRecord3;
    case 4: return new CStepRecord4;
    case 5: return new CStepRecord5;
    case 6: return new CStepRecord6;
    case 7: return new CStepRecord7;
    default: return nullptr;
    }
}
