#pragma once

// The letter light: shows the index of the current letter and lights that letter with the
// guide laser again and again, until the operator moves to the previous or next letter (Prev,
// Next, the arrow keys; both wrap round) or ends the light (Cancel, Escape). Enter does nothing.
// The letters and their light come from the ring dialog through CLetterLightHost.
//
// A move to another letter restarts the light on it; a move that leaves the index where it was
// (a single letter) ends the light and closes the dialog, as Cancel does once the running light
// has returned (at once when none runs).

#include "platform/ui/Dialog.h"

class CZelDev;

class CLetterLightHost
{
public:
    virtual ~CLetterLightHost() = default;
    virtual CZelDev* GetLightDev() = 0;
    virtual int GetLetterCount() = 0;
    // Lights letter i (from 0) again and again; returns once the board's stop request is set
    // (100), or with the board's code when the light cannot go on.
    virtual int LightLetter(int i) = 0;
};

class CDlgLetterLight : public CDialog
{
    Q_OBJECT
public:
    enum : int { IDD = 1001, IDC_PREV = 1001, IDC_NEXT = 1002, IDC_INDEX = 1003, TIMER_LIGHT = 12 };

    explicit CDlgLetterLight(QWidget* parent = nullptr);

    CLetterLightHost* m_pHost = nullptr;
    int m_nCurLetter = 0;
    int m_bStop = 0;

    void OnPrev();
    void OnNext();
    // Lights the current letter until the operator cancels, then closes the dialog. The timer
    // runs it once, right after the dialog opens.
    void LightCurrentLetter();

protected:
    bool OnInitDialog() override;
    void OnTimer(int id) override;
    void OnOK() override;
    void OnCancel() override;
    bool PreTranslateMessage(int id, QKeyEvent* key) override;

private:
    void ShowIndex();
    void StopLight();

    bool m_bLighting = false;
};
