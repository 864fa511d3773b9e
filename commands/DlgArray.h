#pragma once

// The array dialog (template 2072): the array type, the serial-number switch and the grid and
// circle pages in one frame, one page shown at a time. OK saves both pages, shown or not;
// Cancel saves nothing.

#include "commands/CmdArray.h"
#include "commands/DlgArrayCircle.h"
#include "commands/DlgArrayRect.h"
#include "platform/ui/Dialog.h"

class CDlgArray : public CDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 2072;
    enum {
        IDC_TYPEGROUP = 1001,
        IDC_RECT = 1265,
        IDC_CIRCLE = 1267,
        IDC_FRAME = 1031,
        IDC_NOSERIAL = 3283,
    };

    explicit CDlgArray(const ArraySettings& s, QWidget* parent = nullptr);

    // The values the dialog started with, and after IDOK those it ended with.
    const ArraySettings& GetSettings() const { return m_settings; }
    CDlgArrayRect& RectPage() { return m_pageRect; }
    CDlgArrayCircle& CirclePage() { return m_pageCircle; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;

private:
    void ShowPage();

    ArraySettings m_settings;
    QWidget* m_pFrame;
    CDlgArrayRect m_pageRect;
    CDlgArrayCircle m_pageCircle;
};
