#include "marking/Step.h"

#include "marking/StepValues.h"
#include "platform/fennix/records/SerialParam.h"

namespace {

// A list count the bytes left cannot hold (each entry takes at least minBytes) is a short read.
bool ReadCount(CSerialParam& ar, int minBytes, qint32* n)
{
    if (!ar.ReadRawI(n))
        return false;
    if (*n < 0) {
        ar.SetError(SERIAL_NEGATIVE);
        return false;
    }
    if (qint64(*n) * minBytes > ar.BytesLeft()) {
        ar.SetError(SERIAL_SHORT);
        return false;
    }
    return true;
}

bool NoStream(CSerialParam& ar)
{
    if (ar.GetStream())
        return false;
    ar.SetError(SERIAL_NOSTREAM);
    return true;
}

bool SerializeRecordList(CSerialParam& ar, StepRecordList& records)
{
    if (NoStream(ar))
        return false;
    if (!ar.IsLoading()) {
        if (!ar.WriteRawI(qint32(records.size())))
            return false;
        for (auto& r : records)
            if (!ar.WriteRawW(r->GetKind()) || !r->Serialize(ar))
                return false;
        return true;
    }
    qint32 n = 0;
    // A record is at least its kind and two value counts.
    if (!ReadCount(ar, 10, &n))
        return false;
    for (qint32 i = 0; i < n; ++i) {
        qint16 kind = 0;
        if (!ar.ReadRawW(&kind))
            return false;
        std::unique_ptr<CStepRecord> r(CreateStepRecord(kind));
        if (!r) {
            ar.SetError(SERIAL_NOCLASS);
            return false;
        }
        if (!r->Serialize(ar))
            return false;
        records.push_back(std::move(r));
    }
    return true;
}

StepField BoxField(Box2d& b, int i)
{
    double* v[] = {&b.x1, &b.y1, &b.x2, &b.y2};
    return StepField::F(v[i]);
}

} // namespace

bool CStep::SerializeRecords(CSerialParam& ar)
{
    return SerializeRecordList(ar, m_records);
}

bool CStep::Serialize(CSerialParam& ar)
{
    QString name = m_strName;
    const StepField fields[] = {
        StepField::W(&m_nKind), StepField::S(&name, 1 << 30), StepField::I(&m_nA), StepField::F(&m_dB),
        StepField::W(&m_wC[0]), StepField::W(&m_wC[1]), StepField::W(&m_wC[2]), StepField::I(&m_nD[0]),
        StepField::I(&m_nD[1]), StepField::F(&m_dE[0]), StepField::F(&m_dE[1]), BoxField(m_box, 0),
        BoxField(m_box, 1), BoxField(m_box, 2), BoxField(m_box, 3),
    };
    const qint16 kind = m_nKind;
    const bool ok = SerializeStepValues(ar, fields, 15);
    m_nKind = kind;   // the class fixes it
    if (ar.IsLoading())
        SetName(name);
    return ok && SerializeRecords(ar);
}

bool CSubStep::Serialize(CSerialParam& ar)
{
    return SerializeStepValues(ar, {StepField::W(&m_wValue), BoxField(m_box, 0), BoxField(m_box, 1),
                                    BoxField(m_box, 2), BoxField(m_box, 3)})
        && SerializeRecordList(ar, m_records);
}

bool CStepEx::Serialize(CSerialParam& ar)
{
    if (!CStep::Serialize(ar))
        return false;
    std::vector<StepField> f;
    f.reserve(VALUE_COUNT);
    for (double& d : m_dA)
        f.push_back(StepField::F(&d));
    f.push_back(StepField::I(&m_nB));
    for (auto& row : m_matrix.m)
        for (double& d : row)
            f.push_back(StepField::F(&d));
    f.push_back(StepField::I(&m_nC));
    f.push_back(StepField::F(&m_dD));
    f.push_back(StepField::W(&m_wE));
    f.push_back(StepField::I(&m_nF[0]));
    f.push_back(StepField::I(&m_nF[1]));
    f.push_back(StepField::F(&m_dG[0]));
    f.push_back(StepField::F(&m_dG[1]));
    f.push_back(StepField::I(&m_nH));
    f.push_back(StepField::F(&m_dI[0]));
    f.push_back(StepField::F(&m_dI[1]));
    f.push_back(StepField::I(&m_nJ));
    f.push_back(StepField::F(&m_dK));
    f.push_back(StepField::I(&m_nL));
    // The font's texts go through its setters, which cut them to their fields.
    QString fontName = m_font.GetFontName();
    QString format = m_font.GetFormat();
    f.push_back(StepField::S(&fontName, CBarCodeFont::FONTNAME_MAX));
    f.push_back(StepField::W(&m_font.m_nType));
    for (double& d : m_font.m_dParam)
        f.push_back(StepField::F(&d));
    for (int& n : m_font.m_nParam)
        f.push_back(StepField::I(&n));
    for (double& d : m_font.m_dExtra)
        f.push_back(StepField::F(&d));
    f.push_back(StepField::S(&format, CBarCodeFont::FORMAT_MAX));
    f.push_back(StepField::F(&m_font.m_dHeight));
    f.push_back(StepField::I(&m_font.m_nFlags));
    f.push_back(StepField::F(&m_font.m_dWidth));
    f.push_back(StepField::I(&m_nM));
    for (CHatchParam& h : m_hatch) {
        for (int* n : {&h.m_bEnable, &h.m_nPen, &h.m_nFlags})
            f.push_back(StepField::I(n));
        for (double* d : {&h.m_dEdgeOffset, &h.m_dLineDist, &h.m_dStartOffset, &h.m_dEndOffset, &h.m_dAngle,
                          &h.m_dAutoRotateAngle})
            f.push_back(StepField::F(d));
    }
    for (CHatchParam& h : m_hatch)
        f.push_back(StepField::F(&h.m_dLineReduction));
    for (CHatchParam& h : m_hatch)
        f.push_back(StepField::F(&h.m_dLoopDist));
    for (CHatchParam& h : m_hatch)
        f.push_back(StepField::F(&h.m_dBoardStep));
    for (CHatchParam& h : m_hatch)
        f.push_back(StepField::I(&h.m_nLoopNum));
    Q_ASSERT(f.size() == VALUE_COUNT);
    const bool ok = SerializeStepValues(ar, f.data(), int(f.size()));
    if (ar.IsLoading()) {
        m_font.SetFontName(fontName);
        m_font.SetFormat(format);
    }
    return ok && SerializeTextElements(ar) && SerializeSubSteps(ar);
}

bool CStepEx::SerializeTextElements(CSerialParam& ar)
{
    if (NoStream(ar))
        return false;
    if (!ar.IsLoading()) {
        if (!ar.WriteRawI(qint32(m_elements.size())))
            return false;
        for (auto& e : m_elements)
            if (!ar.WriteRawW(e->GetType()) || !e->Serialize(ar))
                return false;
        return true;
    }
    qint32 n = 0;
    if (!ReadCount(ar, 2, &n))
        return false;
    for (qint32 i = 0; i < n; ++i) {
        qint16 kind = 0;
        if (!ar.ReadRawW(&kind))
            return false;
        std::unique_ptr<steprec::CTextElement> e(steprec::DynamicCreateTextElement(kind));
        if (!e) {
            ar.SetError(SERIAL_NOCLASS);
            return false;
        }
        if (!e->Serialize(ar)) {
            ar.SetError(SERIAL_SHORT);
            return false;
        }
        m_elements.push_back(std::move(e));
    }
    return true;
}

bool CStepEx::SerializeSubSteps(CSerialParam& ar)
{
    if (NoStream(ar))
        return false;
    if (!ar.IsLoading()) {
        if (!ar.WriteRawI(qint32(m_subSteps.size())))
            return false;
        for (auto& s : m_subSteps)
            if (!s->Serialize(ar))
                return false;
        return true;
    }
    qint32 n = 0;
    // A sub-step is at least its value count and its record count.
    if (!ReadCount(ar, 8, &n))
        return false;
    for (qint32 i = 0; i < n; ++i) {
        auto s = std::make_unique<CSubStep>();
        if (!s->Serialize(ar))
            return false;
        m_subSteps.push_back(std::move(s));
    }
    return true;
}

CStep* CreateStep(qint16 kind)
{
    switch (kind) {
    case 0: return new CStep;
    case 1: return new CStepEx;
    default: return nullptr;
    }
}
