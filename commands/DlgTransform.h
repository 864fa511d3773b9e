#pragma once

// The transform panel (template 205): a modeless tool window with a row of five page buttons
// and one page at a time below them (Position, Rotate, Scale, Size, Shear). It is an entity
// window: every notification goes on to all five pages, shown or hidden, in that order.
// Enter and Escape do nothing; the close box hides it, keeping the page and everything typed.
// It opens at a size that shows the largest page whole, so changing the page never resizes it.

#include "commands/DlgTransPosition.h"
#include "commands/DlgTransRotate.h"
#include "commands/DlgTransScale.h"
#include "commands/DlgTransShear.h"
#include "commands/DlgTransSize.h"
#include "platform/fennix/model/EntityWnd.h"
#include "platform/ui/Dialog.h"

class CDlgTransform : public CDialog, public CEntityWnd
{
    Q_OBJECT

public:
    static constexpr int IDD = 205;
    enum {
        IDC_POSITION = 1128,   // the page buttons, one of them down
        IDC_ROTATE = 1261,
        IDC_SCALE = 1262,
        IDC_SIZE = 1263,
        IDC_SHEAR = 1264,
        IDC_FRAME = 1268,
    };
    enum Page { PAGE_POSITION = 0, PAGE_ROTATE = 1, PAGE_SCALE = 2, PAGE_SIZE = 3, PAGE_SHEAR = 4 };

    explicit CDlgTransform(QWidget* parent = nullptr);
    // Leaves the entity windows, should its owner window delete it first.
    ~CDlgTransform() override;

    void OnEntityMessage(int msg, quintptr wParam, quintptr lParam) override;

    int m_nPage = PAGE_POSITION;
    CDlgTransPosition m_pagePosition;
    CDlgTransRotate m_pageRotate;
    CDlgTransScale m_pageScale;
    CDlgTransSize m_pageSize;
    CDlgTransShear m_pageShear;

    CTransPage* GetPage(int page);

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnDestroy() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnPageButton(int page);

    QWidget* m_pFrame;
};
