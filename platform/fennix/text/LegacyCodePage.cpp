#include "platform/fennix/text/LegacyCodePage.h"

#include "platform/fennix/config/FileRead.h"

#include <QStringDecoder>

#include <iconv.h>

#include <cerrno>

#include <vector>

namespace {

QString& Page()
{
    static QString page = QStringLiteral("CP1252");
    return page;
}

// A converter for one call: iconv keeps a shift state, so none is shared.
class CIconv
{
public:
    CIconv(const QString& to, const QString& from)
        : m_cd(iconv_open(to.toLatin1().constData(), from.toLatin1().constData()))
    {
    }
    ~CIconv()
    {
        if (IsValid())
            iconv_close(m_cd);
    }
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;
    bool IsValid() const { return m_cd != iconv_t(-1); }
    iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

} // namespace

bool gf_SetLegacyCodePage(const QString& name)
{
    if (name.isEmpty() || !CIconv(QStringLiteral("UTF-8"), name).IsValid())
        return false;
    Page() = name;
    return true;
}

QString gf_GetLegacyCodePage()
{
    return Page();
}

QString gf_DecodeLegacy(const QByteArray& data)
{
    CIconv cv(QStringLiteral("UTF-8"), Page());
    if (!cv.IsValid())
        return QString::fromLatin1(data);
    QByteArray out;
    std::vector<char> buf(4096);
    char* in = const_cast<char*>(data.constData());
    size_t inLeft = size_t(data.size());
    while (inLeft > 0) {
        char* op = buf.data();
        size_t outLeft = buf.size();
        const size_t r = iconv(cv.Get(), &in, &inLeft, &op, &outLeft);
        out.append(buf.data(), qsizetype(op - buf.data()));
        if (r != size_t(-1))
            break;
        if (errno == E2BIG)
            continue;
        // A byte the page does not hold: mark it and go on after it.
        out.append("\xEF\xBF\xBD");
        ++in;
        --inLeft;
        iconv(cv.Get(), nullptr, nullptr, nullptr, nullptr);
    }
    return QString::fromUtf8(out);
}

quint32 gf_LegacyCode(char32_t code)
{
    if (code < 128)
        return quint32(code);
    CIconv cv(Page(), QStringLiteral("UTF-32LE"));
    if (!cv.IsValid())
        return quint32(code);
    char inBuf[4];
    for (int i = 0; i < 4; ++i)
        inBuf[i] = char((quint32(code) >> (8 * i)) & 0xFF);
    char outBuf[8];
    char* ip = inBuf;
    char* op = outBuf;
    size_t inLeft = sizeof inBuf, outLeft = sizeof outBuf;
    if (iconv(cv.Get(), &ip, &inLeft, &op, &outLeft) == size_t(-1))
        return quint32(code);
    const auto* b = reinterpret_cast<const unsigned char*>(outBuf);
    switch (op - outBuf) {
    case 1: return b[0];
    case 2: return quint32(b[0]) << 8 | b[1];
    default: return quint32(code);   // stateful or wider encodings index nothing here
    }
}

bool gf_ReadTextFile(const QString& path, QString& text, qint64 maxBytes, QString* why)
{
    QByteArray data;
    if (const int r = gf_ReadRegularFile(path, data, maxBytes); r != FILEREAD_OK) {
        if (why)
            *why = gf_FileReadMessage(r, path, maxBytes);
        return false;
    }
    text = gf_DecodeTextFile(data);
    return true;
}

QString gf_DecodeTextFile(const QByteArray& data)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (utf8.hasError())
        text = gf_DecodeLegacy(data);
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    return text;
}

QStringList gf_TextLines(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char('\r'));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
