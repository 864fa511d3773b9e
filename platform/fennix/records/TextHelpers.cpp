#include "platform/fennix/records/TextHelpers.h"

#include "platform/ui/LeadingNumber.h"

#include <QLocale>

#include <cmath>

QString gf_GetFloatStr(double value, int digits)
{
    digits = qBound(0, digits, 15);
    if (!std::isfinite(value))
        value = 0.0;
    QString text = QString::number(value, 'f', digits);
    // A small negative value rounds to "-0.00"; the sign would only confuse.
    if (text.startsWith(QLatin1Char('-'))) {
        bool allZero = true;
        for (qsizetype i = 1; i < text.size() && allZero; ++i)
            allZero = text[i] == QLatin1Char('0') || text[i] == QLatin1Char('.');
        if (allZero)
            text.remove(0, 1);
    }
    return text;
}

double ATOF(const QString& text)
{
    return gf_LeadingNumber(text);
}

QByteArray gf_StrToChar(const QString& text)
{
    return text.toUtf8();
}
