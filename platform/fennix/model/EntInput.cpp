#include "platform/fennix/model/EntInput.h"

#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"

REGISTER_ENTITY_KIND(CEntInput, ENT_INPUT)

int CEntInput::WriteOwn(CRecordWriter& w) const
{
    w.WriteU16(m_nMustOn);
    w.WriteU16(m_nMustOff);
    w.WriteI32(m_bMessage);
    w.WriteString(m_strPrompt);
    return 1;
}

int CEntInput::ReadOwn(CRecordReader& r)
{
    quint16 on, off;
    qint32 msg;
    QString prompt;
    if (!r.ReadU16(on) || !r.ReadU16(off) || !r.ReadI32(msg) || !r.ReadString(prompt))
        return 0;
    m_nMustOn = on;
    m_nMustOff = off;
    m_bMessage = msg ? 1 : 0;
    m_strPrompt = prompt;
    return 1;
}
