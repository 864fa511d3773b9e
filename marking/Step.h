#pragma once

// A marking step (CStep, kind 0), the extended step (CStepEx, kind 1) and its sub-steps. Each
// owns its records, text elements and sub-steps. Serialize writes or reads, by the serialiser's
// loading flag: a value block of the step's fields (StepValues.h), then its lists, each a raw
// 32-bit count and per entry a raw 16-bit kind and the entry. Reading appends to the lists; an
// entry that fails to read is deleted, the ones before it stay, and the call fails with the
// serialiser's error (1 short, 3 no stream, 4 a kind without a class, 5 a negative count). A
// count larger than the bytes left could hold is error 1.
//
// CStepEx's block of 96 values:
//   1-26   its fields up to the font: m_dA[0..2], m_nB, the matrix (9), m_nC, m_dD, m_wE, m_nF[0..1],
//          m_dG[0..1], m_nH, m_dI[0..1], m_nJ, m_dK, m_nL
//   27-56  the barcode font (BarCodeFont.h)
//   57     m_nM
//   58-84  per hatch block: m_bEnable, m_nPen, m_nFlags, m_dEdgeOffset, m_dLineDist,
//          m_dStartOffset, m_dEndOffset, m_dAngle, m_dAutoRotateAngle
//   85-87  m_dLineReduction of the three blocks; 88-90 m_dLoopDist; 91-93 m_dBoardStep;
//   94-96  m_nLoopNum

#include "marking/StepRecord.h"
#include "platform/fennix/text/BarCodeFont.h"
#include "platform/fennix/text/TextElement.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/gometa/Box2d.h"
#include "platform/gometa/Matrix2d.h"

#include <memory>
#include <vector>

class CSerialParam;

using StepRecordList = std::vector<std::unique_ptr<CStepRecord>>;

class CStep
{
public:
    CStep() = default;
    virtual ~CStep() = default;
    virtual void Clear() { m_records.clear(); }
    virtual bool Serialize(CSerialParam& ar);
    virtual bool SerializeRecords(CSerialParam& ar);

    // Names of 100 characters or more keep their first 99.
    void SetName(const QString& name) { m_strName = name.left(CStepRecord::STEP_NAME_MAX); }
    const QString& GetName() const { return m_strName; }

    qint16 m_nKind = 0;
    int m_nA = 0;
    double m_dB = 0.0;
    qint16 m_wC[3] = {};
    int m_nD[2] = {};
    double m_dE[2] = {};
    Box2d m_box{0.0, 0.0, 0.0, 0.0};
    StepRecordList m_records;

protected:
    QString m_strName;
};

class CSubStep
{
public:
    virtual ~CSubStep() = default;
    virtual void Clear() { m_records.clear(); }
    virtual bool Serialize(CSerialParam& ar);

    qint16 m_wValue = 0;
    Box2d m_box{0.0, 0.0, 0.0, 0.0};
    StepRecordList m_records;
};

class CStepEx : public CStep
{
public:
    static constexpr int VALUE_COUNT = 96;
    using CHatchParam = CTolvexCfg::HatchBlock;

    CStepEx() { m_nKind = 1; }
    void Clear() override
    {
        CStep::Clear();
        m_elements.clear();
        m_subSteps.clear();
    }
    bool Serialize(CSerialParam& ar) override;
    virtual bool SerializeTextElements(CSerialParam& ar);
    virtual bool SerializeSubSteps(CSerialParam& ar);

    double m_dA[3] = {};
    int m_nB = 0;
    CMatrix2d m_matrix;
    int m_nC = 0;
    double m_dD = 0.0;
    qint16 m_wE = 0;
    int m_nF[2] = {};
    double m_dG[2] = {};
    int m_nH = 0;
    double m_dI[2] = {};
    int m_nJ = 0;
    double m_dK = 0.0;
    int m_nL = 0;
    CBarCodeFont m_font;
    int m_nM = 0;
    CHatchParam m_hatch[3];
    std::vector<std::unique_ptr<steprec::CTextElement>> m_elements;
    std::vector<std::unique_ptr<CSubStep>> m_subSteps;
};

// Kind 0: a new CStep, 1: a new CStepEx, else null.
CStep* CreateStep(qint16 kind);
