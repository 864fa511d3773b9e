#pragma once

// The mark bar's keys, for the whole application: F1 Light, F2 Mark, F3 Param; Alt+C and Alt+S
// toggle the continuous and selected-only switches (those two keys go no further). F1 to F3
// take this one path (the frame's own shortcuts never see them), act on the first press only
// (never on auto-repeat or release, so a held key cannot start a second run) and only while
// the bar is the mark window and idle.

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
