#pragma once

// Editor of a date element: the date part (radio captions show each part's present value), the
// offset by days, months or years, the Persian calendar switch and the user-defined names of
// the chosen part. A name edited by a double click goes into the element at once; the rest only
// on SaveToElement.

#include "properties/DlgElemBase.h"

class CDlgElemDate : public CDlgElemBase
{
    Q_OBJECT
public:
    enum {
        IDD = 15013, IDC_YEAR4 = 1128, IDC_YEAR2 = 1261, IDC_MONTH = 1262, IDC_DAYOFMONTH = 1263, IDC_DAYOFYEAR = 1264,
        IDC_DAYOFWEEK = 3117, IDC_WEEKOFYEAR = 3116, IDC_USERDEFINE = 3202, IDC_NAMES = 3118, IDC_LOFFSET = 3095,
        IDC_OFFSETKIND = 3096, IDC_OFFSET = 3097, IDC_CALENDAR = 3386,
    };
    static constexpr int PART_RADIOS[7] = {1128, 1261, 1262, 1263, 1264, 3117, 3116};

    explicit CDlgElemDate(QWidget* parent = nullptr);
    CTextElement& GetElement() override { return m_elem; }
    bool SaveToElement() override;
    // The radio captions: each part's label, "-" and its present value.
    void UpdatePartCaptions();
    // The names of the chosen part in the list (hidden for parts without names).
    void UpdateNameList();
    // Edits the selected name with the input dialog; nothing without a selection.
    void OnEditName();
    // The list line's start for name i of the chosen part ("2001=", "Month 1=", ...).
    QString NamePrompt(int i) const;

    CTextElementDate m_elem;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    int m_nDatePart = -1;
    int m_nDateOffset = 0;
    int m_bUserDefine = 0;
    int m_bCalendar = 0;
};
