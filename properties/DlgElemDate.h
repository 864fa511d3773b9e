#pragma once

// Editor of a date element: which part of the date it prints (each choice captioned with its
// present value), the names that stand for the part's values (a double click edits one; the
// element takes it at once), the year's user-define switch, the Persian calendar and an offset
// by days, months or years. An element of an older document that prints a whole date format
// shows no part chosen and keeps its format until a part is chosen.

#include "properties/DlgElemBase.h"

class CDlgElemDate : public CDlgElemBase
{
    Q_OBJECT
public:
    enum {
        IDD = 15013, IDC_YEAR4 = 1128, IDC_YEAR2 = 1261, IDC_MONTH = 1262, IDC_DAY = 1263, IDC_DAYOFYEAR = 1264,
        IDC_DAYOFWEEK = 3117, IDC_WEEK = 3116, IDC_USERDEF = 3202, IDC_NAMES = 3118, IDC_LOFFSET = 3095,
        IDC_OFFSETKIND = 3096, IDC_OFFSET = 3097, IDC_CALENDAR = 3386,
    };
    // The part radios in part order (DATEPART_YEAR4 to DATEPART_WEEK).
    static constexpr int PART_IDS[] = {IDC_YEAR4, IDC_YEAR2, IDC_MONTH, IDC_DAY, IDC_DAYOFYEAR, IDC_DAYOFWEEK, IDC_WEEK};
    explicit CDlgElemDate(QWidget* parent = nullptr);
    CTextElement& GetElement() override { return m_elem; }
    bool SaveToElement() override;
    // The prompt of name i for a part ("2001=", "Month 1=", ...); empty for parts without names.
    static QString NamePrompt(int part, int i);

    CTextElementDate m_elem;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void UpdatePartCaptions();
    void UpdateNameList();
    void OnEditName();

    int m_nDatePart = -1;
    int m_nOffsetKind = 0, m_nDateOffset = 0;
    int m_bUserDefine = 0, m_bCalendar = 0;
};
