#include "commands/EditNumbers.h"

#include "platform/fennix/Language.h"
#include "platform/ui/CtrlHost.h"

#include <cmath>
#include <cstdlib>

double gf_AtofAtLeast(const QString& text, double min)
{
    const double v = std::atof(text.trimmed().toLatin1().constData());
    return std::isfinite(v) && v >= min ? v : min;
}

namespace {

void Refuse(CCtrlHost* host, int id, const QString& caption)
{
    QString name = caption;
    name.remove(QLatin1Char('&'));
    host->MessageBox(gf_Str(QStringLiteral("NOTANUMBER"), QStringLiteral("%1 is not a number.")).arg(name),
                     QString(), MB_OK | MB_ICONEXCLAMATION);
    if (QWidget* w = host->GetDlgItem(id))
        w->setFocus();
}

} // namespace

bool gf_ReadStrictDouble(CCtrlHost* host, int id, const QString& caption, double& value)
{
    bool ok = false;
    const double v = host->GetDlgItemText(id).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        Refuse(host, id, caption);
        return false;
    }
    value = v;
    return true;
}

bool gf_ReadStrictInt(CCtrlHost* host, int id, const QString& caption, int& value)
{
    bool ok = false;
    const int v = host->GetDlgItemText(id).trimmed().toInt(&ok);
    if (!ok) {
        Refuse(host, id, caption);
        return false;
    }
    value = v;
    return true;
}
