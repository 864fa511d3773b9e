#pragma once

// A warning that a change touches the Z values of all objects, with a check against showing it
// again. OK stores the check as [RINGPARAM] DONNTSHOWAGAIN (0 or 1) in "ring.par" of the plug-in
// folder, keeping every other line of that file (the ring plug-in's); Cancel stores nothing. The
// check always starts cleared.

#include "platform/ui/Dialog.h"

class CDlgZWarning : public CDialog
{
    Q_OBJECT
public:
    enum { IDD = 395, IDC_TEXT = 1000, IDC_DONTSHOW = 1130 };

    explicit CDlgZWarning(QWidget* parent = nullptr);

    static QString GetRingParPath();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
