#pragma once

// The mark bar's keys, for the whole application: F1 Light, F2 Mark, F3 Param; Alt+C and Alt+S
// toggle the continuous and selected-only switches; Ctrl+Up and Ctrl+Down jog on a bar that
// takes axis keys. While the bar is the mark window and idle,
// these keys are the bar's: every event of them (shortcut check, press, auto-repeat, release)
// is consumed, so the frame's shortcuts and the focused window never see them, and only the
// first press acts (a held key cannot start a second run). Otherwise - another window holds
// the mark window, or a run is going - they go on to their window like any other key.

#include <QObject>

class CMarkBar;

class CMarkBarKeyFilter : public QObject
{
    Q_OBJECT
public:
    explicit CMarkBarKeyFilter(CMarkBar* bar);

    // The bar the filter serves (null: the filter does nothing).
    void SetBar(CMarkBar* bar) { m_pBar = bar; }
    CMarkBar* GetBar() const { return m_pBar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Acts() const;

    CMarkBar* m_pBar;
};
