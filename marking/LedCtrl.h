#pragma once

// One LED of the IO monitor: off (grey), green or red, optionally blinking every 500 ms.

#include <QBasicTimer>
#include <QLabel>

class CLedCtrl : public QLabel
{
    Q_OBJECT
public:
    enum { STATE_NONE = -1, STATE_OFF = 0, STATE_GREEN = 1, STATE_RED = 2, BLINK_MS = 500 };

    explicit CLedCtrl(QWidget* parent = nullptr);

    void SetOff() { SetState(STATE_OFF); }
    void SetGreen() { SetState(STATE_GREEN); }
    void SetRed() { SetState(STATE_RED); }
    int GetState() const { return m_nState; }
    // colour 1 green, 2 red.
    void SetBlink(int on, int colour);
    bool IsBlinking() const { return m_bBlinking; }
    // Pictures loaded so far (a state set again loads none).
    int GetLoadCount() const { return m_nLoads; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void SetState(int state);

    int m_nState = STATE_NONE;
    bool m_bBlinking = false;
    int m_nBlinkColour = -1;
    int m_nLoads = 0;
    QBasicTimer m_blink;
};
