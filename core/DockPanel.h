#pragma once

// A panel that lives in a docking bar: a modeless dialog made with no parent, created as the
// bar's one child so that it fills the bar, told of every entity change (the bar passes each
// entity notification on unchanged) and re-captioned from the language lookup by SetTexts.
//
// A docked panel never ends: Enter and Escape in it are commands like any other, and OnOK and
// OnCancel do nothing unless a panel gives them a meaning (an Apply).

#include "platform/fennix/model/EntityWnd.h"
#include "platform/ui/Dialog.h"

class CSizingControlBar;

class CDockPanel : public CDialog, public CEntityWnd
{
    Q_OBJECT

public:
    explicit CDockPanel(int idd);
    ~CDockPanel() override;

    // Creates the panel as the bar's content and shows it; false when it already exists.
    bool CreateInBar(CSizingControlBar* bar);

    // Captions and unit labels from the language lookup, for the configuration's current unit.
    virtual void SetTexts() = 0;

    // The size that shows the panel whole, parts that scroll inside it included.
    virtual QSize WholeSize() const { return sizeHint(); }

protected:
    void OnOK() override {}
    void OnCancel() override {}
};
