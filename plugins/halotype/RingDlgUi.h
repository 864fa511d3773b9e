#pragma once

// The ring dialog's side of the ring operations: CRingUi over a CDialog, the ring controls the
// dialog does not have yet, and the wait for the marking lock. The dialog keeps one CRingDlgUi
// beside its CRingMark and may replace the hooks with its own board set-up, ring file and
// letter light dialog.

#include "plugins/halotype/RingUi.h"

#include <functional>

class CDialog;
class CRingMark;
class QBoxLayout;

class CRingDlgUi : public CRingUi
{
public:
    explicit CRingDlgUi(CDialog* dlg) : m_pDlg(dlg) {}

    CDialog* m_pDlg;
    CRingMark* m_pRing = nullptr;
    // Replace the defaults: InitZel and the roles again; nothing; the first letter lit until the
    // board stops.
    std::function<void()> m_applyBoardSetup;
    std::function<void()> m_saveRingParam;
    std::function<void()> m_runLetterLight;

    void SetText(int id, const QString& text) override;
    int GetCheck(int id) override;
    int GetCurSel(int id) override;
    int GetCount(int id) override;
    void SetCurSel(int id, int index) override;
    int Box(const QString& text, const QString& caption, unsigned type) override;
    int Input(QString& value, const QString& caption, const QString& label, const QString& note) override;
    void ApplyBoardSetup() override;
    void SaveBoardCfg() override;
    void SaveRingParam() override;
    void UpdateData(bool save) override;
    void Sleep(int ms) override;
    bool PumpMessages() override;
    bool WaitMarkMutex(CMarkMutex* mutex) override;
    void RunLetterLightDialog() override;

    // Adds the ring controls the dialog lacks (by id) to layout and connects those it added to
    // the ring operations; fills the step combo box and shows the positions.
    void AddRingControls(QBoxLayout* layout);
    // At the dialog's start: custom.ini, the board set-up, the first letter list, the fields,
    // the positions and the scan button.
    void OnInitRing();

private:
    bool m_bKeyPending = false;
};
