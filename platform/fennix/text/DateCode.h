#pragma once

// A named date format. Letters of the format: Y year, M month, D day, K weekday (1-7 from
// Monday), W ISO week, N "AM"/"PM" text, H hour, F minute, S second, '\' a line feed; a digit
// prints its fixed text; any other character stands as it is. Numbers take two digits (the
// year four) unless a flag says otherwise.

#include <QDateTime>
#include <QString>

#include <functional>

enum {
    DATE_FORMAT_FLAG_YEAR2 = 1,
    DATE_FORMAT_FLAG_TIMENOLEADZERO = 2,
    DATE_FORMAT_FLAG_HOUR12 = 4,
    DATE_FORMAT_FLAG_SERIAL = 8,
    DATE_FORMAT_FLAG_YEARNOLEADZERO = 16,
    DATE_FORMAT_FLAG_PERSIAN = 32,
};

// Offset kinds of a date text.
enum { DATE_OFFSET_DAY = 0, DATE_OFFSET_MONTH = 1, DATE_OFFSET_YEAR = 2 };

class CDateCode
{
public:
    explicit CDateCode(int kind = 0);

    QString GetDateName() const { return m_strName; }
    void SetDateName(const QString& s) { m_strName = s.left(100); }
    void SetDateFormat(const QString& s) { m_strFormat = s.left(100); }
    int GetDateFlag() const { return m_nFlag; }
    void SetDateFlag(int f) { m_nFlag = f; }
    void SetDateAM(const QString& s) { m_strAM = s.left(100); }
    void SetDatePM(const QString& s) { m_strPM = s.left(100); }
    void SetDateNumSeperator(int digit, const QString& s)
    {
        if (digit >= 0 && digit <= 9)
            m_strNum[digit] = s.left(100);
    }

    // The format applied to the present moment moved by the offset.
    QString GetDateText(int offsetKind, int offsetCount) const;
    // The format applied to a given moment.
    QString Format(const QDateTime& t) const;

    // Reads and writes a ".date" settings file with the INI reader: the name under
    // [TOLVEX_DATE_FORMAT] DATE_NAME, the rest under [DATE]; values stand as they are, section
    // and key names in any case. Empty texts are not written, and missing or empty values read
    // as the default's. A file this program wrote with quoted texts reads as it was meant; where
    // a format's own texts all stand in quotes, the writer adds [TOLVEX_DATE_FORMAT] LITERAL=1
    // so that the file is not taken for one of those.
    // ReadFile gives 0, changing nothing, for a file it cannot read or without a name;
    // WriteFile gives 0, writing nothing, also for a text the reader would not give back as it
    // is (a line break, blanks at either end).
    int ReadFile(const QString& path);
    int WriteFile(const QString& path) const;

    bool operator==(const CDateCode&) const = default;

    QString m_strName;
    QString m_strFormat;
    int m_nFlag = 0;
    QString m_strAM;
    QString m_strPM;
    QString m_strNum[10];
};

// The Persian (Jalali) calendar by the break-year arithmetic: leap years follow 33-year cycles
// between break years, which holds from the Persian year 1 to 3177 (Gregorian 622 to 3798).
// Outside that range, and for a date the calendar has not (month 1 to 12, day 1 to its
// month's length), the result is invalid: a null QDate, or parts of year 0.
struct PersianDate
{
    int year = 0, month = 0, day = 0;
    bool IsValid() const { return year != 0; }
    bool operator==(const PersianDate&) const = default;
};
PersianDate gf_PersianFromDate(const QDate& d);
QDate gf_DateFromPersian(int year, int month, int day);
bool gf_IsPersianLeapYear(int year);

// The moment moved by count days, months or years; a month end clamps the day.
QDateTime gf_OffsetDate(const QDateTime& t, int kind, int count);
// The clock the date texts read; tests inject one. An empty function restores the system clock.
void gf_SetDateClock(std::function<QDateTime()> clock);
QDateTime gf_DateNow();
