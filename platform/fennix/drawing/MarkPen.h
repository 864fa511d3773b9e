#pragma once

// One pen of the document: its colour, whether its entities are marked, the name of the
// parameter set it follows, whether it uses the library set "Default", and its own block of
// laser parameters.

#include "platform/fennix/drawing/MarkParam.h"

#include <QString>

class CRecordWriter;
class CRecordReader;

class CMarkPen
{
public:
    // Tag of the record that Write makes.
    static constexpr quint32 RECORD_TAG = 0x4E455031;   // "PEN1"

    CMarkPen() = default;
    // A default pen of that index: its default colour, marked, following "Default",
    // using the library default, with the built-in parameter block in the configuration's unit.
    explicit CMarkPen(int index);

    bool operator==(const CMarkPen&) const = default;

    // Colour as 0xAARRGGBB.
    unsigned int GetColor() const { return m_nColor; }
    void SetColor(unsigned int color) { m_nColor = color; }
    int IsMark() const { return m_nMark; }
    void SetMark(int mark) { m_nMark = mark ? 1 : 0; }
    // The name of the parameter-library set the pen follows (cut to MarkParam::NAME_LEN_MAX).
    const QString& GetName() const { return m_strName; }
    void SetName(const QString& name) { m_strName = MarkParam::CutName(name); }
    // Non-zero: the pen shows and takes the library set "Default" instead of its own block.
    // Loading a named set into the pen as its default clears it.
    int IsUseDefault() const { return m_nUseDefault; }
    void SetUseDefault(int use) { m_nUseDefault = use ? 1 : 0; }
    // The flag beside the use-default flag: when set, the pen's block is not sent to the board
    // by fly marking and is left alone by the pen factors.
    int GetSecondFlag() const { return m_nSecondFlag; }
    void SetSecondFlag(int flag) { m_nSecondFlag = flag ? 1 : 0; }

    MarkParam& GetParam() { return m_param; }
    const MarkParam& GetParam() const { return m_param; }
    // Copies the whole block (its name cut to MarkParam::NAME_LEN_MAX).
    void SetParam(const MarkParam& param);

    // After a change of the document unit (0 millimetre, other inch): converts the lengths and
    // speeds of the block from the other unit.
    void ChangeUnitTo(int unit) { m_param.ChangeUnitTo(unit); }

    // Writes one record (RECORD_TAG). 0 on failure.
    int Write(CRecordWriter& w) const;
    // Reads the body of such a record; missing fields take the defaults of a pen of index
    // `index`. 0 for damaged data, leaving the pen unchanged.
    int Read(CRecordReader& body, int index = 0);

private:
    QString m_strName = QStringLiteral("Default");
    unsigned int m_nColor = 0xff000000;
    int m_nMark = 1;
    int m_nUseDefault = 1;
    int m_nSecondFlag = 0;
    MarkParam m_param;
};
