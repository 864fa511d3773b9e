#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <vector>

class CEntity;

// The rows of the object list: one top-level entity per row, in the data manager's order. Column
// 0 is the entity's name, read at every call so a rename shows without touching the row; column
// 1 is its kind. The model never owns an entity.
class CObjectListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit CObjectListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void SetHeaders(const QString& name, const QString& type);
    // Every row, also those not yet shown.
    CEntity* GetEntity(int row) const;
    // The row of the entity; -1 for null or when it has none.
    int FindRow(const CEntity* ent) const;
    // row is clamped to 0 .. rowCount.
    void InsertRow(int row, CEntity* ent);
    void RemoveRow(int row);
    void UpdateRow(int row, CEntity* ent);
    void Reset(std::vector<CEntity*> rows);
    // Shows the rows appended since the last call. Appends are told to the views as one run
    // after the current event (a big change adds thousands at the end); every other change,
    // and every caller that needs the views to know all rows, calls this first.
    void Flush();

private:
    std::vector<CEntity*> m_rows;
    // Rows the views know of; the rest of m_rows waits for Flush.
    int m_nShown = 0;
    bool m_bFlushQueued = false;
    QString m_strName;
    QString m_strType;
};
