#pragma once

// Editor of a time element: hour (24 or 12), minute, second or time section; the 24 sections
// show while "Time section" is chosen, and a double click edits one (into the element at once).

#include "properties/DlgElemBase.h"

class CDlgElemTime : public CDlgElemBase
{
    Q_OBJECT
public:
    enum { IDD = 15014, IDC_HOUR24 = 1128, IDC_HOUR12 = 1261, IDC_MINUTE = 1262, IDC_SECOND = 1263, IDC_SECTION = 1264,
           IDC_SECTIONS = 3118 };
    explicit CDlgElemTime(QWidget* parent = nullptr);
    CTextElement& GetElement() override { return m_elem; }
    bool SaveToElement() override;
    // Edits the selected section with the time range dialog; nothing without a selection.
    void EditTimeSection();
    // start-->end=text of a section.
    QString SectionLine(int section) const;

    CTextElementTime m_elem;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    int m_nKind = 0;
};
