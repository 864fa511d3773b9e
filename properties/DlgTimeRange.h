#pragma once

// One time section: start and end time of day and its text. OK refuses an end before the start;
// equal ends are a section of one second.

#include "platform/ui/Dialog.h"

#include <QTime>

class CDlgTimeRange : public CDialog
{
    Q_OBJECT
public:
    enum { IDD = 399, IDC_START = 3239, IDC_END = 3240, IDC_TEXT = 1053 };
    explicit CDlgTimeRange(QWidget* parent = nullptr);

    QTime m_timeStart = QTime(0, 0);
    QTime m_timeEnd = QTime(0, 0);
    QString m_strText;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
