#include "core/SizingControlBar.h"

#include "core/BarStyles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

QString& ProfilePath()
{
    static QString path;
    return path;
}

QString Section(const QString& profile, unsigned barId)
{
    return QStringLiteral("%1-SCBar-%2").arg(profile).arg(barId).left(255);
}

// A panel inside a bar is a dialog that ends on Escape; in a bar that would hide the panel and
// leave the bar empty. An edit control's Escape is kept from the dialog that holds it.
class EscapeKeeper : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress
            || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || dialog->isWindow())
            return false;
        for (QWidget* w = dialog->parentWidget(); w; w = w->parentWidget())
            if (qobject_cast<CSizingControlBar*>(w))
                return true;
        return false;
    }
};

void InstallEscapeKeeper()
{
    static EscapeKeeper* keeper = nullptr;
    if (!keeper && qApp) {
        keeper = new EscapeKeeper;
        keeper->setParent(qApp);
        qApp->installEventFilter(keeper);
    }
}

} // namespace

CSizingControlBar::CSizingControlBar()
{
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    connect(this, &QDockWidget::dockLocationChanged, this, &CSizingControlBar::OnPlaceChanged);
    connect(this, &QDockWidget::topLevelChanged, this, &CSizingControlBar::OnPlaceChanged);
}

CSizingControlBar::~CSizingControlBar()
{
    // No place change may reach this part of the bar while the dock widget takes itself down.
    disconnect(this, nullptr, this, nullptr);
}

bool CSizingControlBar::CreateBar(const QString& title, QMainWindow* parent, unsigned barId,
                                  unsigned style)
{
    m_dwBarStyle = style & CBRS_ALL;
    m_nBarId = barId;
    setParent(parent);
    setWindowTitle(title);
    setObjectName(QString::number(barId));
    InstallEscapeKeeper();
    OnPlaceChanged();
    return OnCreate() == 0;
}

bool CSizingControlBar::CreateWithSize(const QString& title, QMainWindow* parent, QSize size, bool,
                                       unsigned barId, unsigned style)
{
    m_sizeHorz = m_sizeVert = m_sizeFloat = size;
    return CreateBar(title, parent, barId, style);
}

void CSizingControlBar::SetProfilePath(const QString& path)
{
    ProfilePath() = path;
}

QString CSizingControlBar::GetProfilePath()
{
    if (ProfilePath().isEmpty())
        return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation)
               + QStringLiteral("/Tolvex2/Tolvex2.ini");
    return ProfilePath();
}

void CSizingControlBar::RestoreSizes(const QString& profile)
{
    QSettings s(GetProfilePath(), QSettings::IniFormat);
    s.beginGroup(Section(profile, m_nBarId));
    const auto read = [&s](const char* key, int current, int minimum) {
        return qMax(s.value(QLatin1String(key), current).toInt(), minimum);
    };
    m_sizeHorz = QSize(read("sizeHorzCX", m_sizeHorz.width(), m_sizeHorzMin.width()),
                       read("sizeHorzCY", m_sizeHorz.height(), m_sizeHorzMin.height()));
    m_sizeVert = QSize(read("sizeVertCX", m_sizeVert.width(), m_sizeVertMin.width()),
                       read("sizeVertCY", m_sizeVert.height(), m_sizeVertMin.height()));
    m_sizeFloat = QSize(read("sizeFloatCX", m_sizeFloat.width(), m_sizeFloatMin.width()),
                        read("sizeFloatCY", m_sizeFloat.height(), m_sizeFloatMin.height()));
    QueueApply();
}

void CSizingControlBar::StoreSizes(const QString& profile)
{
    QDir().mkpath(QFileInfo(GetProfilePath()).absolutePath());
    QSettings s(GetProfilePath(), QSettings::IniFormat);
    s.beginGroup(Section(profile, m_nBarId));
    s.setValue(QStringLiteral("sizeHorzCX"), m_sizeHorz.width());
    s.setValue(QStringLiteral("sizeHorzCY"), m_sizeHorz.height());
    s.setValue(QStringLiteral("sizeVertCX"), m_sizeVert.width());
    s.setValue(QStringLiteral("sizeVertCY"), m_sizeVert.height());
    s.setValue(QStringLiteral("sizeFloatCX"), m_sizeFloat.width());
    s.setValue(QStringLiteral("sizeFloatCY"), m_sizeFloat.height());
}

void CSizingControlBar::RestoreAllBarSizes(QMainWindow* frame, const QString& profile)
{
    if (frame)
        for (CSizingControlBar* bar : frame->findChildren<CSizingControlBar*>())
            bar->RestoreSizes(profile);
}

void CSizingControlBar::StoreAllBarSizes(QMainWindow* frame, const QString& profile)
{
    if (frame)
        for (CSizingControlBar* bar : frame->findChildren<CSizingControlBar*>())
            bar->StoreSizes(profile);
}

bool CSizingControlBar::IsDockedHorz() const
{
    const auto* frame = qobject_cast<const QMainWindow*>(parentWidget());
    if (!frame || isFloating())
        return false;
    const Qt::DockWidgetArea area = frame->dockWidgetArea(const_cast<CSizingControlBar*>(this));
    return area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
}

bool CSizingControlBar::IsDockedVert() const
{
    const auto* frame = qobject_cast<const QMainWindow*>(parentWidget());
    if (!frame || isFloating())
        return false;
    const Qt::DockWidgetArea area = frame->dockWidgetArea(const_cast<CSizingControlBar*>(this));
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
}

bool CSizingControlBar::IsFloatingBar() const
{
    return !IsDockedHorz() && !IsDockedVert();
}

QSize* CSizingControlBar::CurrentSize()
{
    if (IsDockedHorz())
        return &m_sizeHorz;
    if (IsDockedVert())
        return &m_sizeVert;
    return isFloating() ? &m_sizeFloat : nullptr;
}

const QSize* CSizingControlBar::CurrentMin() const
{
    if (IsDockedHorz())
        return &m_sizeHorzMin;
    if (IsDockedVert())
        return &m_sizeVertMin;
    return &m_sizeFloatMin;
}

void CSizingControlBar::OnPlaceChanged()
{
    setMinimumSize(*CurrentMin());
    m_bApplied = false;
    QueueApply();
}

void CSizingControlBar::QueueApply()
{
    if (m_bApplyPending)
        return;
    m_bApplyPending = true;
    // After the dock layout has taken the bar in: a size given before is overridden by it.
    QMetaObject::invokeMethod(this, [this] { ApplySize(); }, Qt::QueuedConnection);
}

void CSizingControlBar::ApplySize()
{
    m_bApplyPending = false;
    if (!isVisible())
        return;
    QSize* size = CurrentSize();
    if (!size)
        return;
    if (isFloating()) {
        const QRect place = FloatingPlace(*size);
        resize(place.size());
        if (place.topLeft() != pos())
            move(place.topLeft());
    } else if (auto* frame = qobject_cast<QMainWindow*>(parentWidget())) {
        if (SplitShortLine(frame)) {
            // The lines are new: size the bar in its own line once the layout has them.
            QueueApply();
            return;
        }
        const bool vert = IsDockedVert();
        // The bars of one column (or row) share its width: the widest one's, as all of them
        // take it.
        const auto across = [vert](const QSize& s) { return vert ? s.width() : s.height(); };
        const std::vector<CSizingControlBar*> line = LineBars();
        // Bars whose line split was never taken are being placed together (at the start).
        bool together = false;
        for (CSizingControlBar* bar : line)
            together = together || (bar != this && bar->m_nLineLength < 0);
        int widest = across(*size);
        for (CSizingControlBar* bar : line)
            widest = qMax(widest, across(*bar->CurrentSize()));
        for (CSizingControlBar* bar : line) {
            (vert ? bar->CurrentSize()->rwidth() : bar->CurrentSize()->rheight()) = widest;
            // The split the layout makes of this length is the one to keep.
            bar->m_nLineLength = -1;
        }
        frame->resizeDocks(QList<QDockWidget*>(line.begin(), line.end()), LineLengths(line, together),
                           vert ? Qt::Vertical : Qt::Horizontal);
        frame->resizeDocks({this}, {widest}, vert ? Qt::Horizontal : Qt::Vertical);
    }
    m_bApplied = true;
}

QRect CSizingControlBar::FloatingPlace(QSize size) const
{
    // A size kept from before the content was known may be too small to show it; the title and
    // frame come on top of the content.
    if (widget()) {
        const QSize around = (sizeHint() - widget()->sizeHint()).expandedTo(QSize(0, 0));
        size = size.expandedTo(sizeHint()).expandedTo(WholeContentSize() + around);
    }
    QPoint at = pos();
    if (const QScreen* s = screen()) {
        // On the screen: grown where it stood, the window may reach past an edge.
        const QRect room = s->availableGeometry();
        size = size.boundedTo(room.size());
        at = QPoint(std::clamp(at.x(), room.left(), room.right() + 1 - size.width()),
                    std::clamp(at.y(), room.top(), room.bottom() + 1 - size.height()));
    }
    return QRect(at, size);
}

QList<int> CSizingControlBar::LineLengths(const std::vector<CSizingControlBar*>& line, bool together)
{
    // This bar takes back its own length, as a bar just shown or docked holds its size, and the
    // others share the rest in the proportions they keep: what one took while it stood alone
    // goes back. Bars placed together keep their proportions.
    const bool vert = IsDockedVert();
    const auto along = [vert](const QSize& s) { return vert ? s.height() : s.width(); };
    int total = 0, othersKept = 0, othersMin = 0;
    for (CSizingControlBar* bar : line) {
        total += along(bar->size());
        if (bar != this) {
            othersKept += along(*bar->CurrentSize());
            othersMin += along(*bar->CurrentMin());
        }
    }
    int mine = along(*CurrentSize());
    if (together && othersKept + mine > 0)
        mine = qRound(double(mine) * total / (othersKept + mine));
    else if (line.size() > 1)
        mine = std::max(along(*CurrentMin()), std::min(mine, total - othersMin));
    QList<int> lengths;
    for (CSizingControlBar* bar : line) {
        if (bar == this)
            lengths.push_back(mine);
        else if (othersKept > 0)
            lengths.push_back(qRound(double(along(*bar->CurrentSize())) * (total - mine) / othersKept));
        else
            lengths.push_back(along(bar->size()));
    }
    return lengths;
}

QSize CSizingControlBar::WholeContentSize() const
{
    return widget() ? widget()->sizeHint() : QSize();
}

std::vector<CSizingControlBar*> CSizingControlBar::LineBars()
{
    std::vector<CSizingControlBar*> line;
    auto* frame = qobject_cast<QMainWindow*>(parentWidget());
    if (!frame || isFloating())
        return line;
    const bool vert = IsDockedVert();
    const Qt::DockWidgetArea area = frame->dockWidgetArea(this);
    // Docked bars are the frame's own children: no walk through the panels' widgets on each
    // resize.
    for (CSizingControlBar* bar : frame->findChildren<CSizingControlBar*>(Qt::FindDirectChildrenOnly))
        if (bar == this || (bar->isVisible() && !bar->isFloating() && frame->dockWidgetArea(bar) == area
                            && (vert ? bar->x() == x() : bar->y() == y())))
            line.push_back(bar);
    return line;
}

bool CSizingControlBar::SplitShortLine(QMainWindow* frame)
{
    std::vector<CSizingControlBar*> line = LineBars();
    if (line.size() < 2)
        return false;
    const bool vert = IsDockedVert();
    const auto along = [vert](const QSize& s) { return vert ? s.height() : s.width(); };
    int room = along(frame->size());
    if (const QScreen* s = frame->screen())
        room = std::min(room, along(s->availableGeometry().size()));
    std::sort(line.begin(), line.end(), [vert](const CSizingControlBar* a, const CSizingControlBar* b) {
        return vert ? a->y() < b->y() : a->x() < b->x();
    });
    int minimum = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        minimum += along(*line[i]->CurrentMin());
        if (minimum > room && i > 0) {
            // A row of its own below (a column beside) the line's first bar.
            const Qt::Orientation across = vert ? Qt::Horizontal : Qt::Vertical;
            const Qt::Orientation on = vert ? Qt::Vertical : Qt::Horizontal;
            // Taken out and put back across the area: a line after the whole old one.
            const Qt::DockWidgetArea area = frame->dockWidgetArea(line[i]);
            frame->removeDockWidget(line[i]);
            frame->addDockWidget(area, line[i], across);
            line[i]->show();
            for (size_t k = i + 1; k < line.size(); ++k)
                frame->splitDockWidget(line[k - 1], line[k], on);
            return true;
        }
    }
    return false;
}

void CSizingControlBar::QueueLineCheck()
{
    if (m_bLineCheckPending)
        return;
    m_bLineCheckPending = true;
    // After every bar of the line has its new size.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_bLineCheckPending)
                CheckLine();
        },
        Qt::QueuedConnection);
}

void CSizingControlBar::CheckLine()
{
    m_bLineCheckPending = false;
    auto* frame = qobject_cast<QMainWindow*>(parentWidget());
    if (!frame || !isVisible() || isFloating() || !CurrentSize())
        return;
    const bool vert = IsDockedVert();
    const auto along = [vert](const QSize& s) { return vert ? s.height() : s.width(); };
    const std::vector<CSizingControlBar*> line = LineBars();
    int length = 0, kept = 0;
    for (CSizingControlBar* bar : line) {
        // One check answers for the whole line.
        bar->m_bLineCheckPending = false;
        length += along(bar->size());
        kept += along(*bar->CurrentSize());
    }
    // The kept lengths scaled to the line's length now.
    const auto share = [&](CSizingControlBar* bar) {
        return kept > 0 ? qRound(double(along(*bar->CurrentSize())) * length / kept) : along(bar->size());
    };
    // A line that gained or lost a bar since its last check (one floated or docked again) is
    // split anew: the lengths shown are the ones to keep, the next start's too.
    const bool first = line.size() < 2 || m_nLineLength < 0 || m_nLineCount != int(line.size());
    if (!first && length != m_nLineLength && kept > 0) {
        // The line grew or shrank (a taller window, a bar beside it): each bar keeps its share.
        QList<QDockWidget*> docks;
        QList<int> lengths;
        for (CSizingControlBar* bar : line) {
            docks.push_back(bar);
            lengths.push_back(share(bar));
            bar->m_nLineLength = length;
            bar->m_nLineCount = int(line.size());
        }
        frame->resizeDocks(docks, lengths, vert ? Qt::Vertical : Qt::Horizontal);
        return;
    }
    // The same length split anew is the operator's split; shares given back above differ from
    // the kept ones by their rounding only and leave them as they are.
    bool split = first || length == kept;
    for (CSizingControlBar* bar : line)
        split = split || std::abs(along(bar->size()) - share(bar)) > 1;
    for (CSizingControlBar* bar : line) {
        if (split) {
            const int now = std::max(along(bar->size()), along(*bar->CurrentMin()));
            (vert ? bar->CurrentSize()->rheight() : bar->CurrentSize()->rwidth()) = now;
        }
        bar->m_nLineLength = length;
        bar->m_nLineCount = int(line.size());
    }
}

void CSizingControlBar::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    if (!m_bApplied || m_bApplyPending || !isVisible() || !window()->isVisible())
        return;
    QSize* size = CurrentSize();
    if (!size)
        return;
    const QSize now = this->size().expandedTo(*CurrentMin());
    if (isFloating()) {
        *size = now;
        return;
    }
    // Across the line the size is the operator's; along it, the line decides (CheckLine).
    if (IsDockedVert())
        size->setWidth(now.width());
    else
        size->setHeight(now.height());
    QueueLineCheck();
}

void CSizingControlBar::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    m_bApplied = false;
    QueueApply();
}

void CSizingControlBar::closeEvent(QCloseEvent* event)
{
    event->ignore();
}
