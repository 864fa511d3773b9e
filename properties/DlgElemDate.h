#pragma once

// Editor of a date element: a format of the "Date" folder (the built-in default first; the
// element keeps its own format while no entry is chosen) and an offset by days, months or years.

#include "properties/DlgElemBase.h"
#include "platform/fennix/DateCode.h"

#include <vector>

class CDlgElemDate : public CDlgElemBase
{
    Q_OBJECT
public:
    enum { IDD = 15013, IDC_LIST = 1243, IDC_LOFFSET = 3095, IDC_OFFSETKIND = 3096, IDC_OFFSET = 3097, IDC_PREVIEW = 3098 };
    explicit CDlgElemDate(QWidget* parent = nullptr);
    CTextElement& GetElement() override { return m_elem; }
    bool SaveToElement() override;
    // Selects the last format whose name is the element's; none when no format has it.
    void GetSelDateCode();

    CTextElementDate m_elem;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void ShowPreview();
    std::vector<CDateCode> m_codes;
    int m_nOffsetKind = 0, m_nOffset = 0;
};
