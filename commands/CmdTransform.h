#pragma once

// TRANSFORM: shows the transform panel, making it on the first run, and ends at once; the panel
// stays open while the operator works on. The panel is a tool window of the active view,
// registered as an entity window from its making; the command owns it and, when destroyed,
// takes it off the entity windows before destroying it.

#include "platform/fennix/command/Command.h"

#include <QPointer>

class CDlgTransform;

class CCmdTransform : public CCommand
{
public:
    CCmdTransform();
    ~CCmdTransform() override;

    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;

    // Null until the first run (or when it could not be made).
    CDlgTransform* GetPanel() const { return m_pPanel; }

private:
    // Guarded: the view, the panel's owner window, may go first when the program shuts down.
    QPointer<CDlgTransform> m_pPanel;
};
