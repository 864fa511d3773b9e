#pragma once

// One level of a step record: a 32-bit count of values, then the values. Reading stores value i
// into field i where the level has one and drops values beyond its fields; fields without a value
// keep what they held. Texts are cut to their length; a raw field must hold exactly count x item
// bytes of the count field given with it.

#include <QByteArray>
#include <QString>

#include <initializer_list>

class CSerialParam;

struct StepField
{
    enum Kind { WORD, INT, DOUBLE, TEXT, RAW };
    Kind kind;
    void* p;
    int size = 0;           // TEXT: most characters; RAW: bytes per item
    int* count = nullptr;   // RAW: the number of items

    static StepField W(qint16* v) { return {WORD, v}; }
    static StepField I(int* v) { return {INT, v}; }
    static StepField F(double* v) { return {DOUBLE, v}; }
    static StepField S(QString* v, int most) { return {TEXT, v, most}; }
    static StepField Raw(QByteArray* v, int item, int* count) { return {RAW, v, item, count}; }
};

bool SerializeStepValues(CSerialParam& ar, const StepField* fields, int n);
inline bool SerializeStepValues(CSerialParam& ar, std::initializer_list<StepField> fields)
{
    return SerializeStepValues(ar, fields.begin(), int(fields.size()));
}
