#pragma once

// The ring dialog's side of the ring operations: CRingUi over a CDialog and the wait for the
// marking lock. The dialog keeps one CRingDlgUi beside its CRingMark and sets the hooks to its own
// board set-up, ring file and letter light dialog.

#include "plugins/halotype/RingUi.h"

#include <functional>

class CDialog;
class CRingMark;

class CRingDlgUi : public CRingUi
{
public:
    explicit CRingDlgUi(CDialog* dlg) : m_pDlg(dlg) {}

    CDialog* m_pDlg;
    CRingMark* m_pRing = nullptr;
    // Without them: InitZel and the roles again; nothing; the first letter lit until the board
    // stops.
    std::function<void()> m_applyBoardSetup;
    std::function<void()> m_saveRingParam;
    std::function<void()> m_runLetterLight;

    void SetText(int id, const QString& text) override;
    int GetCheck(int id) override;
    int GetCurSel(int id) override;
    int GetCount(int id) override;
    void SetCurSel(int id, int index) override;
    int Box(const QString& text, const QString& caption, unsigned type) override;
    int InputNumber(double& value, const QString& text, const QString& caption, const QString& label,
                    const QString& note) override;
    void ApplyBoardSetup() override;
    void SaveBoardCfg() override;
    void SaveRingParam() override;
    void UpdateData(bool save) override;
    void Sleep(int ms) override;
    bool PumpMessages() override;
    bool WaitMarkMutex(CMarkMutex* mutex) override;
    void RunLetterLightDialog() override;

private:
    bool m_bKeyPending = false;
};
