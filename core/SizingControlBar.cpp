#include "core/SizingControlBar.h"

#include "core/BarStyles.h"

#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QSettings>
#include <QStandardPaths>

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

} // namespace

CSizingControlBar::CSizingControlBar() = default;

CSizingControlBar::~CSizingControlBar() = default;

bool CSizingControlBar::CreateBar(const QString& title, QMainWindow* parent, unsigned barId,
                                  unsigned style)
{
    m_dwBarStyle = style & CBRS_ALL;
    m_nBarId = barId;
    setParent(parent);
    setWindowTitle(title);
    setObjectName(QString::number(barId));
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
