#pragma once

// A window of id-addressed controls that lives inside another one: bars, navigation panels and
// pages that are not dialogs. Built like a CDialog; Create places it in its parent and runs
// OnInitDialog. Enter and Escape mean nothing to it.

#include "platform/ui/CtrlHost.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"

#include <QWidget>

class CDialogBar : public QWidget, public CCtrlHost
{
    Q_OBJECT

public:
    explicit CDialogBar(int idd = 0, QWidget* parent = nullptr);
    ~CDialogBar() override;

    // False when it already exists.
    bool Create(QWidget* parent);
};
