#pragma once

// Editor of a keyboard element: the prompt, a fixed character count (taken as the C library's
// atoi takes it) and the pen-parameter text (stored in upper case).

#include "properties/DlgElemBase.h"

class CDlgElemKeyboard : public CDlgElemBase
{
    Q_OBJECT
public:
    enum { IDD = 15019, IDC_LPROMPT = 1239, IDC_PROMPT = 1055, IDC_FIXEDCOUNT = 3197, IDC_COUNT = 3198,
           IDC_PENPARAM = 3269, IDC_PENTEXT = 3270, IDC_LALLOWED = 3139, IDC_ALLOWED = 1088 };
    explicit CDlgElemKeyboard(QWidget* parent = nullptr);
    CTextElement& GetElement() override { return m_elem; }
    bool SaveToElement() override;

    CTextElementKeyboard m_elem;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    QString m_strPrompt, m_strAllowed, m_strCount, m_strPen;
    int m_bFixed = 0, m_bPen = 0;
};
