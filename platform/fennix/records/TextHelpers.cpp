#include "platform/fennix/records/TextHelpers.h"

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
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    const qsizetype start = i;
    auto isDigit = [&text, n](qsizetype k) {
        return k < n && text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9');
    };
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    for (; isDigit(i); ++i)
        ++digits;
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        for (; isDigit(i); ++i)
            ++digits;
    }
    if (digits == 0)
        return 0.0;
    qsizetype end = i;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            ++j;
        if (isDigit(j)) {
            while (isDigit(j))
                ++j;
            end = j;
        }
    }
    bool ok = false;
    const double d = QLocale::c().toDouble(QStringView(text).mid(start, end - start), &ok);
    return (ok && std::isfinite(d)) ? d : 0.0;
}

QByteArray gf_StrToChar(const QString& text)
{
    return text.toUtf8();
}
