#include "platform/fennix/config/ValueCheck.h"

#include "platform/fennix/config/Language.h"

#include <cmath>

namespace {

QString Num(double v)
{
    return QString::number(v, 'g', 12);
}

} // namespace

bool ValueRange::Holds(double v) const
{
    return std::isfinite(v) && v >= lo && v <= hi;
}

QString ValueRange::Text() const
{
    const bool low = std::isfinite(lo), high = std::isfinite(hi);
    if (low && high)
        return gf_Str(QStringLiteral("RANGE_FROMTO"), QStringLiteral("%1 to %2")).arg(Num(lo), Num(hi));
    if (low)
        return gf_Str(QStringLiteral("RANGE_ATLEAST"), QStringLiteral("at least %1")).arg(Num(lo));
    if (high)
        return gf_Str(QStringLiteral("RANGE_ATMOST"), QStringLiteral("at most %1")).arg(Num(hi));
    return gf_Str(QStringLiteral("RANGE_FINITE"), QStringLiteral("a finite number"));
}

QString gf_RefusedValueText(const QString& path, const QString& key, const QString& value,
                            const ValueRange& range)
{
    return gf_Str(QStringLiteral("VALUE_REFUSED"),
                  QStringLiteral("%1: the value %2 of %3 is refused: it must be %4."))
        .arg(path, value, key, range.Text());
}

QString gf_RefusedValueText(const QString& path, const QString& key, double value,
                            const ValueRange& range)
{
    return gf_RefusedValueText(path, key, QString::number(value, 'g', 17), range);
}
