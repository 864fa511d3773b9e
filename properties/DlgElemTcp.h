#pragma once

// Editor of a network element: the host's IPv4 address (empty stores 0.0.0.0), its port (1 to
// 65535), the command and the Unicode switch; the allowed characters are kept as they are.

#include "properties/DlgElemBase.h"

class CDlgElemTcp : public CDlgElemBase
{
    Q_OBJECT
public:
    enum { IDD = 15016, IDC_LADDRESS = 3133, IDC_ADDRESS = 3134, IDC_LPORT = 3143, IDC_PORT = 1053, IDC_LCOMMAND = 3144,
           IDC_COMMAND = 1074, IDC_UNICODE = 1130, IDC_LALLOWED = 3139, IDC_ALLOWED = 1088 };
    explicit CDlgElemTcp(QWidget* parent = nullptr);
    CTextElement& GetElement() override { return m_elem; }
    bool SaveToElement() override;

    CTextElementTcp m_elem;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    int m_nPort = 0;
    QString m_strCmd, m_strAllowed;
    int m_bUnicode = 0;
};
