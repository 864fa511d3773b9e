#include "app/ObjectListModel.h"

#include "core/EntityTypeName.h"
#include "platform/fennix/model/Entity.h"

#include <algorithm>

CObjectListModel::CObjectListModel(QObject* parent) : QAbstractTableModel(parent)
{
}

int CObjectListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_nShown;
}

int CObjectListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant CObjectListModel::data(const QModelIndex& index, int role) const
{
    CEntity* e = GetEntity(index.row());
    if (!e || role != Qt::DisplayRole)
        return QVariant();
    return index.column() == 0 ? e->GetName() : GetEntityTypeName(e);
}

QVariant CObjectListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section == 0 ? m_strName : m_strType;
}

void CObjectListModel::SetHeaders(const QString& name, const QString& type)
{
    m_strName = name;
    m_strType = type;
    emit headerDataChanged(Qt::Horizontal, 0, 1);
}

CEntity* CObjectListModel::GetEntity(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)] : nullptr;
}

int CObjectListModel::FindRow(const CEntity* ent) const
{
    if (!ent)
        return -1;
    // From the end: new entities mostly follow the last row, so a long document grows in
    // linear time. An entity has at most one row, so the direction does not change the answer.
    for (size_t i = m_rows.size(); i-- > 0;) {
        if (m_rows[i] == ent)
            return int(i);
    }
    return -1;
}

void CObjectListModel::Flush()
{
    m_bFlushQueued = false;
    const int total = int(m_rows.size());
    if (m_nShown >= total)
        return;
    beginInsertRows(QModelIndex(), m_nShown, total - 1);
    m_nShown = total;
    endInsertRows();
}

void CObjectListModel::InsertRow(int row, CEntity* ent)
{
    if (row >= int(m_rows.size())) {
        m_rows.push_back(ent);
        if (!m_bFlushQueued) {
            m_bFlushQueued = true;
            QMetaObject::invokeMethod(this, &CObjectListModel::Flush, Qt::QueuedConnection);
        }
        return;
    }
    Flush();
    row = std::max(row, 0);
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(m_rows.begin() + row, ent);
    ++m_nShown;
    endInsertRows();
}

void CObjectListModel::RemoveRow(int row)
{
    Flush();
    if (row < 0 || row >= int(m_rows.size()))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    --m_nShown;
    endRemoveRows();
}

void CObjectListModel::UpdateRow(int row, CEntity* ent)
{
    Flush();
    if (row < 0 || row >= int(m_rows.size()))
        return;
    m_rows[size_t(row)] = ent;
    emit dataChanged(index(row, 0), index(row, 1));
}

void CObjectListModel::Reset(std::vector<CEntity*> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_nShown = int(m_rows.size());
    endResetModel();
}
