#include "platform/fennix/text/BarCode.h"
#include "platform/gometa/UnitScale.h"

#include "platform/fennix/config/Registry.h"

#include <QUrl>
#include <iconv.h>
#include <zint.h>

#include <map>
#include <optional>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int OWN = 0;

const std::vector<BarCodeType> kTypes = {
    {"EAN-13", false, "INFO_EAN13", 316, BARCODE_EANX},
    {"EAN-13+2", false, "INFO_EAN13_2", 10017, BARCODE_EANX},
    {"EAN-13+5", false, "INFO_EAN13_5", 10018, BARCODE_EANX},
    {"EAN-8", false, "INFO_EAN8", 5002, BARCODE_EANX},
    {"EAN-8+2", false, "INFO_EAN8_2", 10020, BARCODE_EANX},
    {"EAN-8+5", false, "INFO_EAN8_5", 10019, BARCODE_EANX},
    {"UPC-A", false, "INFO_UPCA", 5003, BARCODE_UPCA},
    {"UPC-A+2", false, "INFO_UPCA_2", 10021, BARCODE_UPCA},
    {"UPC-A+5", false, "INFO_UPCA_5", 10022, BARCODE_UPCA},
    {"UPC-E", false, "INFO_UPCE", 5004, BARCODE_UPCE},
    {"UPC-E+2", false, "INFO_UPCE_2", 10023, BARCODE_UPCE},
    {"UPC-E+5", false, "INFO_UPCE_5", 10024, BARCODE_UPCE},
    {"Code 39", false, "INFO_CODE39", 5000, BARCODE_CODE39},
    {"Code 93", false, "INFO_CODE93", 5010, BARCODE_CODE93},
    {"Code 25", false, "INFO_CODE25", 5006, BARCODE_C25IND},
    {"Code 128A", false, "INFO_CODE128A", 5013, BARCODE_CODE128},
    {"Code 128B", false, "INFO_CODE128B", 5013, BARCODE_CODE128},
    {"Code 128C", false, "INFO_CODE128C", 5013, BARCODE_CODE128},
    {"Code 128Optimized", false, "INFO_CODE128OPTMIZE", 5013, BARCODE_CODE128},
    {"EAN 128A", false, "INFO_EAN128A", 5013, BARCODE_CODE128},
    {"EAN 128B", false, "INFO_EAN128B", 5013, BARCODE_CODE128},
    {"GS1-128", false, "INFO_GS1", 398, BARCODE_GS1_128},
    {"EAN 128C", false, "INFO_EAN128C", 5013, BARCODE_CODE128},
    {"ITF 25", false, "INFO_CODEINTER25", 5008, BARCODE_C25INTER},
    {"CodaBar", false, "INFO_CODECODABAR", 5008, BARCODE_CODABAR},
    {"PDF417", true, "INFO_CODEPDF417", 5014, BARCODE_PDF417},
    {"DATAMATRIX", true, "INFO_CODEDATAMTX", 5017, BARCODE_DATAMATRIX},
    {"DATAMATRIX_GS1", true, "INFO_CODEDATAMTX", 5017, BARCODE_DATAMATRIX},
    {"QRCODE", true, "INFO_QRCODE", 339, BARCODE_QRCODE},
    {"MicroQRCODE", true, "INFO_MICROQRCODE", 10025, BARCODE_MICROQR},
    {"CHINESE-SENSIBLE CODE", true, "INFO_CICODE", 10004, BARCODE_HANXIN},
    {"GMCODE", true, "INFO_GMCODE", 396, BARCODE_GRIDMATRIX},
    {"AZTECCODE", true, "INFO_AZTEC", 10026, BARCODE_AZTEC},
    {"USER DEFINE", true, "INFO_USERDEFINE", 338, OWN},
};

struct ZintSymbol
{
    zint_symbol* p = ZBarcode_Create();
    ~ZintSymbol() { ZBarcode_Delete(p); }
};

// The iconv name of a code page for the linear codes; the default page is Latin-1. The list's
// entries "ANSI(7Bit 1252)" and "Latin-1(ISO 8859-1)" store 437 and 850 and encode as their
// labels say; records written before hold 1252 and 28591 for them.
const char* IconvName(int page)
{
    switch (page) {
    case 437:
    case 1252: return "CP1252";
    case 932: return "CP932";
    case 949: return "CP949";
    case 936: return "CP936";
    case 950: return "CP950";
    case 65001: return "UTF-8";
    default: return "ISO-8859-1";
    }
}

struct Iconv
{
    iconv_t cd;
    explicit Iconv(const char* to) : cd(iconv_open(to, "UTF-8")) {}
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    ~Iconv()
    {
        if (cd != iconv_t(-1))
            iconv_close(cd);
    }
    // One character's UTF-8 bytes in the page; false when the page has no such character.
    bool Convert(const QByteArray& utf8, QByteArray& out) const
    {
        if (cd == iconv_t(-1))
            return false;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        QByteArray in = utf8;
        char buf[16];
        char* ip = in.data();
        size_t il = size_t(in.size());
        char* op = buf;
        size_t ol = sizeof buf;
        if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || il != 0)
            return false;
        if (iconv(cd, nullptr, nullptr, &op, &ol) == size_t(-1))
            return false;
        out.append(buf, qsizetype(op - buf));
        return true;
    }
};

// Text to bytes: UTF-8 for the 2-D codes (zint converts to the ECI's page), the record's
// code page for the linear ones. Tilde escapes give raw bytes. False when a character has no
// byte in the page or an escape is malformed.
bool ToBytes(const QString& text, bool utf8, int page, bool tilde, QByteArray& out, bool& raw)
{
    raw = false;
    out.clear();
    std::optional<Iconv> conv;
    if (!utf8)
        conv.emplace(IconvName(page));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (tilde && c == u'~') {
            if (i + 1 < text.size() && text[i + 1] == u'~') {
                out.append('~');
                ++i;
                continue;
            }
            if (i + 4 < text.size() && text[i + 1] == u'd') {
                bool ok = false;
                const QString digits = text.mid(i + 2, 3);
                const int v = digits.toInt(&ok);
                if (!ok || v > 255 || !digits.front().isDigit())
                    return false;
                out.append(char(v));
                raw = true;
                i += 4;
                continue;
            }
            return false;
        }
        // A character outside the basic plane comes as a surrogate pair.
        qsizetype n = 1;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            n = 2;
        else if (c.isSurrogate())
            return false;
        const QByteArray one = text.mid(i, n).toUtf8();
        i += n - 1;
        if (utf8)
            out.append(one);
        else if (!conv->Convert(one, out))
            return false;
    }
    return true;
}

int EciOfPage(int page)
{
    switch (page) {
    case 437:
    case 1252: return 21;
    case 850:
    case 28591: return 3;
    case 932: return 20;
    case 949: return 30;
    case 936: return 29;
    case 950: return 28;
    case 65001: return 26;
    default: return 0;
    }
}

// Our rules beyond zint's: lengths of the EAN/UPC kinds, Code 128 subsets.
bool OwnRules(const QString& type, const QString& text, QString& zintText)
{
    zintText = text;
    struct Fixed { const char* base; int len; };
    static const Fixed fixed[] = {{"EAN-13", 12}, {"EAN-8", 7}, {"UPC-A", 11}, {"UPC-E", 7}};
    for (const Fixed& f : fixed) {
        if (!type.startsWith(QLatin1String(f.base)))
            continue;
        int addon = type.endsWith(QLatin1String("+2")) ? 2 : type.endsWith(QLatin1String("+5")) ? 5 : 0;
        if (addon == 0 && type != QLatin1String(f.base))
            continue;
        for (QChar c : text)
            if (!c.isDigit() || c.unicode() > 127)
                return false;
        const qsizetype base = text.size() - addon;
        if (base != f.len && base != f.len + 1)
            return false;
        zintText = addon ? text.left(base) + u'+' + text.mid(base) : text;
        return true;
    }
    if (type == QLatin1String("Code 39") || type == QLatin1String("Code 93")) {
        // zint would mark lower case as upper case: a different text than typed.
        static const QString set = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ -.$/+%");
        for (QChar c : text)
            if (!set.contains(c))
                return false;
    } else if (type == QLatin1String("Code 128C") || type == QLatin1String("EAN 128C")) {
        for (QChar c : text)
            if (!c.isDigit() && c != u'[' && c != u']')
                return false;
    } else if (type == QLatin1String("Code 128A") || type == QLatin1String("EAN 128A")) {
        for (QChar c : text)
            if (c.unicode() > 95)
                return false;
    } else if (type == QLatin1String("Code 128B") || type == QLatin1String("EAN 128B")) {
        for (QChar c : text)
            if (c.unicode() < 32 || c.unicode() > 127)
                return false;
    }
    return true;
}

bool EncodeUserDefined(const CBarCodeFont& f, const QString& text, BarCodeSymbol& out)
{
    const int rows = std::clamp(f.m_nParam[0], 3, 90), cols = std::clamp(f.m_nParam[1], 3, 90);
    out.rows = rows;
    out.cols = cols;
    out.linear = false;
    out.dark.clear();
    for (QChar c : text) {
        if (c == u'0' || c == u'1')
            out.dark.push_back(c == u'1');
        else if (!c.isSpace())
            return false;
    }
    return out.dark.size() == size_t(rows) * size_t(cols);
}

// Code 128 in one forced subset (zint always picks its own): A, B or C, with FNC1 after the
// start for the EAN kinds. Returns false for a character outside the subset.
const char* const kCode128[106] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232"};

bool EncodeCode128Set(const QString& type, const QString& text, BarCodeSymbol& out)
{
    const QChar set = type.back();
    const bool ean = type.startsWith(QLatin1String("EAN"));
    std::vector<int> values{set == u'A' ? 103 : set == u'B' ? 104 : 105};
    if (ean)
        values.push_back(102);
    if (set == u'C') {
        // An odd count of digits takes a leading zero.
        const QString digits = text.size() % 2 ? QStringLiteral("0") + text : text;
        for (qsizetype i = 0; i < digits.size(); i += 2) {
            if (!digits[i].isDigit() || !digits[i + 1].isDigit() || digits[i].unicode() > 127 || digits[i + 1].unicode() > 127)
                return false;
            values.push_back((digits[i].unicode() - '0') * 10 + digits[i + 1].unicode() - '0');
        }
    } else {
        for (QChar c : text) {
            const int u = c.unicode();
            if (set == u'A' && u < 32)
                values.push_back(u + 64);
            else if (u >= 32 && u <= (set == u'A' ? 95 : 127))
                values.push_back(u - 32);
            else
                return false;
        }
    }
    int sum = values[0];
    for (size_t i = 1; i < values.size(); ++i)
        sum += int(i) * values[i];
    values.push_back(sum % 103);
    out = BarCodeSymbol();
    auto put = [&](const char* widths) {
        bool dark = true;
        for (const char* w = widths; *w; ++w, dark = !dark)
            out.dark.insert(out.dark.end(), size_t(*w - '0'), dark ? 1 : 0);
    };
    for (int v : values)
        put(kCode128[v]);
    put("2331112");
    out.rows = 1;
    out.cols = int(out.dark.size());
    out.linear = true;
    return true;
}

}  // namespace

const std::vector<BarCodeType>& BarCodeTypes() { return kTypes; }

const BarCodeType* FindBarCodeType(const QString& name)
{
    for (const BarCodeType& t : kTypes)
        if (name == QLatin1String(t.name))
            return &t;
    return nullptr;
}

QStringList BarCodeLevels(const QString& type)
{
    if (type == QLatin1String("QRCODE"))
        return {"L", "M", "Q", "H"};
    if (type == QLatin1String("CHINESE-SENSIBLE CODE"))
        return {"L1", "L2", "L3", "L4"};
    if (type == QLatin1String("GMCODE"))
        return {"L1", "L2", "L3", "L4", "L5"};
    QStringList l;
    const int n = type == QLatin1String("AZTECCODE") ? 100 : 9;
    for (int i = 0; i < n; ++i)
        l << QString::number(i);
    return l;
}

QStringList BarCodeSizes(const QString& type, const QString& vword)
{
    QStringList l;
    auto square = [&](int side, const QString& head) { l << QStringLiteral("%1(%2x%2)").arg(head).arg(side); };
    if (type == QLatin1String("DATAMATRIX") || type == QLatin1String("DATAMATRIX_GS1")) {
        for (int s : {10, 12, 14, 16, 18, 20, 22, 24, 26, 32, 36, 40, 44, 48, 52, 64, 72, 80, 88, 96, 104, 120, 132, 144})
            l << QStringLiteral("%1 x %1").arg(s);
        l << "8 x 18" << "8 x 32" << "12 x 26" << "12 x 36" << "16 x 36" << "16 x 48";
    } else if (type == QLatin1String("QRCODE")) {
        for (int v = 1; v <= 40; ++v)
            square(4 * v + 17, vword + QString::number(v));
    } else if (type == QLatin1String("MicroQRCODE")) {
        for (int v = 1; v <= 4; ++v)
            square(2 * v + 9, QStringLiteral("M%1").arg(v));
    } else if (type == QLatin1String("CHINESE-SENSIBLE CODE")) {
        for (int v = 1; v <= 84; ++v)
            square(2 * v + 21, vword + QString::number(v));
    } else if (type == QLatin1String("GMCODE")) {
        for (int v = 1; v <= 13; ++v)
            square(12 * v + 6, vword + QString::number(v));
    } else if (type == QLatin1String("AZTECCODE")) {
        for (int v = 1; v <= 4; ++v)
            square(4 * v + 11, QString::number(v));
        for (int v = 1; v <= 32; ++v) {
            const int add = v <= 4 ? 15 : v <= 11 ? 17 : v <= 19 ? 19 : v <= 26 ? 21 : 23;
            square(4 * v + add, QString::number(v));
        }
    }
    return l;
}

bool EncodeBarCode(const CBarCodeFont& f, const QString& text, BarCodeSymbol& out)
{
    const QString type = f.GetFontName();
    const BarCodeType* t = FindBarCodeType(type);
    if (!t || text.isEmpty())
        return false;
    if (t->symbology == OWN)
        return EncodeUserDefined(f, text, out);
    static const QStringList forced = {"Code 128A", "Code 128B", "Code 128C", "EAN 128A", "EAN 128B", "EAN 128C"};
    if (forced.contains(type))
        return EncodeCode128Set(type, text, out);
    QString zt;
    if (!OwnRules(type, text, zt))
        return false;
    QByteArray bytes;
    bool raw = false;
    if (!ToBytes(zt, t->matrix, f.m_nCodePage, f.Flag(BCF_TILDE), bytes, raw))
        return false;

    ZintSymbol s;
    if (!s.p)
        return false;
    zint_symbol* z = s.p;
    z->symbology = t->symbology;
    z->input_mode = DATA_MODE;
    const int level = f.m_nParam[2], size = f.m_nParam[3];
    const bool gs1 = t->symbology == BARCODE_GS1_128 || type == QLatin1String("DATAMATRIX_GS1");
    if (gs1) {
        z->input_mode = GS1_MODE;
    } else if (t->matrix && !raw) {
        z->input_mode = UNICODE_MODE;
        if (t->symbology != BARCODE_MICROQR)
            z->eci = EciOfPage(f.m_nCodePage);
    }
    switch (t->symbology) {
    case BARCODE_CODE39:
    case BARCODE_C25INTER:
        z->option_2 = f.Flag(BCF_CHECKNUM) ? 1 : 0;
        break;
    case BARCODE_PDF417: {
        if (f.Flag(BCF_SHORTPDF417))
            z->symbology = BARCODE_PDF417COMP;
        z->option_1 = level >= 0 && level <= 8 ? level : -1;
        const int cols = f.m_nParam[1];
        if (cols > 30)
            return false;
        if (cols >= 1)
            z->option_2 = cols;
        if (f.m_nParam[0] > 3)
            z->option_3 = std::min(f.m_nParam[0], 90);
        break;
    }
    case BARCODE_DATAMATRIX:
        if (size >= 1 && size <= 30)
            z->option_2 = size;
        z->option_3 = DM_SQUARE;
        if (size > 24)
            z->option_3 = 0;
        break;
    case BARCODE_QRCODE:
        z->option_1 = level >= 0 && level <= 3 ? level + 1 : 1;
        if (size >= 1 && size <= 40)
            z->option_2 = size;
        break;
    case BARCODE_MICROQR:
        if (size >= 1 && size <= 4)
            z->option_2 = size;
        break;
    case BARCODE_HANXIN:
        z->option_1 = level >= 0 && level <= 3 ? level + 1 : 1;
        if (size >= 1 && size <= 84)
            z->option_2 = size;
        break;
    case BARCODE_GRIDMATRIX:
        z->option_1 = level >= 0 && level <= 4 ? level + 1 : 1;
        if (size >= 1 && size <= 13)
            z->option_2 = size;
        break;
    case BARCODE_AZTEC:
        // The level is a percentage of error correction; zint knows four steps.
        if (level > 0 && level <= 99)
            z->option_1 = level <= 10 ? 1 : level <= 23 ? 2 : level <= 36 ? 3 : 4;
        if (size >= 1 && size <= 36)
            z->option_2 = size;
        break;
    default:
        break;
    }
    const int r = ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
    if (r >= ZINT_ERROR || r == ZINT_WARN_NONCOMPLIANT || z->rows < 1 || z->width < 1)
        return false;
    out.linear = !t->matrix;
    if (t->symbology == BARCODE_PDF417)
        out.minRowHeight = 3;
    out.text = QString::fromUtf8(reinterpret_cast<const char*>(z->text));
    out.rows = out.linear ? 1 : z->rows;
    out.cols = z->width;
    out.dark.assign(size_t(out.rows) * size_t(out.cols), 0);
    for (int y = 0; y < out.rows; ++y)
        for (int x = 0; x < out.cols; ++x)
            out.dark[size_t(y) * size_t(out.cols) + size_t(x)] = (z->encoded_data[y][x >> 3] >> (x & 7)) & 1;
    return true;
}

namespace {

// A dark area of the symbol: a rectangle, or the ellipse within it (circle modules). The fill
// of a module that joins the next one of its run reaches the side they share, so the lines of
// the two meet end to end.
struct DarkArea
{
    double x0, y0, x1, y1;
    bool round = false;
    bool joinLeft = false, joinRight = false;
    // A dark module below or above in the same dark area: the compensation leaves that side.
    bool darkBelow = false, darkAbove = false;
    // A run of 2-D modules: where its modules stand in the filled areas (none: -1).
    int firstModule = -1, modules = 0;
};

// What the symbol marks before the beam is allowed for: the areas outlined, the areas filled
// (each module or, with inter-hatch lines, each run) and the single points of point mode.
struct DarkLayout
{
    std::vector<DarkArea> outlined, filled;
    std::vector<Pt2d> points;
};

// How far the marked path keeps inside a dark area's edge: half the beam, so that the spot's
// edge lies on the module's, plus half the compensation on the sides it narrows. Between two
// modules of one dark area only half the beam: the area is narrowed as a whole.
struct Inset
{
    double x = 0.0, y = 0.0;
    double inner = 0.0;
};

constexpr double kEps = 1e-9;

// An area too narrow for the inset in one direction is marked as one line through its middle.
bool MarkAsLine(BarCodeGeometry& g, double a, double b, double lo, double hi, double cx, double cy)
{
    if (a <= b + kEps && lo <= hi + kEps)
        return false;
    if (a > b + kEps && lo > hi + kEps)
        g.lines.push_back({Pt2d{cx, cy}, Pt2d{cx, cy}});
    else if (a > b + kEps)
        g.lines.push_back({Pt2d{cx, lo}, Pt2d{cx, hi}});
    else
        g.lines.push_back({Pt2d{a, cy}, Pt2d{b, cy}});
    return true;
}

// The outline of a run of 2-D modules, each module's bottom and top inset as its fill is (the
// compensation leaves the sides a dark module shares): a staircase. False when a module is
// too low for its insets.
bool OutlineRun(BarCodeGeometry& g, const DarkArea& d, const Inset& in, const std::vector<DarkArea>& filled)
{
    std::vector<const DarkArea*> ms;
    for (int i = 0; i < d.modules; ++i)
        ms.push_back(&filled[size_t(d.firstModule + i)]);
    // Mirroring reversed them.
    std::sort(ms.begin(), ms.end(), [](const DarkArea* l, const DarkArea* r) { return l->x0 < r->x0; });
    auto lo = [&](const DarkArea* m) { return m->y0 + (m->darkBelow ? in.inner : in.y); };
    auto hi = [&](const DarkArea* m) { return m->y1 - (m->darkAbove ? in.inner : in.y); };
    const double a = d.x0 + in.x, b = d.x1 - in.x;
    if (a > b + kEps)
        return false;
    for (const DarkArea* m : ms)
        if (lo(m) > hi(m) + kEps)
            return false;
    std::vector<Pt2d> poly{{a, lo(ms.front())}};
    for (size_t i = 0; i + 1 < ms.size(); ++i)
        if (lo(ms[i]) != lo(ms[i + 1])) {
            poly.push_back({ms[i]->x1, lo(ms[i])});
            poly.push_back({ms[i]->x1, lo(ms[i + 1])});
        }
    poly.push_back({b, lo(ms.back())});
    poly.push_back({b, hi(ms.back())});
    for (size_t i = ms.size() - 1; i > 0; --i)
        if (hi(ms[i]) != hi(ms[i - 1])) {
            poly.push_back({ms[i]->x0, hi(ms[i])});
            poly.push_back({ms[i]->x0, hi(ms[i - 1])});
        }
    poly.push_back({a, hi(ms.front())});
    poly.push_back(poly.front());
    g.outlines.push_back(std::move(poly));
    return true;
}

void OutlineArea(BarCodeGeometry& g, const DarkArea& d, const Inset& in, const std::vector<DarkArea>& filled)
{
    if (d.modules > 0 && OutlineRun(g, d, in, filled))
        return;
    const double cx = (d.x0 + d.x1) / 2.0, cy = (d.y0 + d.y1) / 2.0;
    if (d.round) {
        const double rx = (d.x1 - d.x0) / 2.0 - in.x, ry = (d.y1 - d.y0) / 2.0 - in.y;
        if (MarkAsLine(g, cx - rx, cx + rx, cy - ry, cy + ry, cx, cy))
            return;
        std::vector<Pt2d> poly;
        poly.reserve(25);
        for (int a = 0; a <= 24; ++a) {
            const double t = 2.0 * std::numbers::pi * (a % 24) / 24.0;
            poly.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
        }
        g.outlines.push_back(std::move(poly));
        return;
    }
    const double a = d.x0 + in.x, b = d.x1 - in.x, lo = d.y0 + in.y, hi = d.y1 - in.y;
    if (!MarkAsLine(g, a, b, lo, hi, cx, cy))
        g.outlines.push_back({{a, lo}, {b, lo}, {b, hi}, {a, hi}, {a, lo}});
}

// Fill lines dist apart from one inset edge towards the other: across the rows of a 2-D code
// (horizontal lines), along the bars of a linear one (vertical lines). Delete-centre drops the
// middle lines of each area.
void FillArea(BarCodeGeometry& g, const CBarCodeFont& f, const DarkArea& d, const Inset& in, bool alongBars)
{
    const double dist = f.m_dParam[15];
    if (!(dist > 0.0))
        return;
    const double a = d.joinLeft ? d.x0 : d.x0 + in.x, b = d.joinRight ? d.x1 : d.x1 - in.x;
    const double lo = d.y0 + (d.darkBelow ? in.inner : in.y), hi = d.y1 - (d.darkAbove ? in.inner : in.y);
    // An area marked as one line needs no fill.
    if (a > b + kEps || lo > hi + kEps)
        return;
    const double from = alongBars ? a : lo, to = alongBars ? b : hi;
    int n = int(std::floor((to - from) / dist + kEps)) + 1;
    // Below a dark module the last line lies on the inset edge, where the module above takes over.
    const bool last = !alongBars && d.darkAbove && from + (n - 1) * dist < to - kEps;
    n += last ? 1 : 0;
    const int drop = f.m_nDelCenter ? std::clamp(f.m_nDelCount[0], 0, n) : 0;
    const int first = (n - drop) / 2;
    const double cx = (d.x0 + d.x1) / 2.0, cy = (d.y0 + d.y1) / 2.0;
    const double rx = (d.x1 - d.x0) / 2.0 - in.x, ry = (d.y1 - d.y0) / 2.0 - in.y;
    for (int i = 0; i < n; ++i) {
        if (i >= first && i < first + drop)
            continue;
        const double t = last && i == n - 1 ? to : from + i * dist;
        if (alongBars) {
            g.lines.push_back({Pt2d{t, lo}, Pt2d{t, hi}});
        } else if (!d.round) {
            g.lines.push_back({Pt2d{a, t}, Pt2d{b, t}});
        } else if (ry > kEps) {
            // A chord of the inset ellipse; its ends touch the outline.
            const double v = (t - cy) / ry;
            const double half = rx * std::sqrt(std::max(0.0, 1.0 - v * v));
            if (half > kEps)
                g.lines.push_back({Pt2d{cx - half, t}, Pt2d{cx + half, t}});
        }
    }
}

}  // namespace

bool BuildBarCode(const CBarCodeFont& f, const QString& text, BarCodeGeometry& g, double placedX, double placedY)
{
    g = BarCodeGeometry();
    BarCodeSymbol s;
    if (!EncodeBarCode(f, text.trimmed(), s))
        return false;
    const double narrow = f.m_dWidth > 0.0 ? f.m_dWidth : 0.25;
    const double qt = std::max(0.0, f.m_dParam[9]), ql = std::max(0.0, f.m_dParam[10]);
    const double qr = std::max(0.0, f.m_dParam[12]), qb = std::max(0.0, f.m_dParam[13]);
    const bool bw = f.Flag(BCF_BWREVERSE);

    DarkLayout lay;
    double barLeft = ql, barRight = ql;
    // A point module's cell (2-D codes).
    double cellW = 0.0, cellH = 0.0;
    if (s.linear) {
        const double h = f.m_dHeight > 0.0 ? f.m_dHeight : 10.0;
        // Runs per character of the codes whose characters stand apart: the last is the gap.
        const QString type = f.GetFontName();
        const int perChar = type == QLatin1String("Code 39") ? 10 : type == QLatin1String("CodaBar") ? 8 : 0;
        double x = ql;
        for (int c = 0, run = 0; c < s.cols; ++run) {
            const bool dark = s.At(0, c);
            int k = 1;
            while (c + k < s.cols && s.At(0, c + k) == dark)
                ++k;
            double scale = k <= 4 ? f.m_dParam[(dark ? 0 : 4) + k - 1] : 0.0;
            if (perChar && !dark && run % perChar == perChar - 1 && c + k < s.cols && f.m_dParam[8] > 0.0)
                scale = f.m_dParam[8];
            double w = scale > 0.0 ? scale * narrow : k * narrow;
            // The middle quiet zone parts an EAN or UPC code from its add-on (the one light
            // run wider than four modules inside it).
            if (!dark && k > 4 && c > 0 && c + k < s.cols && f.m_dParam[11] > 0.0)
                w = f.m_dParam[11];
            if (dark)
                lay.outlined.push_back({x, qb, x + w, qb + h});
            x += w;
            c += k;
        }
        lay.filled = lay.outlined;
        barRight = x;
        g.width = x + qr;
        g.height = qb + h + qt;
    } else {
        const double side = narrow;
        const bool circle = f.Flag(BCF_CIRCLEMODE) && !f.Flag(BCF_RECTMODE);
        const bool rect = f.Flag(BCF_RECTMODE);
        const bool point = f.Flag(BCF_POINTMODE) && !circle && !rect;
        const double mh = f.m_dParam[14] > 0.0 ? f.m_dParam[14] : side;
        const double rowH = s.minRowHeight > 0 ? std::max(s.minRowHeight * side, f.m_dHeight / s.rows) : side;
        // A module's points share its cells, one above the other.
        cellW = side;
        cellH = rowH / std::clamp(f.m_nPointCount, 1, 5);
        barRight = ql + s.cols * side;
        g.width = ql + s.cols * side + qr;
        g.height = qb + s.rows * rowH + qt;
        // Black/white reverse: the light modules of the whole area within the quiet zone.
        const int mr = bw ? int(std::ceil(qt / rowH - 1e-9)) : 0, ml = bw ? int(std::ceil(ql / side - 1e-9)) : 0;
        const int mri = bw ? int(std::ceil(qr / side - 1e-9)) : 0, mb = bw ? int(std::ceil(qb / rowH - 1e-9)) : 0;
        const size_t cells = size_t(s.rows + mr + mb) * size_t(s.cols + ml + mri);
        lay.outlined.reserve(cells / 2);
        lay.filled.reserve(cells / 2);
        auto darkAt = [&](int r, int c) {
            const bool in = r >= 0 && c >= 0 && r < s.rows && c < s.cols;
            const bool d = in && s.At(r, c);
            return bw ? !d : d;
        };
        for (int r = -mr; r < s.rows + mb; ++r) {
            const double y0 = qb + (s.rows - 1 - r) * rowH;
            for (int c = -ml; c < s.cols + mri;) {
                if (!darkAt(r, c)) {
                    ++c;
                    continue;
                }
                int k = 1;
                while (c + k < s.cols + mri && darkAt(r, c + k))
                    ++k;
                for (int i = 0; i < k; ++i) {
                    const double x0 = ql + (c + i) * side, cx = x0 + side / 2.0, cy = y0 + rowH / 2.0;
                    if (point) {
                        const int n = std::clamp(f.m_nPointCount, 1, 5);
                        for (int p = 0; p < n; ++p)
                            lay.points.push_back({cx, y0 + rowH * (p + 0.5) / n});
                    } else if (circle || rect) {
                        // Each module a shape of its own, outlined and filled.
                        const double w = circle ? mh : side;
                        DarkArea d{cx - w / 2.0, cy - mh / 2.0, cx + w / 2.0, cy + mh / 2.0, circle};
                        lay.outlined.push_back(d);
                        lay.filled.push_back(d);
                    } else if (!f.m_nInterHatch) {
                        lay.filled.push_back({x0, y0, x0 + side, y0 + rowH, false, i > 0, i + 1 < k,
                                              darkAt(r + 1, c + i), darkAt(r - 1, c + i)});
                    }
                }
                if (!point && !circle && !rect) {
                    DarkArea run{ql + c * side, y0, ql + (c + k) * side, y0 + rowH};
                    if (!f.m_nInterHatch) {
                        run.firstModule = int(lay.filled.size()) - k;
                        run.modules = k;
                    }
                    lay.outlined.push_back(run);
                    if (f.m_nInterHatch)
                        lay.filled.push_back(run);
                }
                c += k;
            }
        }
    }

    // Reverse mirrors; fixed size scales to the fixed width and height, and the placement scales
    // further. They act on the dark areas, so the beam's inset and the fill's line distance
    // below stay as asked.
    double fx = 1.0, fy = 1.0;
    if (f.m_nFixedSize && f.m_dExtra[1] > 0.0 && f.m_dExtra[2] > 0.0 && g.width > 0.0 && g.height > 0.0) {
        fx = f.m_dExtra[1] / g.width;
        fy = f.m_dExtra[2] / g.height;
    }
    const double px = placedX > 0.0 && std::isfinite(placedX) ? placedX : 1.0;
    const double py = placedY > 0.0 && std::isfinite(placedY) ? placedY : 1.0;
    const double sx = fx * px, sy = fy * py;
    const bool mirror = f.Flag(BCF_REVERSE);
    const double fullWidth = g.width;
    auto mapX = [&](double x) { return (mirror ? fullWidth - x : x) * sx; };
    auto map = [&](DarkArea& d) {
        const double a = mapX(d.x0), b = mapX(d.x1);
        d.x0 = std::min(a, b);
        d.x1 = std::max(a, b);
        d.y0 *= sy;
        d.y1 *= sy;
        if (mirror)
            std::swap(d.joinLeft, d.joinRight);
    };
    for (DarkArea& d : lay.outlined)
        map(d);
    for (DarkArea& d : lay.filled)
        map(d);
    for (Pt2d& p : lay.points)
        p = {mapX(p.x), p.y * sy};
    g.width *= sx;
    g.height *= sy;
    for (const DarkArea& d : lay.outlined) {
        g.frame += Box2d(d.x0, d.y0, d.x1, d.y1);
        const double w = s.linear ? d.x1 - d.x0 : std::min(d.x1 - d.x0, d.y1 - d.y0);
        g.narrowest = g.narrowest > 0.0 ? std::min(g.narrowest, w) : w;
    }
    for (const Pt2d& p : lay.points)
        g.frame += Box2d(p.x - cellW * sx / 2.0, p.y - cellH * sy / 2.0, p.x + cellW * sx / 2.0, p.y + cellH * sy / 2.0);

    const double beam = std::max(0.0, f.m_dExtra[0]) / 2.0, comp = f.m_dExtra[3] / 2.0;
    // Bars are narrowed across, 2-D modules all round.
    const Inset in{beam + comp, s.linear ? beam : beam + comp, beam};
    g.outlines.reserve(lay.outlined.size());
    for (const DarkArea& d : lay.outlined)
        OutlineArea(g, d, in, lay.filled);
    const double dist = f.m_dParam[15];
    if (dist > 0.0 && !lay.filled.empty()) {
        const double across = s.linear ? lay.filled.front().x1 - lay.filled.front().x0
                                       : lay.filled.front().y1 - lay.filled.front().y0;
        g.lines.reserve(g.lines.size() + lay.filled.size() * (size_t(std::max(0.0, across / dist)) + 1));
    }
    for (const DarkArea& d : lay.filled)
        FillArea(g, f, d, in, s.linear);
    g.points = std::move(lay.points);

    // The readable text under the bars: moved with them, never mirrored or stretched by fixed
    // size; the placement scales it as it scales the whole.
    if (f.Flag(BCF_SHOWTEXT) && f.GetFontName() != QLatin1String("USER DEFINE") && f.m_dTextHeight > 0.0) {
        g.text = BarCodeReadableText(f, text.trimmed(), s);
        const int n = int(g.text.size());
        if (n > 0) {
            double cw = f.m_dTextWidth > 0.0 ? f.m_dTextWidth : f.m_dTextHeight / 2.0;
            double step = cw + f.m_dTextSpace;
            double w = (n - 1) * step + cw, h = f.m_dTextHeight;
            if (f.m_nTextFixed && f.m_dTextFixedW > 0.0 && f.m_dTextFixedH > 0.0 && w > 0.0) {
                const double k = f.m_dTextFixedW / w;
                cw *= k;
                step *= k;
                w = f.m_dTextFixedW;
                h = f.m_dTextFixedH;
            }
            double cx = (barLeft + barRight) / 2.0 * fx;
            if (mirror)
                cx = g.width / px - cx;
            g.textOrigin = {(cx - w / 2.0 + f.m_dTextX) * px, (qb * fy - h + f.m_dTextY) * py};
            g.cellWidth = cw * px;
            g.cellHeight = h * py;
            g.cellStep = step * px;
        }
    }
    return true;
}

QString BarCodeReadableText(const CBarCodeFont& f, const QString& text, const BarCodeSymbol& s)
{
    const QString type = f.GetFontName();
    QString base = text;
    if (!s.text.isEmpty() && (f.Flag(BCF_SHOWCHECKNUM) || type == QLatin1String("GS1-128"))) {
        base = s.text;
        if (type == QLatin1String("Code 39"))
            base.remove(u'*');
    }
    if (!f.m_nUserText || f.GetUserText().isEmpty())
        return base;
    QString out;
    qsizetype next = 0;
    for (QChar c : f.GetUserText()) {
        if (c == u'#') {
            if (next < base.size())
                out += base[next];
            ++next;
        } else if (c == u'?') {
            ++next;
        } else {
            out += c;
        }
    }
    return out;
}

int CBarCodeFont::IsValid(const QString& text) const
{
    BarCodeSymbol s;
    return EncodeBarCode(*this, text.trimmed(), s) ? 1 : 0;
}

CBarCodeFont CBarCodeFont::InUnit(int unit)
{
    CBarCodeFont f;
    if (unit) {
        const double k = gf_MmToUnit(1.0, unit);
        for (double* v : {&f.m_dHeight, &f.m_dWidth, &f.m_dTextHeight, &f.m_dTextWidth})
            *v *= k;
        ScaleBarCodeLaserLengths(f, k);
    }
    return f;
}

CBarCodeFont CBarCodeFont::InCfgUnit()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    return InUnit(cfg ? cfg->m_nUnitType : 0);
}

int CBarCodeCoder::IsValid(const QString& text) const { return CBarCodeFont::IsValid(text); }

void NormaliseBarCode(CBarCodeFont& f)
{
    f.m_nParam[0] = std::clamp(f.m_nParam[0], 3, 90);
    f.m_nParam[1] = std::clamp(f.m_nParam[1], 3, 90);
    f.m_nPointCount = std::clamp(f.m_nPointCount, 1, 5);
    static const int pages[] = {0, 437, 850, 1252, 28591, 932, 949, 936, 950, 65001};
    if (std::find(std::begin(pages), std::end(pages), f.m_nCodePage) == std::end(pages))
        f.m_nCodePage = 65001;
    if (f.Flag(BCF_RECTMODE))
        f.SetFlag(BCF_CIRCLEMODE | BCF_POINTMODE, false);
    else if (f.Flag(BCF_CIRCLEMODE))
        f.SetFlag(BCF_POINTMODE, false);
}

namespace {

// Every value of the record by name; the step-stored ones and the rest alike.
template <typename Fn>
void ForEachValue(CBarCodeFont& f, Fn&& fn)
{
    for (int i = 0; i < 16; ++i)
        fn(QStringLiteral("d%1").arg(i), static_cast<int*>(nullptr), &f.m_dParam[i]);
    for (int i = 0; i < 4; ++i) {
        fn(QStringLiteral("n%1").arg(i), &f.m_nParam[i], nullptr);
        fn(QStringLiteral("e%1").arg(i), static_cast<int*>(nullptr), &f.m_dExtra[i]);
    }
    fn(QStringLiteral("h"), static_cast<int*>(nullptr), &f.m_dHeight);
    fn(QStringLiteral("w"), static_cast<int*>(nullptr), &f.m_dWidth);
    fn(QStringLiteral("flags"), &f.m_nFlags, nullptr);
    fn(QStringLiteral("page"), &f.m_nCodePage, nullptr);
    fn(QStringLiteral("points"), &f.m_nPointCount, nullptr);
    fn(QStringLiteral("interhatch"), &f.m_nInterHatch, nullptr);
    fn(QStringLiteral("fixed"), &f.m_nFixedSize, nullptr);
    fn(QStringLiteral("delcentre"), &f.m_nDelCenter, nullptr);
    fn(QStringLiteral("delcount0"), &f.m_nDelCount[0], nullptr);
    fn(QStringLiteral("delcount1"), &f.m_nDelCount[1], nullptr);
    fn(QStringLiteral("textpen"), &f.m_nTextPen, nullptr);
    fn(QStringLiteral("usertext"), &f.m_nUserText, nullptr);
    fn(QStringLiteral("textfixed"), &f.m_nTextFixed, nullptr);
    fn(QStringLiteral("contour"), &f.m_nContour, nullptr);
    fn(QStringLiteral("th"), static_cast<int*>(nullptr), &f.m_dTextHeight);
    fn(QStringLiteral("tw"), static_cast<int*>(nullptr), &f.m_dTextWidth);
    fn(QStringLiteral("tx"), static_cast<int*>(nullptr), &f.m_dTextX);
    fn(QStringLiteral("ty"), static_cast<int*>(nullptr), &f.m_dTextY);
    fn(QStringLiteral("ts"), static_cast<int*>(nullptr), &f.m_dTextSpace);
    fn(QStringLiteral("tfw"), static_cast<int*>(nullptr), &f.m_dTextFixedW);
    fn(QStringLiteral("tfh"), static_cast<int*>(nullptr), &f.m_dTextFixedH);
    // The readable text's three hatch blocks.
    for (int k = 0; k < 3; ++k) {
        CTolvexCfg::HatchBlock& b = f.m_hatch[k];
        const QString h = QStringLiteral("hatch%1.").arg(k);
        auto i = [&](const char* key, int* v) { fn(h + QLatin1String(key), v, nullptr); };
        auto d = [&](const char* key, double* v) { fn(h + QLatin1String(key), static_cast<int*>(nullptr), v); };
        i("enable", &b.m_bEnable);
        i("pen", &b.m_nPen);
        i("flags", &b.m_nFlags);
        d("edge", &b.m_dEdgeOffset);
        d("dist", &b.m_dLineDist);
        d("start", &b.m_dStartOffset);
        d("end", &b.m_dEndOffset);
        d("angle", &b.m_dAngle);
        d("autorotate", &b.m_dAutoRotateAngle);
        d("reduction", &b.m_dLineReduction);
        d("loopdist", &b.m_dLoopDist);
        d("step", &b.m_dBoardStep);
        i("loops", &b.m_nLoopNum);
        i("count", &b.m_nCount);
        i("inc", &b.m_bIncFill);
        d("incdist", &b.m_dIncLineDist);
        d("incloop", &b.m_dIncLoopDist);
    }
}

}  // namespace

void ScaleBarCodeLaserLengths(CBarCodeFont& f, double k)
{
    for (double* v : {&f.m_dExtra[0], &f.m_dExtra[3], &f.m_dParam[15]})
        *v = gb_ScaleLength(*v, k);
    for (CTolvexCfg::HatchBlock& b : f.m_hatch)
        b.ScaleLengths(k);
}

QString BarCodeToText(const CBarCodeFont& f)
{
    QStringList parts;
    CBarCodeFont& m = const_cast<CBarCodeFont&>(f);   // read only: ForEachValue serves both ways
    parts << QStringLiteral("type=%1").arg(f.m_nType);
    ForEachValue(m, [&](const QString& key, int* n, double* d) {
        parts << key + u'=' + (n ? QString::number(*n) : QString::number(*d, 'g', 17));
    });
    auto str = [](const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); };
    parts << QStringLiteral("name=") + str(f.GetFontName()) << QStringLiteral("format=") + str(f.GetFormat())
          << QStringLiteral("font=") + str(f.GetTextFontName()) << QStringLiteral("user=") + str(f.GetUserText());
    return parts.join(u';');
}

void BarCodeFromText(const QString& s, CBarCodeFont& f)
{
    std::map<QString, QString> kv;
    for (const QString& part : s.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq > 0)
            kv[part.left(eq)] = part.mid(eq + 1);
    }
    if (const auto it = kv.find(QStringLiteral("type")); it != kv.end())
        f.m_nType = qint16(it->second.toInt());
    ForEachValue(f, [&](const QString& key, int* n, double* d) {
        const auto it = kv.find(key);
        if (it == kv.end())
            return;
        bool ok = false;
        if (n) {
            const int v = it->second.toInt(&ok);
            if (ok)
                *n = v;
        } else {
            const double v = it->second.toDouble(&ok);
            if (ok && std::isfinite(v))
                *d = v;
        }
    });
    auto str = [&](const char* key, auto set) {
        const auto it = kv.find(QString::fromLatin1(key));
        if (it != kv.end())
            set(QUrl::fromPercentEncoding(it->second.toLatin1()));
    };
    str("name", [&](const QString& v) { f.SetFontName(v); });
    str("format", [&](const QString& v) { f.SetFormat(v); });
    str("font", [&](const QString& v) { f.SetTextFontName(v); });
    str("user", [&](const QString& v) { f.SetUserText(v); });
    NormaliseBarCode(f);
}
