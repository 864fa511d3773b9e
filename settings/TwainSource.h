#pragma once

#include <QtGlobal>

class QWidget;

// The scanner source: opens the scanner access layer for a window, lets the operator pick a
// scanner and brings the scanned images into the document. No scanner access layer is part of
// the program yet, so a source never becomes ready and the caller tells the operator so.
class CTwainSource
{
public:
    // With a window the source is opened at once.
    explicit CTwainSource(QWidget* window = nullptr);
    virtual ~CTwainSource();

    // True when the scanner access layer is ready (at once when it already was).
    virtual bool Open(QWidget* window);
    bool IsReady() const { return m_bReady; }
    // Lets the operator choose a scanner and transfers its images; nothing when not ready.
    virtual void Acquire();
    // Gives the open source a look at a window event; true when the source took it.
    virtual bool OnMessage(quintptr message);

protected:
    bool m_bReady = false;
    QWidget* m_pWindow = nullptr;
};
