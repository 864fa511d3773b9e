#pragma once

// The eight kinds of step record. Each serialises its CStepRecord level (kind, value) and then its
// own level (StepValues.h), fields in the order below. Kinds 0 to 2 hold count items as one raw
// value of count x 16 (points) or count x 24 bytes; a block of any other size is error 1, and the
// record keeps count and items in step. Reading adds to nothing: a record's fields are replaced.
//   0 CStepRecord0  count; points
//   1 CStepRecord1  count; 24-byte items
//   2 CStepRecord2  int; double; count; 24-byte items
//   3 CStepRecord3  int
//   4 CStepRecord4  four ints
//   5 CStepRecord5  int; name (at most 99 characters); two 16-bit values
//   6 CStepRecord6  double
//   7 CStepRecord7  four ints; five doubles

#include "platform/gometa/Pt2d.h"

#include <QByteArray>
#include <QString>

#include <vector>

class CSerialParam;

class CStepRecord
{
public:
    static constexpr int STEP_NAME_MAX = 99;
    static constexpr int ITEM_SIZE = 24;

    explicit CStepRecord(qint16 kind) : m_nKind(kind) {}
    virtual ~CStepRecord() = default;
    virtual void Clear() {}
    virtual bool Serialize(CSerialParam& ar);

    qint16 GetKind() const { return m_nKind; }

    qint16 m_nKind;
    int m_nValue = 0;
};

class CStepRecord0 : public CStepRecord
{
public:
    CStepRecord0() : CStepRecord(0) {}
    ~CStepRecord0() override { Clear(); }
    void Clear() override { m_points.clear(); m_nCount = 0; }
    bool Serialize(CSerialParam& ar) override;
    int m_nCount = 0;
    std::vector<Pt2d> m_points;
};

class CStepRecord1 : public CStepRecord
{
public:
    CStepRecord1() : CStepRecord(1) {}
    ~CStepRecord1() override { Clear(); }
    void Clear() override { m_items.clear(); m_nCount = 0; }
    bool Serialize(CSerialParam& ar) override;
    int m_nCount = 0;
    QByteArray m_items;   // m_nCount x 24 bytes
};

class CStepRecord2 : public CStepRecord
{
public:
    CStepRecord2() : CStepRecord(2) {}
    ~CStepRecord2() override { Clear(); }
    void Clear() override { m_items.clear(); m_nCount = 0; }
    bool Serialize(CSerialParam& ar) override;
    int m_nParam = 0;
    double m_dParam = 0.0;
    int m_nCount = 0;
    QByteArray m_items;
};

class CStepRecord3 : public CStepRecord
{
public:
    CStepRecord3() : CStepRecord(3) {}
    bool Serialize(CSerialParam& ar) override;
    int m_nParam = 0;
};

class CStepRecord4 : public CStepRecord
{
public:
    CStepRecord4() : CStepRecord(4) {}
    bool Serialize(CSerialParam& ar) override;
    int m_nParam[4] = {};
};

class CStepRecord5 : public CStepRecord
{
public:
    CStepRecord5() : CStepRecord(5) {}
    bool Serialize(CSerialParam& ar) override;
    int m_nParam = 0;
    QString m_strName;
    qint16 m_wParam[2] = {};
};

class CStepRecord6 : public CStepRecord
{
public:
    CStepRecord6() : CStepRecord(6) {}
    bool Serialize(CSerialParam& ar) override;
    double m_dParam = 0.0;
};

class CStepRecord7 : public CStepRecord
{
public:
    CStepRecord7() : CStepRecord(7) {}
    bool Serialize(CSerialParam& ar) override;
    int m_nParam[4] = {};
    double m_dParam[5] = {};
};

// A new record of the kind, null for kinds outside 0..7.
CStepRecord* CreateStepRecord(qint16 kind);
