#include "core/DatumGrid.h"

#include "platform/ui/CtrlHost.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QPainter>
#include <QRadioButton>

namespace {
// Grid place (row from the top, column) of each index 0..8.
const int PLACES[9][2] = {{2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}, {1, 0}, {1, 1}};
} // namespace

CDatumGrid::CDatumGrid(CCtrlHost* host, QWidget* parent) : QWidget(parent), m_pHost(host)
{
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 9; ++i) {
        QAbstractButton* b = i < 8 ? static_cast<QAbstractButton*>(new QCheckBox(this))
                                   : static_cast<QAbstractButton*>(new QRadioButton(this));
        b->setAutoExclusive(false);
        host->Bind(IdOfIndex(i), b);
        grid->addWidget(b, PLACES[i][0], PLACES[i][1], Qt::AlignCenter);
        connect(b, &QAbstractButton::clicked, this, [this, i] {
            m_nIndex = i;
            UpdateChecks();
            emit IndexChosen(i);
        });
    }
    UpdateChecks();
}

void CDatumGrid::SetIndex(int index)
{
    m_nIndex = index >= 0 && index < 8 ? index : 8;
    UpdateChecks();
}

void CDatumGrid::UpdateChecks()
{
    for (int i = 0; i < 9; ++i)
        m_pHost->SetCheck(IdOfIndex(i), i == m_nIndex ? BST_CHECKED : BST_UNCHECKED);
}

void CDatumGrid::SetFrameThrough(bool on)
{
    m_bFrame = on;
    update();
}

void CDatumGrid::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_bFrame)
        return;
    // From the upper-left box's centre to the lower-right one's.
    const QWidget* first = m_pHost->GetDlgItem<QWidget>(IdOfIndex(6));
    const QWidget* last = m_pHost->GetDlgItem<QWidget>(IdOfIndex(2));
    if (!first || !last)
        return;
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::Dark), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(first->geometry().center(), last->geometry().center()));
}
