#include "platform/fennix/text/EntText.h"

#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/text/ExcelReader.h"
#include "platform/fennix/config/FileRead.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/fennix/text/LegacyCodePage.h"
#include "platform/fennix/text/SuperTextSplit.h"
#include "platform/fennix/text/TextElementIo.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Copies of a serial array that get values of their own at most.
constexpr int MAX_ARRAY_SERIAL_STEPS = 1000000;

int Base(int mode)
{
    return mode == SN_MODE_DEC ? 10 : 16;
}

} // namespace

QString CEntText::GetSerialFullString(const QString& cur) const
{
    bool ok = false;
    const qlonglong v = cur.toLongLong(&ok, Base(m_nSnMode));
    if (ok)
        return gf_SerialText(GetSerialSeries(), v);
    return m_strSnPrefix + (m_nSnMode == SN_MODE_HEX ? cur.toUpper() : cur) + m_strSnSuffix;
}

bool CEntText::UpdateValue()
{
    if (!m_bVarText)
        return true;
    QString value;
    switch (m_nVarKind) {
    case VARTEXT_KEYBOARD:
        return true;
    case VARTEXT_DATE:
        value = m_dateCode.GetDateText(m_nDateOffsetKind, m_nDateOffset);
        break;
    case VARTEXT_SERIAL:
        value = GetSerialFullString(m_strSnCur);
        break;
    case VARTEXT_LISTFILE:
        if (m_nListKind != LISTFILE_TXT) {
            if (!ReadExcelValue(value)) {
                m_strError = m_strFileName;
                return false;
            }
            break;
        }
        [[fallthrough]];
    case VARTEXT_DYNFILE: {
        QString text;
        if (!gf_ReadTextFile(m_strFileName, text, TEXT_FILE_MAX_BYTES, &m_strMessage)) {
            m_strError = m_strFileName;
            return false;
        }
        if (m_nVarKind == VARTEXT_DYNFILE || (m_nFileFlag & FILE_FLAG_READALL)) {
            value = gf_TextLines(text).join(QLatin1Char('\n'));
            break;
        }
        const QStringList lines = gf_TextLines(text);
        if (m_nLineNo >= lines.size() && (m_nFileFlag & FILE_FLAG_AUTORESET) && !lines.isEmpty())
            m_nLineNo = 0;
        if (m_nLineNo < 0 || m_nLineNo >= lines.size()) {
            // Past the last line nothing stale is marked.
            m_strError = m_strFileName;
            return false;
        }
        value = lines[m_nLineNo];
        break;
    }
    default:
        return true;
    }
    m_strText = value;
    return true;
}

bool CEntText::StepsLines() const
{
    return m_nListKind != LISTFILE_TXT || !(m_nFileFlag & FILE_FLAG_READALL);
}

bool CEntText::ReadExcelValue(QString& value)
{
    CExcelReader xls;
    if (!xls.Open(m_strFileName)) {
        m_strMessage = xls.GetError();
        return false;
    }
    const int rows = xls.GetRowCount();
    if (m_nLineNo >= rows && (m_nFileFlag & FILE_FLAG_AUTORESET) && rows > 0)
        m_nLineNo = 0;
    return xls.GetValue(m_nLineNo, m_strFieldName, value);
}

QStringList CEntText::ListValuesTo(int lastLine) const
{
    if (!m_bVarText || m_nVarKind != VARTEXT_LISTFILE || !StepsLines())
        return {};
    QStringList all;
    if (m_nListKind == LISTFILE_TXT) {
        QString text;
        if (!gf_ReadTextFile(m_strFileName, text, TEXT_FILE_MAX_BYTES))
            return {};
        all = gf_TextLines(text);
    } else {
        CExcelReader xls;
        if (!xls.Open(m_strFileName))
            return {};
        for (int row = 0, rows = xls.GetRowCount(); row < rows; ++row) {
            QString value;
            xls.GetValue(row, m_strFieldName, value);
            all << value;
        }
    }
    // A line past the last is the first where the text resets, as UpdateValue reads it.
    const bool resets = (m_nFileFlag & FILE_FLAG_AUTORESET) && !all.isEmpty();
    auto at = [&all, resets](qsizetype line) { return line >= all.size() && resets ? 0 : line; };
    const qsizetype to = at(lastLine);
    if (to < 0 || to >= all.size())
        return {};
    // By line: a value that repeats in the file is no end of the range before its line.
    QStringList out;
    for (qsizetype i = at(m_nLineNo), n = 0; i >= 0 && i < all.size() && n < all.size(); ++n) {
        out << all[i];
        if (i == to)
            return out;
        if (++i == all.size() && resets)
            i = 0;
    }
    return {};
}

int CEntText::TakeValue()
{
    if (m_bVarText && m_nVarKind == VARTEXT_KEYBOARD && m_nPromptMode == 1) {
        QString value = m_strText;
        if (!gf_AskOperatorText(value, m_strPrompt))
            return VARTEXT_USERSTOP;
        m_strText = value;
    }
    m_strMessage.clear();
    if (m_bVarText && m_nVarKind == VARTEXT_SERIAL && !PrepareSerial())
        return 1;
    if (!UpdateValue())
        return 1;
    RebuildAllStrCurve();
    return 0;
}

SerialSeries CEntText::GetSerialSeries() const
{
    const int base = Base(m_nSnMode);
    SerialSeries s;
    bool ok = false;
    s.start = m_strSnStart.toLongLong(&ok, base);
    if (!ok)
        s.start = 0;
    s.limit = m_strSnLimit.toLongLong(&ok, base);
    s.hasLimit = ok && (m_nSnFlag & SN_FLAG_RESETLIMIT);
    s.increment = m_nSnIncrement;
    s.base = base;
    // Leading zeros fill a value to the start's length; a negative value has none.
    s.width = (m_nSnFlag & SN_FLAG_NOLEADZERO) ? 1 : std::max(1, int(m_strSnStart.size()));
    s.widthNegative = 1;
    s.prefix = m_strSnPrefix;
    s.suffix = m_strSnSuffix;
    const bool upper = m_nSnMode == SN_MODE_HEX;
    s.digits = [base, upper](quint64 magnitude, int places) {
        const QString d = QString::number(magnitude, base);
        return (upper ? d.toUpper() : d).rightJustified(places, QLatin1Char('0'));
    };
    if (m_nSnFlag & SN_FLAG_FILTER)
        for (const QString& f : m_strSnFilter)
            s.filters << f;
    return s;
}

bool CEntText::StepSerialMark(QString& cur, int& count, int dir, SerialStepMemory* memory) const
{
    const int base = Base(m_nSnMode);
    bool ok = false;
    qint64 v = cur.toLongLong(&ok, base);
    const int r = gf_SerialMarkStep(GetSerialSeries(), v, ok, count, m_nSnMarksPer, dir, memory);
    if (r == SERIAL_MARK_STEPPED)
        cur = QString::number(v, base);
    return r != SERIAL_MARK_STUCK;
}

bool CEntText::PrepareSerial()
{
    const int base = Base(m_nSnMode);
    bool ok = false;
    qint64 v = m_strSnCur.toLongLong(&ok, base);
    if (!ok) {
        m_strMessage = gf_Str(QStringLiteral("SN_NOTANUMBER"),
                              QStringLiteral("The serial number's current value \"%1\" is not a number of its digits."))
                           .arg(m_strSnCur);
        return false;
    }
    const SerialSeries series = GetSerialSeries();
    if (const int r = gf_SerialCheckCurrent(series, v)) {
        m_strMessage = gf_SerialStepMessage(r, GetSerialFullString(m_strSnCur));
        return false;
    }
    const int per = std::max(1, m_nSnMarksPer);
    if (m_nSnMarkCount >= per) {
        // Used up when it was last marked: the series may go on now (its settings changed).
        if (const int r = gf_SerialStep(series, v, 1)) {
            m_strMessage = gf_SerialStepMessage(r, GetSerialFullString(m_strSnCur));
            return false;
        }
        m_strSnCur = QString::number(v, base);
        m_nSnMarkCount = 0;
    }
    // Every copy of a serial array needs a value of its own.
    QString cur = m_strSnCur;
    int count = m_nSnMarkCount;
    for (int k = 1; k < SerialCopies(); ++k) {
        const QString before = cur;
        if (!StepSerialMark(cur, count, 1)) {
            qint64 last = before.toLongLong(nullptr, base);
            const int r = gf_SerialStep(series, last, 1);
            m_strMessage = gf_SerialStepMessage(r ? r : SERIAL_STEP_RANGE, GetSerialFullString(before));
            return false;
        }
    }
    return true;
}

int CEntText::SerialCopies() const
{
    if (!HasSerialArray())
        return 1;
    return int(std::min<qint64>(qint64(m_nSnCountX) * m_nSnCountY, MAX_ARRAY_SERIAL_STEPS));
}

bool CEntText::HasSerialArray() const
{
    return m_bVarText && m_nVarKind == VARTEXT_SERIAL && (m_nSnFlag & SN_FLAG_ARRAY) && m_nSnCountX >= 1
           && m_nSnCountY >= 1 && qint64(m_nSnCountX) * m_nSnCountY > 1;
}

QStringList CEntText::GetSerialArrayTexts() const
{
    QStringList out;
    QString cur = m_strSnCur;
    int count = m_nSnMarkCount;
    const int n = SerialCopies();
    for (int k = 0; k < n; ++k) {
        if (k > 0 && !StepSerialMark(cur, count, 1))
            break;
        out << GetSerialFullString(cur);
    }
    return out;
}

std::vector<Pt2d> CEntText::GetSerialArrayOffsets() const
{
    std::vector<Pt2d> out;
    const int n = SerialCopies();
    const int cx = std::max(1, m_nSnCountX), cy = std::max(1, m_nSnCountY);
    const bool alongY = (m_wSnArray & 1) != 0, alternate = (m_wSnArray & 2) != 0;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        int col = 0, row = 0;
        if (alongY) {
            col = i / cy;
            row = i % cy;
            if (alternate && (col & 1))
                row = cy - 1 - row;
        } else {
            row = i / cx;
            col = i % cx;
            if (alternate && (row & 1))
                col = cx - 1 - col;
        }
        out.emplace_back(col * m_dSnIncX, row * m_dSnIncY);
    }
    return out;
}

void CEntText::StepValue()
{
    if (!m_bVarText)
        return;
    if (m_nVarKind == VARTEXT_LISTFILE && StepsLines()) {
        m_nLineNo = textelem::StepLineIndex(m_nLineNo, 1);
        return;
    }
    if (m_nVarKind != VARTEXT_SERIAL)
        return;
    // A part of a serial array uses one value per copy.
    for (int k = SerialCopies(); k > 0; --k)
        if (!StepSerialMark(m_strSnCur, m_nSnMarkCount, 1, &m_snStepMemory))
            break;
}

int CEntText::StepArraySerial(int nSteps, int nTotal)
{
    if (!m_bVarText || m_nVarKind != VARTEXT_SERIAL)
        return 0;
    // Copy k of an array starts k values on; every copy then steps over the whole array.
    const int base = Base(m_nSnMode);
    qint64 v = m_strSnCur.toLongLong(nullptr, base);
    gf_SerialArrayCopy(GetSerialSeries(), v, m_nSnIncrement, nSteps, nTotal);
    m_strSnCur = QString::number(v, base);
    m_nSnMarkCount = 0;
    m_snStepMemory = SerialStepMemory();
    if (UpdateValue())
        RebuildAllStrCurve();
    return 1;
}

void CEntText::StepValueBack()
{
    if (!m_bVarText)
        return;
    if (m_nVarKind == VARTEXT_LISTFILE && StepsLines()) {
        m_nLineNo = textelem::StepLineIndex(m_nLineNo, -1);
        return;
    }
    if (m_nVarKind != VARTEXT_SERIAL)
        return;
    for (int k = SerialCopies(); k > 0; --k)
        if (!StepSerialMark(m_strSnCur, m_nSnMarkCount, -1, &m_snStepMemory))
            break;
}

int CEntText::ExportValue()
{
    if (!m_bVarText || !m_bExport || m_strExportFile.isEmpty())
        return 1;
    const int r = gf_ExportTextValues(m_strExportFile, m_var.GetPartValues(), m_bCheckMarked != 0, m_bExportTime != 0);
    if (r == VARTEXT_EXPORTFAILED)
        m_strError = m_strExportFile;
    return r;
}

bool gf_AskOperatorText(QString& value, const QString& prompt)
{
    QString typed = value;
    if (gf_DlgInputOne(typed, prompt.isEmpty() ? QStringLiteral("Input") : prompt, prompt, QString()) != IDOK)
        return false;
    value = typed;
    return true;
}

namespace {

// An export file's entries written with the marked check, as its lines are read in order.
struct ExportEntries
{
    QSet<QString> marked;
    bool open = false;
    QString entry;

    void Read(const QString& text)
    {
        for (const QString& l : gf_TextLines(text)) {
            if (l.startsWith(QLatin1String("&["))) {
                open = true;
                entry.clear();
            } else if (l.startsWith(QLatin1String("&]"))) {
                if (open)
                    marked.insert(entry);
                open = false;
            } else if (open) {
                entry += l;
            }
        }
    }
};

// An export file as the program last read or wrote it. A part's listing appends to the file and
// reads it again only when it changed since, so the listing of a part costs the same at any
// length of the file.
struct ExportSeen
{
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    timespec mtime{};
    timespec ctime{};
    // Not UTF-8: in the legacy page, which the next listing writes again whole in UTF-8.
    bool legacy = false;
    ExportEntries entries;

    bool IsAsStat(const struct stat& st) const
    {
        return size == st.st_size && dev == st.st_dev && ino == st.st_ino && mtime.tv_sec == st.st_mtim.tv_sec
               && mtime.tv_nsec == st.st_mtim.tv_nsec && ctime.tv_sec == st.st_ctim.tv_sec
               && ctime.tv_nsec == st.st_ctim.tv_nsec;
    }
    void Stamp(const struct stat& st)
    {
        dev = st.st_dev;
        ino = st.st_ino;
        size = st.st_size;
        mtime = st.st_mtim;
        ctime = st.st_ctim;
    }
};

// The files seen last, a few: each holds the entries of its file.
constexpr int MAX_EXPORTS_SEEN = 16;
QMutex g_exportsLock;
QHash<QString, ExportSeen> g_exportsSeen;

// The entries of the export file at path that stands as st, read only when the file changed
// since it was seen; nullptr when it cannot be read. g_exportsLock is held.
ExportSeen* SeenNow(const QString& path, const struct stat& st)
{
    if (auto it = g_exportsSeen.find(path); it != g_exportsSeen.end() && it->IsAsStat(st))
        return &*it;
    g_exportsSeen.remove(path);
    QByteArray bytes;
    if (gf_ReadRegularFile(path, bytes, TEXT_FILE_MAX_BYTES) != FILEREAD_OK)
        return nullptr;
    if (g_exportsSeen.size() >= MAX_EXPORTS_SEEN)
        g_exportsSeen.erase(g_exportsSeen.begin());
    ExportSeen& seen = g_exportsSeen[path];
    seen.entries.Read(gf_DecodeTextFile(bytes));
    seen.legacy = !QByteArrayView(bytes).isValidUtf8();
    // A file that changed while it was read is read again next time.
    if (bytes.size() == st.st_size)
        seen.Stamp(st);
    return &seen;
}

// A value as an entry reads: its lines joined.
QString ExportKey(QString value)
{
    value.remove(QLatin1Char('\r'));
    value.remove(QLatin1Char('\n'));
    return value;
}

// Opens an export file to append to, made when missing (made then true); -1 when it cannot be
// opened or is no plain file, which never waits (a FIFO).
int OpenExportFile(const QString& path, bool& made, struct stat& st)
{
    const QByteArray name = QFile::encodeName(path);
    constexpr int flags = O_RDWR | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(name.constData(), flags);
    made = fd < 0 && errno == ENOENT;
    if (made)
        fd = ::open(name.constData(), flags | O_CREAT | O_EXCL, 0666);
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= TEXT_FILE_MAX_BYTES)
        return fd;
    if (fd >= 0)
        ::close(fd);
    if (made)
        ::unlink(name.constData());
    return -1;
}

}

void CExportLookup::AddPending(const QString& file, const QStringList& values)
{
    QSet<QString>& pending = m_files[file].pending;
    for (const QString& v : values)
        pending.insert(ExportKey(v));
}

int CExportLookup::Check(const QString& path, const QStringList& values, bool checkMarked)
{
    File& file = m_files[path];
    QMutexLocker lock(&g_exportsLock);
    struct stat st;
    const bool exists = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    const ExportSeen* seen = exists ? SeenNow(path, st) : nullptr;
    if (!file.read) {
        file.read = true;
        // The file guards against marking a value twice: one that cannot be read or written
        // stops the run before the value is marked rather than marking without the guard.
        QSaveFile probe(path);
        file.failed = (exists && !seen) || !probe.open(QIODevice::WriteOnly);
        probe.cancelWriting();
    }
    if (file.failed)
        return VARTEXT_EXPORTFAILED;
    if (!checkMarked)
        return 1;
    for (const QString& v : values) {
        const QString key = ExportKey(v);
        if ((seen && seen->entries.marked.contains(key)) || file.pending.contains(key))
            return 0;
    }
    return 1;
}

int gf_ExportTextValue(const QString& path, const QString& text, bool checkMarked, bool withTime)
{
    return gf_ExportTextValues(path, QStringList{text}, checkMarked, withTime);
}

int gf_ExportTextValues(const QString& path, const QStringList& texts, bool checkMarked, bool withTime)
{
    // The file guards against marking a value twice: one that cannot be read or written stops
    // the run rather than marking without the guard.
    bool made = false;
    struct stat st;
    const int fd = OpenExportFile(path, made, st);
    if (fd < 0)
        return VARTEXT_EXPORTFAILED;
    const auto done = [&](int r) {
        ::close(fd);
        if (made && r != 1)
            QFile::remove(path);
        return r;
    };
    QMutexLocker lock(&g_exportsLock);
    ExportSeen* seen = SeenNow(path, st);
    if (!seen)
        return done(VARTEXT_EXPORTFAILED);
    // Plain: a line per value. With the marked check: a block per value between "&[" and "&]"
    // lines, its lines joined being the value; the rollback of unmarked parts reads the same.
    // Every value is checked before any is written.
    QString add;
    for (const QString& text : texts) {
        QString value = text;
        value.remove(QLatin1Char('\r'));
        const QString key = ExportKey(value);
        if (checkMarked) {
            if (seen->entries.marked.contains(key))
                return done(0);
            add += QStringLiteral("&[\n") + value + QStringLiteral("\n&]\n");
        } else {
            add += key + QLatin1Char('\n');
        }
        if (withTime)
            add += gf_DateNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\n');
    }
    if (seen->legacy) {
        // Written again whole in UTF-8 once, as a file in the legacy page always was.
        g_exportsSeen.remove(path);
        QString old;
        if (!gf_ReadTextFile(path, old, TEXT_FILE_MAX_BYTES))
            return done(VARTEXT_EXPORTFAILED);
        if (!old.isEmpty() && !old.endsWith(QLatin1Char('\n')))
            old += QLatin1Char('\n');
        return done(gf_SaveFileSafely(path, (old + add).toUtf8()) ? 1 : VARTEXT_EXPORTFAILED);
    }
    // Appended: the lines before stay as they are, and a write the disk cuts is taken off again.
    char last = '\n';
    const bool lineOpen = st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n';
    const QByteArray data = (lineOpen ? QStringLiteral("\n") + add : add).toUtf8();
    if (st.st_size + data.size() > TEXT_FILE_MAX_BYTES || !gf_AppendWhole(fd, data, st.st_size)) {
        g_exportsSeen.remove(path);
        return done(VARTEXT_EXPORTFAILED);
    }
    struct stat now;
    const bool stamped = seen->size == st.st_size && ::fstat(fd, &now) == 0 && now.st_size == st.st_size + data.size();
    if (stamped) {
        seen->entries.Read(add);
        seen->Stamp(now);
    } else {
        g_exportsSeen.remove(path);
    }
    return done(1);
}

// ---------------------------------------------------------------- the run's view

bool CTextVar::IsVariableText() const { return m_pText->m_bVarText != 0; }

bool CTextVar::HasHostElement() const
{
    return m_pText->m_bVarText && m_pText->m_nVarKind == VARTEXT_KEYBOARD && m_pText->m_nPromptMode == 1;
}

bool CTextVar::WillChange() const
{
    if (!m_pText->m_bVarText)
        return false;
    return m_pText->m_nVarKind != VARTEXT_KEYBOARD || m_pText->m_nPromptMode == 1;
}

bool CTextVar::TakesOwnValues() const
{
    return WillChange() && m_pText->m_nVarKind != VARTEXT_DATE;
}

int CTextVar::NextValue() { return m_pText->TakeValue(); }
QString CTextVar::GetLastError() const { return m_pText->GetLastError(); }
QString CTextVar::GetLastMessage() const { return m_pText->GetLastMessage(); }
QString CTextVar::GetCurString() const { return m_pText->m_strText; }
QStringList CTextVar::GetPartValues() const
{
    return m_pText->HasSerialArray() ? m_pText->GetSerialArrayTexts() : QStringList{m_pText->m_strText};
}
bool CTextVar::ExportsText() const { return m_pText->m_bExport != 0; }
bool CTextVar::ExportsTime() const { return m_pText->m_bExportTime != 0; }
bool CTextVar::ChecksMarked() const { return m_pText->m_bCheckMarked != 0; }
QString CTextVar::GetExportFile() const { return m_pText->m_strExportFile; }

void CTextVar::RebuildAllStrCurve(int, int)
{
    m_pText->UpdateValue();
    m_pText->RebuildAllStrCurve();
}

void CTextVar::SplitToChars(std::vector<std::unique_ptr<CEntity>>& out) const
{
    gf_SplitSuperTextToChar(m_pText, out);
}

int CTextVar::StepValue()
{
    m_pText->StepValue();
    return 0;
}

int CTextVar::StepValueBack()
{
    m_pText->StepValueBack();
    return 0;
}
