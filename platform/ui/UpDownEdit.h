#pragma once

// An edit with up and down arrows beside its text. The arrows, the Up and Down keys and the
// mouse wheel do not change the text themselves: they report a step (+1 up, -1 down) and the
// owner decides what a step means and writes the new text.

#include <QLineEdit>

class QToolButton;

class CUpDownEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CUpDownEdit(QWidget* parent = nullptr);

    // As an operator's click on an arrow (nothing while disabled or read-only).
    void StepBy(int delta);
    QToolButton* UpButton() const { return m_pUp; }
    QToolButton* DownButton() const { return m_pDown; }

signals:
    void Stepped(int delta);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* m_pUp;
    QToolButton* m_pDown;
};
