#pragma once

// Spreadsheet fixtures: a .xls workbook written by python3-xlwt (scripts/setup installs it),
// one sheet per entry, each a list of rows of cells. A cell that reads as a whole number or a
// decimal is written as a number, anything else as text.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

using XlsSheet = std::pair<QString, std::vector<QStringList>>;

inline bool WriteXls(const QString& path, const std::vector<XlsSheet>& sheets)
{
    // The cells travel as arguments: sheet markers and row ends split them.
    static const char* script = R"(
import sys, xlwt
book = xlwt.Workbook(encoding='utf-8')
sheet = None
row = col = 0
for a in sys.argv[2:]:
    if a.startswith('\x01'):
        sheet = book.add_sheet(a[1:]); row = col = 0
    elif a == '\x02':
        row += 1; col = 0
    else:
        try:
            v = float(a) if a.strip() != '' else a
        except ValueError:
            v = a
        sheet.write(row, col, v); col += 1
book.save(sys.argv[1])
)";
    QStringList args{QStringLiteral("-c"), QString::fromLatin1(script), path};
    for (const XlsSheet& s : sheets) {
        args << QChar(1) + s.first;
        for (const QStringList& r : s.second)
            args << r << QString(QChar(2));
    }
    QProcess p;
    // Debian's interpreter, where the package is, whatever else is first on the path.
    p.start(QStringLiteral("/usr/bin/python3"), args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
