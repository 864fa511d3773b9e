#pragma once

#include "platform/ui/Dialog.h"

// "New Library": the library name and the file name (without folder, prefix or extension). The
// file name follows the library name until the operator edits it. OK is refused for an empty
// library or file name, an existing file, or a library folder that cannot be made.
class CDlgNewImgLib : public CDialog
{
    Q_OBJECT

public:
    enum { IDD = 257 };
    explicit CDlgNewImgLib(QWidget* parent = nullptr);

    QString m_strLibName;
    QString m_strEngName;
    QString m_strFileName;
    int m_nSysFlag = 0;
    int m_bNameToFile = 1;

    // "User_" + file name + ".glb" ("" + file name + ".glb" for a system library).
    QString GetLibFileName() const;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnChangeLibName();
};
