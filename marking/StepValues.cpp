#include "marking/StepValues.h"

#include "platform/fennix/records/SerialParam.h"

namespace {

bool WriteField(CSerialParam& ar, const StepField& f)
{
    switch (f.kind) {
    case StepField::WORD:
        return ar.WriteValueW(*static_cast<qint16*>(f.p));
    case StepField::INT:
        return ar.WriteValueI(*static_cast<int*>(f.p));
    case StepField::DOUBLE:
        return ar.WriteValueF(*static_cast<double*>(f.p));
    case StepField::TEXT:
        return ar.WriteValueStr(static_cast<QString*>(f.p)->left(f.size));
    case StepField::RAW: {
        const auto* b = static_cast<QByteArray*>(f.p);
        return ar.WriteValue(b->constData(), qint32(b->size()));
    }
    }
    return false;
}

bool StoreField(CSerialParam& ar, const StepField& f)
{
    switch (f.kind) {
    case StepField::WORD:
        *static_cast<qint16*>(f.p) = ar.GetValueW();
        return true;
    case StepField::INT:
        *static_cast<int*>(f.p) = ar.GetValueI();
        return true;
    case StepField::DOUBLE:
        *static_cast<double*>(f.p) = ar.GetValueF();
        return true;
    case StepField::TEXT:
        *static_cast<QString*>(f.p) = ar.GetValueStr().left(f.size);
        return true;
    case StepField::RAW: {
        const QByteArray& raw = ar.GetRaw();
        const int n = *f.count;
        if (n < 0 || qint64(n) * f.size != raw.size()) {
            ar.SetError(SERIAL_SHORT);
            return false;
        }
        *static_cast<QByteArray*>(f.p) = raw;
        return true;
    }
    }
    return false;
}

} // namespace

bool SerializeStepValues(CSerialParam& ar, const StepField* fields, int n)
{
    if (!ar.GetStream()) {
        ar.SetError(SERIAL_NOSTREAM);
        return false;
    }
    if (!ar.IsLoading()) {
        if (!ar.WriteRawI(n))
            return false;
        for (int i = 0; i < n; ++i)
            if (!WriteField(ar, fields[i]))
                return false;
        return true;
    }
    qint32 count = 0;
    if (!ar.ReadRawI(&count))
        return false;
    if (count < 0) {
        ar.SetError(SERIAL_NEGATIVE);
        return false;
    }
    for (qint32 i = 0; i < count; ++i) {
        if (!ar.ReadParam())
            return false;
        if (i < n && !StoreField(ar, fields[i]))
            return false;
    }
    return true;
}
