#pragma once

// The choice of the video input a video camera opens: the inputs by their descriptions, the
// first chosen at the start. OK takes the chosen one; Cancel leaves the first.

#include "platform/ui/Dialog.h"

#include <QStringList>

class CDlgVideoSource : public CDialog
{
    Q_OBJECT

public:
    enum { IDD = 404, IDC_INPUTS = 1001 };

    CDlgVideoSource(const QStringList& inputs, QWidget* parent = nullptr);

    // The input the operator chose: an index into the list given.
    int m_nInput = 0;

    // Asks for one of inputs; 0 when there is no choice to make or the operator cancels.
    static int ChooseInput(const QStringList& inputs, QWidget* parent);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QStringList m_inputs;
};
