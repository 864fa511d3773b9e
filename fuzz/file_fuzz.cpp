// Fuzz entry for the readers of settings and list files that come from outside: INI files
// (CQIniFile), the laser parameter library, position files, text list files, Excel list files,
// the camera calibration, the user file, the ring parameters, the board configuration and
// pictures (files, and pictures pasted from the clipboard). Each reader gets the input as a file,
// as the program gives it, and what it read is then used the way the program uses it (values
// looked up, lines stepped through, passwords checked, units converted, frames rectified).
//
// Files that carry a checksum are tried twice: as they are, and with magic, version and
// checksum made right, so that mutations reach the records instead of stopping at the checksum.
// An INI file must also keep its sections, keys and values when it is written back unchanged.
//
// Built with -fsanitize=fuzzer and FILE_FUZZ_READER set to a Reader this is the libFuzzer
// target of that reader (file_fuzz_ini, file_fuzz_users, ...). Built with FILE_FUZZ_SMOKE it is a
// plain program (file_fuzz_smoke) that feeds every reader seeds written by the program's own
// writers, their cuts, bit flips and mutations from a fixed seed. A crash, a hang or a runaway
// allocation is the failure. "file_fuzz_smoke --write-seeds DIR" writes the seeds as start
// corpora (one folder per reader).

#include "app/PosFile.h"
#include "platform/fennix/camera/CameraCalib.h"
#include "platform/fennix/text/ExcelReader.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/fennix/text/LegacyCodePage.h"
#include "platform/fennix/drawing/MarkParamLib.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/text/VarText.h"
#include "platform/fennix/model/EntBitmap.h"
#include "platform/imbrel/DIB.h"
#include "platform/zel1/ZelCfg.h"
#include "platform/zel1/ZelCfgUnit.h"
#include "plugins/halotype/RingParam.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The readers, numbered as the libFuzzer targets' FILE_FUZZ_READER.
enum Reader {
    READER_INI = 1,
    READER_PARAMLIB,
    READER_POS,
    READER_LIST,
    READER_EXCEL,
    READER_CALIB,
    READER_USERS,
    READER_RING,
    READER_BOARDCFG,
    READER_BITMAP,
    READER_COUNT = READER_BITMAP
};

#ifdef FILE_FUZZ_READER
Reader g_reader = Reader(FILE_FUZZ_READER);
#else
Reader g_reader = READER_INI;
#endif

// The readers' own files in memory: the writers' safe saves wait for the disk otherwise.
QString TempTemplate()
{
    const QString shm = QStringLiteral("/dev/shm");
    const bool inMemory = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable();
    return (inMemory ? shm : QDir::tempPath()) + QStringLiteral("/file_fuzz-XXXXXX");
}

struct Env
{
    Env() : dir(TempTemplate())
    {
        // The picture decoders' complaints about damaged files are expected here.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        cfg.m_nUnitType = 0;
        gf_SetCfg(&cfg);
    }
    ~Env() { gf_SetCfg(nullptr); }
    QString Write(const QByteArray& bytes, const QString& name) const
    {
        const QString path = dir.filePath(name);
        QFile::remove(path + QStringLiteral(".bad"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    CTolvexCfg cfg;
};

Env& TheEnv()
{
    static Env env;
    return env;
}

// Magic and version of the first file, and the checksum made right.
QByteArray FixChecked(QByteArray b, const QByteArray& head)
{
    if (b.size() < 12 || head.size() < 8)
        return b;
    b.replace(0, 8, head.left(8));
    qToLittleEndian(gf_Crc32(b.constData(), b.size() - 4), b.data() + b.size() - 4);
    return b;
}

// What the program keeps of an INI file: every section with its keys and values, in order.
QStringList IniState(const CQIniFile& ini)
{
    QStringList out;
    for (const QString& s : ini.GetSectionNames()) {
        out << QLatin1Char('[') + s + QLatin1Char(']');
        for (const auto& [k, v] : ini.GetKeyValues(s))
            out << k + QLatin1Char('=') + v;
    }
    return out;
}

void FuzzIni(const QByteArray& bytes)
{
    CQIniFile ini(TheEnv().Write(bytes, QStringLiteral("fuzz.ini")));
    if (!ini.ReadFile())
        return;
    const QStringList state = IniState(ini);
    for (const QString& s : ini.GetSectionNames())
        for (const QString& k : ini.GetKeyNames(s)) {
            ini.GetValueI(s, k);
            ini.GetValueF(s, k);
        }
    if (!ini.WriteFile())
        std::abort();
    CQIniFile again(ini.GetPath());
    // Text that is not whole Unicode cannot be written back as it was read.
    const bool wholeText = !QString::fromUtf8(bytes).contains(QChar::ReplacementCharacter)
                           && !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF");
    if (!again.ReadFile() || (wholeText && IniState(again) != state))
        std::abort();
    // Edits of what was read: a new key, a changed key, a section removed.
    ini.SetValue(QStringLiteral("FUZZ"), QStringLiteral("KEY"), QStringLiteral("value"));
    const QStringList sections = ini.GetSectionNames();
    if (!sections.isEmpty()) {
        const QStringList keys = ini.GetKeyNames(sections.first());
        if (!keys.isEmpty())
            ini.SetValueF(sections.first(), keys.first(), 1.5, 0);
        ini.DeleteSection(sections.last());
    }
    ini.WriteFile();
}

void FuzzParamLib(const QByteArray& bytes)
{
    CMarkParamLib lib;
    if (lib.LoadParamLib(TheEnv().Write(bytes, QStringLiteral("MarkParam.lib"))) != CMarkParamLib::LOAD_OK)
        return;
    for (int i = 0; i < lib.GetParamNum(); ++i)
        lib.FindParam(lib.GetParam(i)->m_strName);
    lib.SaveParamLib(TheEnv().dir.filePath(QStringLiteral("MarkParam.out")));
}

void FuzzPos(const QByteArray& bytes)
{
    const QString path = TheEnv().Write(bytes, QStringLiteral("fuzz.pos"));
    // A pick with an extent, and a flat one (a line).
    for (const Box2d& box : {Box2d(-5, -2, 20, 8), Box2d(0, 1, 10, 1)}) {
        CPosFile::Values v;
        QString error;
        if (CPosFile::Read(path, box, &v, &error))
            CPosFile::Place(box, v);
    }
}

void FuzzList(const QByteArray& bytes)
{
    const QString path = TheEnv().Write(bytes, QStringLiteral("list.txt"));
    CTextElementFile e;
    e.m_nFileKind = TEXTFILE_TXT;
    e.m_strPath = path;
    e.m_nIncrement = 1 + int(bytes.size() % 3);
    e.SetFlags32(TEXTSRC_AUTORESET);
    for (int part = 0; part < 8; ++part) {
        e.GetStr();
        e.StepNext();
    }
    e.StepBack();
    e.SetFlags32(TEXTSRC_READALL);
    e.GetStr();
}

void FuzzExcel(const QByteArray& bytes)
{
    const QString path = TheEnv().Write(bytes, QStringLiteral("list.xls"));
    CExcelReader reader;
    if (!reader.Open(path))
        return;
    const QStringList fields = reader.GetFieldNames();
    const int rows = reader.GetRowCount();
    QString value;
    for (const QString& f : fields)
        for (int row : {0, 1, rows / 2, rows - 1, rows})
            reader.GetValue(row, f, value);
    if (fields.isEmpty())
        return;
    // A list element over the first column, as a marking run steps through it.
    CTextElementFile e;
    e.m_nFileKind = TEXTFILE_EXCEL;
    e.m_strPath = path;
    e.m_strFieldName = fields.first();
    e.SetFlags32(TEXTSRC_AUTORESET);
    for (int part = 0; part < 4; ++part) {
        e.GetStr();
        e.StepNext();
    }
}

void FuzzCalib(const QByteArray& bytes)
{
    CCameraCalib calib;
    if (!calib.ReadCalibFile(TheEnv().Write(bytes, QStringLiteral("calib.ini"))) || !calib.HasMap())
        return;
    Pt2d c1, c2;
    calib.GetFieldCorners(c1, c2);
    const int w = calib.GetImageWidth(), h = calib.GetImageHeight();
    for (int bits : {8, 24}) {
        const qsizetype stride = (qsizetype(w) * bits / 8 + 3) / 4 * 4;
        std::vector<unsigned char> frame(size_t(stride * h), 128);
        calib.RectifyFrame(w, h, bits, frame.data());
    }
}

void FuzzUsers(const QByteArray& bytes)
{
    QUserMgr users;
    if (!users.ReadFile(TheEnv().Write(bytes, QStringLiteral("user.dat"))))
        return;
    // The login dialog tries a password on every user in the list.
    for (int i = 0; i < users.Count(); ++i)
        users.Login(i, QStringLiteral("pw"));
    users.IsAdmin();
    users.SaveFile(TheEnv().dir.filePath(QStringLiteral("user.out")));
}

void FuzzRing(const QByteArray& bytes)
{
    const QString path = TheEnv().Write(bytes, QStringLiteral("ring.par"));
    CRingParam ring;
    ring.m_nUnit = int(bytes.size() & 1);
    ring.Load(path);
    CTolvexCfg cfg;
    ring.ApplyWorkArea(&cfg);
    ring.ChangeUnitTo(1 - ring.m_nUnit);
    ring.Save(path);
}

void FuzzBoardCfg(const QByteArray& bytes)
{
    const QString path = TheEnv().Write(bytes, QStringLiteral("markcfg0"));
    ZelCfg cfg;
    gf_InitZelCfg(cfg);
    // In the unit the file records and in the other, as after a change of unit.
    if (!gf_ReadZelCfgInUnit(cfg, path, int(bytes.size() & 1)))
        return;
    if (gf_HasZelCfgPassword(cfg))
        gf_CheckZelCfgPassword(cfg, QStringLiteral("pw"));
}

void FuzzBitmap(const QByteArray& bytes)
{
    const QString path = TheEnv().Write(bytes, QStringLiteral("picture"));
    CEntBitmap bmp;
    if (bmp.LoadImageFile(path, Pt2d(0, 0)))
        bmp.GetBox();
    // A picture pasted from the clipboard: decoded by Qt, then taken as it is.
    const QImage pasted = QImage::fromData(bytes);
    CEntBitmap fromClipboard;
    if (!pasted.isNull())
        fromClipboard.Create(pasted, Pt2d(0, 0));
}

// The files of a reader as the program's own writers make them.
QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray ParamLibSeed()
{
    CMarkParamLib lib;
    lib.CreateDefault();
    auto* p = new MarkParam;
    p->m_strName = QStringLiteral("Steel");
    p->m_nLoopCount = 3;
    lib.AddMarkParam(p);
    const QString path = TheEnv().dir.filePath(QStringLiteral("seed.lib"));
    lib.SaveParamLib(path);
    return FileBytes(path);
}

QByteArray UsersSeed()
{
    QUserMgr users;
    // Few iterations, so that each login of a mutated file is quick.
    auto* admin = new QUser;
    admin->SetName(QStringLiteral("admin"));
    admin->SetPasswordHash(QByteArray(QUser::kSaltSize, 's'), QByteArray(QUser::kHashSize, 'h'), 3);
    admin->SetAdmin(true);
    admin->SetEnMark(1);
    users.AddUser(admin);
    auto* op = new QUser;
    op->SetName(QStringLiteral("Bediener"));
    op->SetEnSaveFile(1);
    users.AddUser(op);
    const QString path = TheEnv().dir.filePath(QStringLiteral("seed.dat"));
    users.SaveFile(path);
    return FileBytes(path);
}

QByteArray BoardCfgSeed(bool password)
{
    ZelCfg cfg;
    gf_InitZelCfg(cfg);
    cfg.nUnitType = 0;
    cfg.strInputName[0] = QStringLiteral("Start");
    if (password) {
        cfg.baPwdSalt = QByteArray(TOLVEX_PWD_SALT_SIZE, 's');
        cfg.baPwdHash = QByteArray(TOLVEX_PWD_HASH_SIZE, 'h');
        cfg.nPwdIterations = 3;
    }
    const QString path = TheEnv().dir.filePath(QStringLiteral("seed.cfg"));
    gf_SaveZelCfg(cfg, path);
    return FileBytes(path);
}

// Magic and version of a reader's own files; empty for a reader of files without a checksum.
const QByteArray& CheckedHead(Reader reader)
{
    static const QByteArray paramLib = ParamLibSeed().left(8);
    static const QByteArray users = UsersSeed().left(8);
    static const QByteArray boardCfg = BoardCfgSeed(false).left(8);
    static const QByteArray none;
    switch (reader) {
    case READER_PARAMLIB: return paramLib;
    case READER_USERS: return users;
    case READER_BOARDCFG: return boardCfg;
    default: return none;
    }
}

void Feed(const QByteArray& bytes)
{
    switch (g_reader) {
    case READER_INI: FuzzIni(bytes); break;
    case READER_PARAMLIB: FuzzParamLib(bytes); break;
    case READER_POS: FuzzPos(bytes); break;
    case READER_LIST: FuzzList(bytes); break;
    case READER_EXCEL: FuzzExcel(bytes); break;
    case READER_CALIB: FuzzCalib(bytes); break;
    case READER_USERS: FuzzUsers(bytes); break;
    case READER_RING: FuzzRing(bytes); break;
    case READER_BOARDCFG: FuzzBoardCfg(bytes); break;
    case READER_BITMAP: FuzzBitmap(bytes); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Feed(bytes);
    const QByteArray& head = CheckedHead(g_reader);
    if (!head.isEmpty() && bytes.size() >= 12)
        Feed(FixChecked(bytes, head));
    return 0;
}

#ifdef FILE_FUZZ_SMOKE

#include "fuzz/SmokeWatchdog.h"
#include "tests/support/XlsFixture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <random>

namespace {

struct Seeds
{
    Reader reader;
    const char* dir;
    std::vector<QByteArray> files;
};

QByteArray IniSeed()
{
    const QString path = TheEnv().dir.filePath(QStringLiteral("seed.ini"));
    CQIniFile ini(path);
    ini.SetValue(QStringLiteral("PARAM"), QStringLiteral("NAME"), QStringLiteral("Stahl \u00c4"));
    ini.SetValueI(QStringLiteral("PARAM"), QStringLiteral("COUNT"), -12);
    ini.SetValueF(QStringLiteral("VALUE"), QStringLiteral("G0"), 2.5);
    ini.WriteFile();
    return "; comment\r\n" + FileBytes(path) + "[PARAM]\nNAME=again\n# other\n[ broken\nx = 1e308\n";
}

QByteArray PosSeed()
{
    const QString path = TheEnv().dir.filePath(QStringLiteral("seed.pos"));
    CPosFile::Write(path, Box2d(1.5, -2, 11, 7.25));
    return FileBytes(path);
}

QByteArray CalibSeed()
{
    const QString path = TheEnv().dir.filePath(QStringLiteral("seed.cal"));
    CQIniFile ini(path);
    const QString s = QStringLiteral("CALIBRATION");
    ini.SetValue(s, QStringLiteral("bIsCalibrate"), QStringLiteral("True"));
    for (const auto& [k, v] : {std::pair{"ImageWidth", 64}, {"ImageHeight", 48}, {"row", 3}, {"col", 3},
                               {"HorDist", 10}, {"VerDist", 10}, {"CENTERX", 0}, {"CENTERY", 0},
                               {"SPACINGX", 10}, {"SPACINGY", 10}})
        ini.SetValueI(s, QString::fromLatin1(k), v);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            const QString key = QStringLiteral("R%1_C%2_").arg(c).arg(r);
            ini.SetValueF(s, key + QLatin1Char('X'), 8 + c * 24 + 0.5 * r);
            ini.SetValueF(s, key + QLatin1Char('Y'), 6 + r * 18 - 0.25 * c);
        }
    ini.WriteFile();
    return FileBytes(path);
}

QByteArray RingSeed()
{
    CRingParam ring;
    ring.m_dRingDiameter = 21.5;
    ring.m_dDistRX = 0.1;
    const QString path = TheEnv().dir.filePath(QStringLiteral("seed.par"));
    ring.Save(path);
    ring.SaveDistortion(path);
    return FileBytes(path);
}

QByteArray PictureSeed(const char* format)
{
    QImage img(9, 7, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(1, 1, 5, 4, QColor(200, 30, 60, 180));
    p.end();
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return b;
}

QByteArray GreyBmpSeed()
{
    CDIB dib;
    dib.Create(6, 5, 8);
    dib.SetPixel(2, 2, qRgb(255, 255, 255));
    const QString path = TheEnv().dir.filePath(QStringLiteral("seed.bmp"));
    dib.SaveBMP(path);
    return FileBytes(path);
}

QByteArray XlsSeed()
{
    const QString path = TheEnv().dir.filePath(QStringLiteral("seed.xls"));
    WriteXls(path, {{QStringLiteral("Lots"), {{"LOT", "Count", "Name"}, {"A-1", "12", "R\u00fcdiger"}, {"A-2", "0.5", ""}}},
                    {QStringLiteral("Other"), {{"X"}, {"1"}}}});
    return FileBytes(path);
}

std::vector<Seeds> AllSeeds()
{
    const QString wide = QStringLiteral("LOT-1\r\nL\u00d6T-2\n\n");
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
    return {
        {READER_INI, "ini", {IniSeed(), "\xEF\xBB\xBF[A]\r\nk=v\r\n", "\xFF\xFE[\0A\0]\0\n\0k\0=\0v\0"}},
        {READER_PARAMLIB, "paramlib", {ParamLibSeed()}},
        {READER_POS, "pos", {PosSeed()}},
        {READER_LIST, "list", {"LOT-1\nLOT-2\r\nL\xC3\x96T-3\n", "\xC4\xD6\xDC\n\xA4\n", utf16}},
        {READER_EXCEL, "excel", {XlsSeed()}},
        {READER_CALIB, "calib", {CalibSeed()}},
        {READER_USERS, "users", {UsersSeed()}},
        {READER_RING, "ring", {RingSeed()}},
        {READER_BOARDCFG, "boardcfg", {BoardCfgSeed(false), BoardCfgSeed(true)}},
        {READER_BITMAP, "bitmap",
         {GreyBmpSeed(), PictureSeed("BMP"), PictureSeed("PNG"), PictureSeed("JPG"), PictureSeed("TIFF"),
          "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='6'><rect width='4' height='3'/></svg>"}},
    };
}

constexpr unsigned kHangSeconds = 20;

} // namespace

int main(int argc, char** argv)
{
    const std::vector<Seeds> all = AllSeeds();
    if (argc == 3 && QByteArray(argv[1]) == "--write-seeds") {
        const QDir out(QString::fromLocal8Bit(argv[2]));
        for (const Seeds& s : all)
            if (!smoke::WriteSeeds(out.filePath(QString::fromLatin1(s.dir)), s.files))
                return 1;
        return 0;
    }
    smoke::Arm("file_fuzz");
    long count = 0;
    const auto run = [&count](const QByteArray& b) { smoke::Run(b, count, kHangSeconds); };
    std::mt19937 rng(20261213);
    const auto mutate = [&](QByteArray b) {
        static const char tokens[][8] = {"\n", "=", "[", "]", "-", "e9", "1e308", "nan", "999999", "\r", "\xFF"};
        for (int k = 0, n = 1 + int(rng() % 8); k < n && !b.isEmpty(); ++k) {
            const qsizetype at = qsizetype(rng() % quint32(b.size()));
            switch (rng() % 5) {
            case 0: b[at] = char(rng()); break;
            case 1: b.insert(at, tokens[rng() % std::size(tokens)]); break;
            case 2: b.remove(at, qsizetype(rng() % 16)); break;
            case 3: b[at] = char(0xFF); break;
            default: b.insert(at, QByteArray(int(rng() % 16), char(rng()))); break;
            }
        }
        return b;
    };
    int phasesLeft = int(all.size());
    for (const Seeds& s : all) {
        smoke::BeginPhase(phasesLeft--);
        g_reader = s.reader;
        const auto start = smoke::Clock::now();
        for (const QByteArray& seed : s.files) {
            if (seed.isEmpty()) {
                std::fprintf(stderr, "file_fuzz_smoke: no seed for %s\n", s.dir);
                return 1;
            }
            // A few hundred cuts and flips of each seed, then mutations.
            const qsizetype cutStep = std::max<qsizetype>(1, seed.size() / 200);
            for (qsizetype n = 0; n <= seed.size(); n += cutStep)
                run(seed.left(n));
            const qsizetype bits = seed.size() * 8;
            const qsizetype flipStep = std::max<qsizetype>(1, bits / 400);
            for (qsizetype bit = 0; bit < bits; bit += flipStep) {
                QByteArray b = seed;
                b[bit / 8] = char(b[bit / 8] ^ (1 << (bit % 8)));
                run(b);
            }
            for (int i = 0; i < 400; ++i)
                run(mutate(seed));
        }
        std::printf("file_fuzz_smoke: %s %.1f s\n", s.dir,
                    std::chrono::duration<double>(smoke::Clock::now() - start).count());
    }
    return smoke::Finish("file_fuzz", count);
}

#endif
