#pragma once

// The document's 256 pens. Entities refer to a pen by its index 0..255.

#include "platform/fennix/drawing/MarkPen.h"

#include <array>

class CRecordWriter;
class CRecordReader;

class CPenBox
{
public:
    static constexpr int PEN_COUNT = 256;
    // Tag of the record that Write makes.
    static constexpr quint32 RECORD_TAG = 0x584F4250;   // "PBOX"

    // Every pen at its defaults.
    CPenBox();

    bool operator==(const CPenBox&) const = default;

    // Every pen back to its defaults.
    void CreateDefaultPens();

    // The default colour of pen `index` (0xAARRGGBB); pen 0's for an index out of range.
    static unsigned int GetDefaultColor(int index);

    // Pen `index`, or null when out of range.
    CMarkPen* GetPen(int index);
    const CMarkPen* GetPen(int index) const;

    // Per-pen shortcuts; out of range the getters give black / 0 / an empty name and the
    // setters return 0 and change nothing.
    unsigned int GetColor(int index) const;
    int SetColor(int index, unsigned int color);
    int IsMark(int index) const;
    int SetMark(int index, int mark);
    QString GetName(int index) const;
    int SetName(int index, const QString& name);

    // Writes one record (RECORD_TAG) holding the 256 pens. 0 on failure.
    int Write(CRecordWriter& w) const;
    // Reads the body of such a record (what Write put inside it): the 256 pens in order;
    // records of unknown tags are skipped. 1 on success; 0 for damaged data (also fewer or
    // more than 256 pens), leaving the box unchanged.
    int Read(CRecordReader& r);

private:
    std::array<CMarkPen, PEN_COUNT> m_pens;
};
