#include "platform/fennix/text/ExcelReader.h"

#include "platform/fennix/config/FileRead.h"
#include "platform/fennix/config/Language.h"

#include <QDeadlineTimer>
#include <QtEndian>

#include <fcntl.h>
#include <freexl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLVEX_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TOLVEX_ASAN 1
#endif
#ifdef TOLVEX_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// What one sheet may bring over: 65536 rows of 64 fields, 64 MB of cells.
constexpr quint64 MAX_CELLS = quint64(1) << 22;
constexpr qint64 MAX_SHEET_BYTES = qint64(64) << 20;
constexpr int READ_TIMEOUT_MS = 10000;
// The reading process's address space: room for the largest sheet the library may build.
constexpr rlim_t CHILD_MEMORY = rlim_t(2) << 30;

// The reading process's answer: a status, the sheet's rows and columns, then every cell row by
// row, each a kind and its value.
enum SheetStatus : quint32 { SHEET_OK = 0, SHEET_UNREADABLE = 1, SHEET_MISSING = 2, SHEET_TOOLARGE = 3 };
enum CellKind : quint8 { CELL_EMPTY = 0, CELL_INT = 1, CELL_DOUBLE = 2, CELL_TEXT = 3 };
constexpr qsizetype ANSWER_HEAD = 12;

quint32 U32(const QByteArray& d, qint64 at)
{
    return qFromLittleEndian<quint32>(d.constData() + at);
}

quint16 U16(const QByteArray& d, qint64 at)
{
    return qFromLittleEndian<quint16>(d.constData() + at);
}

// What the library takes from a compound file's header and first directory sector without
// checking it: the counts of sectors it reads in (a count past the file's end reads on for
// minutes), and the length of each stream name it converts (one past the 64 bytes of the name
// runs the conversion on through whatever follows).
bool CompoundFileSound(const QByteArray& d)
{
    static const char MAGIC[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (d.size() < 512 || std::memcmp(d.constData(), MAGIC, 8) != 0 || U16(d, 0x1C) != 0xFFFE)
        return false;
    const int shift = U16(d, 0x1E);
    if (shift != 9 && shift != 12)
        return false;
    const qint64 sector = qint64(1) << shift;
    const qint64 sectors = d.size() / sector;
    const qint64 fatSectors = U32(d, 0x2C), miniFatSectors = U32(d, 0x40), difatSectors = U32(d, 0x48);
    if (fatSectors < 1 || fatSectors > sectors || miniFatSectors > sectors || difatSectors > sectors)
        return false;
    const qint64 dir = (qint64(U32(d, 0x30)) + 1) * sector;
    if (dir + sector > d.size())
        return false;
    for (qint64 entry = dir; entry < dir + sector; entry += 128)
        if (U16(d, entry + 0x40) > 64)
            return false;
    return true;
}

// Buffered writes of the reading process; it stops writing once the reader has gone.
class AnswerOut
{
public:
    explicit AnswerOut(int fd) : m_fd(fd) {}
    void Put(const void* p, size_t n)
    {
        if (m_used + n > sizeof m_buf)
            Flush();
        if (n > sizeof m_buf) {
            WriteAll(static_cast<const char*>(p), n);
            return;
        }
        std::memcpy(m_buf + m_used, p, n);
        m_used += n;
    }
    template<typename T> void Put(T v)
    {
        v = qToLittleEndian(v);
        Put(&v, sizeof v);
    }
    void Flush()
    {
        WriteAll(m_buf, m_used);
        m_used = 0;
    }

private:
    void WriteAll(const char* p, size_t n)
    {
        while (n > 0) {
            const ssize_t w = ::write(m_fd, p, n);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                _exit(1);
            p += w;
            n -= size_t(w);
        }
    }
    int m_fd;
    char m_buf[1 << 16];
    size_t m_used = 0;
};

// The reading process: the library runs here, so that a workbook that drives it into a crash, a
// runaway or endless reading ends this process and never the program.
[[noreturn]] void ReadSheetChild(int out, const char* file, const std::string& sheet)
{
    signal(SIGALRM, SIG_DFL);
    alarm(READ_TIMEOUT_MS / 1000 + 1);
#ifdef TOLVEX_ASAN
    // A crash here is the library's, contained by this process: a fuzzing parent's death hook
    // (inherited through the fork) would take it for its own.
    __sanitizer_set_death_callback(nullptr);
#else
    // The sanitizers reserve more address space than this at start.
    const rlimit memory{CHILD_MEMORY, CHILD_MEMORY};
    setrlimit(RLIMIT_AS, &memory);
#endif
    AnswerOut o(out);
    const void* h = nullptr;
    quint32 status = SHEET_UNREADABLE, rows = 0;
    unsigned short cols = 0;
    unsigned sheets = 0;
    if (freexl_open(file, &h) == FREEXL_OK && freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets) == FREEXL_OK
        && sheets > 0) {
        int index = sheet.empty() ? 0 : -1;
        for (unsigned i = 0; index < 0 && i < sheets && i < 0xFFFF; ++i) {
            const char* n = nullptr;
            if (freexl_get_worksheet_name(h, static_cast<unsigned short>(i), &n) == FREEXL_OK && n && sheet == n)
                index = int(i);
        }
        if (index < 0)
            status = SHEET_MISSING;
        else if (freexl_select_active_worksheet(h, static_cast<unsigned short>(index)) == FREEXL_OK
                 && freexl_worksheet_dimensions(h, &rows, &cols) == FREEXL_OK)
            status = quint64(rows) * cols > MAX_CELLS ? SHEET_TOOLARGE : SHEET_OK;
    }
    if (status != SHEET_OK)
        rows = cols = 0;
    o.Put(status);
    o.Put(rows);
    o.Put(quint32(cols));
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) {
                o.Put(quint8(CELL_EMPTY));
                continue;
            }
            switch (v.type) {
            case FREEXL_CELL_INT:
                o.Put(quint8(CELL_INT));
                o.Put(qint32(v.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                o.Put(quint8(CELL_DOUBLE));
                o.Put(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: {
                const char* t = v.value.text_value ? v.value.text_value : "";
                const size_t n = std::strlen(t);
                o.Put(quint8(CELL_TEXT));
                o.Put(quint32(n));
                o.Put(t, n);
                break;
            }
            default:
                o.Put(quint8(CELL_EMPTY));
            }
        }
    o.Flush();
    // No clean-up of the program's image: only the answer counts.
    _exit(0);
}

// Reads the reading process's answer until it ends, the time is up or it grows past the limit.
bool ReadAnswer(int fd, QByteArray& answer)
{
    QDeadlineTimer deadline(READ_TIMEOUT_MS);
    char chunk[1 << 16];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (answer.size() + n > MAX_SHEET_BYTES + ANSWER_HEAD)
            return false;
        answer.append(chunk, qsizetype(n));
    }
}

} // namespace

CExcelReader::CExcelReader() = default;

CExcelReader::~CExcelReader() = default;

void CExcelReader::Close()
{
    m_answer.clear();
    m_cellAt.clear();
    m_nRows = 0;
    m_nCols = 0;
    m_fields.clear();
}

bool CExcelReader::Open(const QString& path, const QString& sheet)
{
    Close();
    m_strError.clear();
    const QString damaged = gf_Str(QStringLiteral("XLS_DAMAGED"), QStringLiteral("%1 is not an Excel workbook or is damaged."))
                                .arg(path);
    QByteArray bytes;
    if (const int r = gf_ReadRegularFile(path, bytes, TEXT_FILE_MAX_BYTES); r != FILEREAD_OK) {
        m_strError = gf_FileReadMessage(r, path, TEXT_FILE_MAX_BYTES);
        return false;
    }
    if (!CompoundFileSound(bytes)) {
        m_strError = damaged;
        return false;
    }
    // The library reads the bytes checked here, not what the path holds a moment later.
    const int mem = memfd_create("workbook", MFD_CLOEXEC);
    int pipeFds[2] = {-1, -1};
    bool ok = mem >= 0 && ::write(mem, bytes.constData(), size_t(bytes.size())) == bytes.size()
              && ::pipe2(pipeFds, O_CLOEXEC) == 0;
    const std::string file = "/proc/self/fd/" + std::to_string(mem);
    const std::string name = sheet.toStdString();
    const pid_t pid = ok ? ::fork() : -1;
    if (pid == 0) {
        ::close(pipeFds[0]);
        ReadSheetChild(pipeFds[1], file.c_str(), name);
    }
    if (pipeFds[1] >= 0)
        ::close(pipeFds[1]);
    if (mem >= 0)
        ::close(mem);
    QByteArray answer;
    if (pid > 0) {
        ok = ReadAnswer(pipeFds[0], answer);
        if (!ok)
            ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    } else {
        ok = false;
    }
    if (pipeFds[0] >= 0)
        ::close(pipeFds[0]);
    if (!ok || answer.size() < ANSWER_HEAD) {
        // Without a memory file, a pipe or a process the reader never saw the workbook.
        m_strError = pid > 0 ? damaged : gf_FileReadMessage(FILEREAD_OPEN, path, TEXT_FILE_MAX_BYTES);
        return false;
    }
    switch (U32(answer, 0)) {
    case SHEET_OK:
        break;
    case SHEET_MISSING:
        m_strError = gf_Str(QStringLiteral("XLS_NOSHEET"), QStringLiteral("%1 has no sheet named %2.")).arg(path, sheet);
        return false;
    case SHEET_TOOLARGE:
        m_strError = gf_Str(QStringLiteral("XLS_TOOLARGE"), QStringLiteral("The sheet of %1 has more than %2 cells, the most that is read."))
                         .arg(path)
                         .arg(MAX_CELLS);
        return false;
    default:
        m_strError = damaged;
        return false;
    }
    if (!TakeAnswer(answer)) {
        Close();
        m_strError = damaged;
        return false;
    }
    for (unsigned short c = 0; m_nRows > 0 && c < m_nCols; ++c)
        m_fields.push_back(CellText(0, c));
    // Empty header cells at the end name nothing.
    while (!m_fields.isEmpty() && m_fields.last().isEmpty())
        m_fields.removeLast();
    return true;
}

bool CExcelReader::TakeAnswer(const QByteArray& answer)
{
    const quint32 rows = U32(answer, 4), cols = U32(answer, 8);
    if (cols > 0xFFFF || quint64(rows) * cols > MAX_CELLS)
        return false;
    std::vector<quint32> at;
    at.reserve(size_t(rows) * cols);
    qint64 pos = ANSWER_HEAD;
    for (quint64 i = 0; i < quint64(rows) * cols; ++i) {
        if (pos >= answer.size())
            return false;
        at.push_back(quint32(pos));
        switch (quint8(answer[pos++])) {
        case CELL_EMPTY:
            break;
        case CELL_INT:
            pos += 4;
            break;
        case CELL_DOUBLE:
            pos += 8;
            break;
        case CELL_TEXT:
            if (pos + 4 > answer.size())
                return false;
            pos += 4 + qint64(U32(answer, pos));
            break;
        default:
            return false;
        }
        if (pos > answer.size())
            return false;
    }
    if (pos != answer.size())
        return false;
    m_answer = answer;
    m_cellAt = std::move(at);
    m_nRows = rows;
    m_nCols = static_cast<unsigned short>(cols);
    return true;
}

int CExcelReader::GetRowCount() const
{
    return m_nRows > 0 ? int(m_nRows - 1) : 0;
}

QString CExcelReader::CellText(unsigned row, unsigned short col) const
{
    if (row >= m_nRows || col >= m_nCols)
        return QString();
    const qint64 at = m_cellAt[size_t(row) * m_nCols + col];
    switch (quint8(m_answer[at])) {
    case CELL_INT:
        return QString::number(qFromLittleEndian<qint32>(m_answer.constData() + at + 1));
    case CELL_DOUBLE: {
        const double d = qFromLittleEndian<double>(m_answer.constData() + at + 1);
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case CELL_TEXT:
        return QString::fromUtf8(m_answer.constData() + at + 5, qsizetype(U32(m_answer, at + 1)));
    default:
        return QString();
    }
}

bool CExcelReader::GetValue(int row, const QString& field, QString& value) const
{
    const int col = m_fields.indexOf(field);
    if (m_nRows == 0 || col < 0 || row < 0 || row >= GetRowCount())
        return false;
    value = CellText(unsigned(row) + 1, static_cast<unsigned short>(col));
    return true;
}

int gf_ReadFieldFromExcel(const QString& file, const QString& sheet, QStringList& fields)
{
    fields.clear();
    CExcelReader r;
    if (!r.Open(file, sheet))
        return -1;
    fields = r.GetFieldNames();
    return int(fields.size());
}
