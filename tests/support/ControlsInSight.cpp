#include "tests/support/ControlsInSight.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

QString Name(const QWidget* w)
{
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += " \"" + w->objectName() + "\"";
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        name += " holding \"" + edit->text() + "\"";
    // The program's own window part it belongs to.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        const QString owner = QString::fromLatin1(p->metaObject()->className());
        if (owner.startsWith('C')) {
            name += " in " + owner;
            break;
        }
    }
    return name;
}

// The scroll area whose viewport w is, or null.
const QScrollArea* ScrollingViewport(const QWidget* w)
{
    const auto* area = qobject_cast<const QScrollArea*>(w ? w->parentWidget() : nullptr);
    return area && area->viewport() == w ? area : nullptr;
}

QString OutOfSight(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    if (const QScrollArea* area = ScrollingViewport(parent)) {
        const QSize past = w->size() - parent->size();
        if (past.width() > area->horizontalScrollBar()->maximum()
            || past.height() > area->verticalScrollBar()->maximum())
            return Name(w) + " reaches past what its scroll area can scroll to";
    } else if (!parent->rect().contains(w->geometry())) {
        return QString("%1 lies outside %2 (%3,%4 %5x%6 in %7x%8)")
            .arg(Name(w), Name(parent))
            .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())
            .arg(parent->width()).arg(parent->height());
    }
    // Captions squeezed below their smallest size cut their captions.
    const auto* label = qobject_cast<const QLabel*>(w);
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    if ((label && !label->text().isEmpty()) || (button && !button->text().isEmpty())) {
        // A width the program chose itself stands.
        const int least = w->minimumWidth() > 0 ? w->minimumWidth()
                                                : std::min(w->minimumSizeHint().width(), w->maximumWidth());
        if (w->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored && w->width() < least)
            return Name(w) + QString(" is cut to %1 of its %2 pixels").arg(w->width()).arg(least);
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        QStyleOptionFrame opt;
        opt.initFrom(edit);
        opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
        opt.midLineWidth = 0;
        opt.state |= QStyle::State_Sunken;
        const QMargins margins = edit->textMargins();
        const int room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit).width()
                         - margins.left() - margins.right() - 4;
        if (edit->fontMetrics().horizontalAdvance(edit->displayText()) > room)
            return Name(w) + QString(" is too narrow for its text (%1 pixels)").arg(edit->width());
    }
    return QString();
}

} // namespace

QString ControlsOutOfSight(const QWidget& top)
{
    const QList<QWidget*> all = top.findChildren<QWidget*>();
    for (const QWidget* w : all) {
        if (w->window() != top.window() || !w->isVisible() || qobject_cast<const QScrollBar*>(w))
            continue;
        const QString why = OutOfSight(w);
        if (!why.isEmpty())
            return why;
    }
    return QString();
}
