#pragma once

// A marking step that waits for an input condition of the board's ports: every input whose
// bit is set in the must-be-on word must be high, every one in the must-be-off word low; the
// others do not matter. With the message flag set the operator is shown the prompt while the
// run waits. It marks nothing and has no geometry.

#include "platform/fennix/model/Entity.h"

class CEntInput : public CEntity
{
public:
    CEntInput() = default;

    ENTITY_COPY_IMPL(CEntInput)
    int GetType() const override { return ENT_INPUT; }

    QString GetPrompt() const { return m_strPrompt; }
    void SetPrompt(const QString& prompt) { m_strPrompt = prompt; }

    int WriteOwn(CRecordWriter& w) const override;
    int ReadOwn(CRecordReader& r) override;

public:
    unsigned short m_nMustOn = 0;    // bit k: input k must be high
    unsigned short m_nMustOff = 0;   // bit k: input k must be low
    int m_bMessage = 0;              // show the prompt while waiting

private:
    QString m_strPrompt;
};
