#include "platform/zel1/ZelCfg.h"

#include "platform/fennix/FileCheck.h"
#include "platform/fennix/PasswordHash.h"
#include "platform/fennix/RecordReader.h"
#include "platform/fennix/RecordWriter.h"
#include "platform/fennix/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

// File: little-endian; magic, version, one record per field (tag = the field's number, body =
// its value), then the CRC-32 of everything before it. A reader skips tags it does not know and
// keeps the defaults of fields it does not find, so fields can be added without a new version.

namespace {

constexpr quint32 CFG_MAGIC = 0x46435A54;   // "TZCF"
constexpr quint32 CFG_VERSION = 1;
constexpr int PWD_SALT_SIZE = TOLVEX_PWD_SALT_SIZE;
constexpr int PWD_HASH_SIZE = TOLVEX_PWD_HASH_SIZE;
constexpr int PWD_ITERATIONS = TOLVEX_PWD_ITERATIONS;
constexpr int PWD_MAX_ITERATIONS = 10000000;

// Writes every field as its own record.
struct CfgWriter
{
    CRecordWriter w;

    void Field(quint32 tag, const int& v) { w.BeginRecord(tag); w.WriteI32(v); w.EndRecord(); }
    void Field(quint32 tag, const quint32& v) { w.BeginRecord(tag); w.WriteU32(v); w.EndRecord(); }
    void Field(quint32 tag, const quint16& v) { w.BeginRecord(tag); w.WriteU16(v); w.EndRecord(); }
    void Field(quint32 tag, const double& v) { w.BeginRecord(tag); w.WriteDouble(v); w.EndRecord(); }
    void Field(quint32 tag, const QString& v) { w.BeginRecord(tag); w.WriteString(v); w.EndRecord(); }
    void Field(quint32 tag, const QByteArray& v)
    {
        w.BeginRecord(tag);
        w.WriteU32(quint32(v.size()));
        w.WriteBytes(v.constData(), int(v.size()));
        w.EndRecord();
    }
    template <class T, int N>
    void Field(quint32 tag, const T (&a)[N])
    {
        w.BeginRecord(tag);
        w.WriteU32(quint32(N));
        for (const T& v : a)
            Put(v);
        w.EndRecord();
    }
    template <int N>
    void Field(quint32 tag, const double (&a)[N][2])
    {
        w.BeginRecord(tag);
        w.WriteU32(quint32(N));
        for (const auto& p : a) {
            w.WriteDouble(p[0]);
            w.WriteDouble(p[1]);
        }
        w.EndRecord();
    }
    void Put(double v) { w.WriteDouble(v); }
    void Put(quint16 v) { w.WriteU16(v); }
    void Put(const QString& v) { w.WriteString(v); }
};

// Reads the fields found among the records; a known record whose body does not fit is damage.
struct CfgReader
{
    QHash<quint32, CRecordReader> recs;
    bool bFailed = false;

    CRecordReader* Find(quint32 tag)
    {
        auto it = recs.find(tag);
        return it == recs.end() ? nullptr : &it.value();
    }
    void Check(CRecordReader& r, int ok)
    {
        if (!ok || !r.IsAtEnd())
            bFailed = true;
    }
    template <class T, class R>
    void Scalar(quint32 tag, T& v, R read)
    {
        if (CRecordReader* r = Find(tag)) {
            T t{};
            const int ok = (r->*read)(t);
            Check(*r, ok);
            if (ok)
                v = t;
        }
    }
    void Field(quint32 tag, int& v)
    {
        qint32 t = v;
        Scalar(tag, t, &CRecordReader::ReadI32);
        v = t;
    }
    void Field(quint32 tag, quint32& v) { Scalar(tag, v, &CRecordReader::ReadU32); }
    void Field(quint32 tag, quint16& v) { Scalar(tag, v, &CRecordReader::ReadU16); }
    void Field(quint32 tag, double& v) { Scalar(tag, v, &CRecordReader::ReadDouble); }
    void Field(quint32 tag, QString& v)
    {
        if (CRecordReader* r = Find(tag)) {
            QString s;
            const int ok = Get(*r, s);
            Check(*r, ok);
            if (ok)
                v = s;
        }
    }
    void Field(quint32 tag, QByteArray& v)
    {
        if (CRecordReader* r = Find(tag)) {
            quint32 n = 0;
            if (!r->ReadU32(n) || n > quint32(r->GetRemain())) {
                bFailed = true;
                return;
            }
            QByteArray b(qsizetype(n), Qt::Uninitialized);
            Check(*r, r->ReadBytes(b.data(), n));
            v = b;
        }
    }
    // An array record may hold fewer entries than the field (the rest keep their defaults).
    int Count(CRecordReader& r, int n)
    {
        quint32 c = 0;
        if (!r.ReadU32(c) || c > quint32(n)) {
            bFailed = true;
            return -1;
        }
        return int(c);
    }
    template <class T, int N>
    void Field(quint32 tag, T (&a)[N])
    {
        if (CRecordReader* r = Find(tag)) {
            const int c = Count(*r, N);
            int ok = c >= 0;
            for (int i = 0; ok && i < c; ++i)
                ok = Get(*r, a[i]);
            Check(*r, ok);
        }
    }
    template <int N>
    void Field(quint32 tag, double (&a)[N][2])
    {
        if (CRecordReader* r = Find(tag)) {
            const int c = Count(*r, N);
            int ok = c >= 0;
            for (int i = 0; ok && i < c; ++i)
                ok = r->ReadDouble(a[i][0]) && r->ReadDouble(a[i][1]);
            Check(*r, ok);
        }
    }
    int Get(CRecordReader& r, double& v) { return r.ReadDouble(v); }
    int Get(CRecordReader& r, quint16& v) { return r.ReadU16(v); }
    int Get(CRecordReader& r, QString& v) { return r.ReadString(v, 4 * ZEL_INPUT_NAME_MAX * 4); }
};

// Every field with its record number. Numbers are part of the file format: never reuse one.
template <class V, class C>
void VisitFields(V& v, C& c)
{
    v.Field(1, c.nLaserType);
    v.Field(2, c.nFiberType);
    v.Field(3, c.nPulseWidthFlag);
    v.Field(4, c.nPointDistFlag);
    v.Field(5, c.nLaserOutFlag);
    v.Field(6, c.nPowerAnalogOut);
    v.Field(7, c.nFreqAnalogOut);
    v.Field(8, c.nAnalogOut);
    v.Field(9, c.nMarkTimeFlag);
    v.Field(10, c.nMaxFreq);
    v.Field(11, c.nMinFreq);
    v.Field(12, c.dMinCurrent);
    v.Field(13, c.dMaxCurrent);
    v.Field(14, c.nMoDelay);
    v.Field(15, c.dClock);
    v.Field(16, c.nQSwitchOpt);

    v.Field(100, c.dFieldSize);
    v.Field(101, c.dFieldOffsetX);
    v.Field(102, c.dFieldOffsetY);
    v.Field(103, c.nSwapXY);
    v.Field(104, c.dBarrel);
    v.Field(105, c.dParallel);
    v.Field(106, c.dTrapezium);
    v.Field(107, c.dGalvoScale);
    v.Field(108, c.nUseCorFile);
    v.Field(109, c.strCorFile);

    v.Field(200, c.nAnalogOut1Use);
    v.Field(201, c.nAnalogOut2Use);
    v.Field(202, c.nPwmUse);
    v.Field(203, c.nPwmFreq);
    v.Field(204, c.nStandbyEnable);
    v.Field(205, c.nStandbyFreq);
    v.Field(206, c.nStandbyPulseWidth);
    v.Field(207, c.nFpkEnable);
    v.Field(208, c.nFpkLength);
    v.Field(209, c.nFpkMode);
    v.Field(210, c.nFpkParam1);
    v.Field(211, c.dFpkParam2);
    v.Field(212, c.dFpkParam3);
    v.Field(213, c.nFpkParam4);
    v.Field(214, c.nFpkParam5);
    v.Field(215, c.nBoardShift);
    v.Field(216, c.dAnalogTable1);
    v.Field(217, c.dAnalogTable2);
    v.Field(218, c.dPowerCurve);

    v.Field(300, c.nDynFocus);
    v.Field(301, c.dDynTable);
    v.Field(302, c.wDynTable);
    v.Field(303, c.nDynSet1);
    v.Field(304, c.nDynSet2);

    for (int i = 0; i < ZEL_AXIS_COUNT; ++i) {
        auto& a = c.axis[i];
        const quint32 b = 1000 + 100 * quint32(i);
        v.Field(b + 0, a.nEnable);
        v.Field(b + 1, a.nKind);
        v.Field(b + 2, a.nDir);
        v.Field(b + 3, a.nRotary);
        v.Field(b + 4, a.nHoming);
        v.Field(b + 5, a.dMin);
        v.Field(b + 6, a.dMax);
        v.Field(b + 7, a.dPulsePerRev);
        v.Field(b + 8, a.dLeadPerRev);
        v.Field(b + 9, a.dRatio);
        v.Field(b + 10, a.dDiameter);
        v.Field(b + 11, a.dOriginSpeed);
        v.Field(b + 12, a.dExtraRatio);
        v.Field(b + 13, a.dRevFactor);
        v.Field(b + 14, a.dRefCoor);
    }

    v.Field(400, c.nPowerOutBit);
    v.Field(401, c.nPowerOutLow);
    v.Field(402, c.nLampOutBit);
    v.Field(403, c.nLampOutLow);
    v.Field(404, c.nRedOutBit);
    v.Field(405, c.nRedOutLow);
    v.Field(406, c.nBusyOutBit);
    v.Field(407, c.nBusyOutLow);
    v.Field(408, c.nErrorOutBit);
    v.Field(409, c.nErrorOutLow);
    v.Field(410, c.nFinishOutBit);
    v.Field(411, c.nFinishOutLow);
    v.Field(412, c.nFinishPulseMs);

    v.Field(500, c.nStartInBit);
    v.Field(501, c.nStartInLow);
    v.Field(502, c.nStartInEdge);
    v.Field(503, c.nStartInLatch);
    v.Field(504, c.nLightInBit);
    v.Field(505, c.nLightInLow);
    v.Field(506, c.nPowerOffInBit);
    v.Field(507, c.nPowerOffInLow);
    v.Field(508, c.wStopHighMask);
    v.Field(509, c.wStopLowMask);
    v.Field(510, c.strInputName);
    v.Field(511, c.nInListWait);

    v.Field(600, c.nCmdFile);
    v.Field(601, c.nStartDelay);
    v.Field(602, c.nEndDelay);
    v.Field(603, c.nEndJumpMode);
    v.Field(604, c.dEndX);
    v.Field(605, c.dEndY);
    v.Field(606, c.nOnePartPerStart);
    v.Field(607, c.nCountReset);
    v.Field(608, c.nPartByPart);
    v.Field(609, c.nConfirmMark);
    v.Field(610, c.nSaveEachPart);
    v.Field(611, c.nTotalMarked);
    v.Field(612, c.nRunSwitch);
    v.Field(613, c.nSleepTime);
    v.Field(614, c.nPointerIdle);

    v.Field(700, c.nRedShowContour);
    v.Field(701, c.nRedContinue);
    v.Field(702, c.dRedSpeed);
    v.Field(703, c.dRedScaleX);
    v.Field(704, c.dRedScaleY);
    v.Field(705, c.dRedOffsetX);
    v.Field(706, c.dRedOffsetY);

    v.Field(800, c.nFly);
    v.Field(801, c.nEncoderFly);
    v.Field(802, c.nFlyNoWait);
    v.Field(803, c.nFlyLevel);
    v.Field(804, c.nFlyPerObject);
    v.Field(805, c.nFlyKeepGroups);
    v.Field(806, c.nFlyDirection);
    v.Field(807, c.nFlyOffsetUse);
    v.Field(808, c.nFlyDelay);
    v.Field(809, c.nRemarkPrompt);
    v.Field(810, c.nEncoderUnit);
    v.Field(811, c.dEncoderScale);
    v.Field(812, c.dFlyJumpSpeed);
    v.Field(813, c.nFlyTrigger);

    v.Field(900, c.baPwdSalt);
    v.Field(901, c.baPwdHash);
    v.Field(902, c.nPwdIterations);
    v.Field(950, c.nUnitType);
}

// The password is checked without regard to letter case: its key is made of the upper case.
QByteArray DerivePassword(const QString& password, const QByteArray& salt, int iterations)
{
    return gf_DerivePasswordKey(password.toUpper(), salt, iterations);
}

bool IsPasswordSound(const ZelCfg& c)
{
    if (c.baPwdSalt.isEmpty() && c.baPwdHash.isEmpty())
        return true;
    return c.baPwdSalt.size() == PWD_SALT_SIZE && c.baPwdHash.size() == PWD_HASH_SIZE
           && c.nPwdIterations >= 1 && c.nPwdIterations <= PWD_MAX_ITERATIONS;
}

} // namespace

void gf_InitZelCfg(ZelCfg& cfg)
{
    cfg = ZelCfg();
    for (int i = 0; i < ZEL_TABLE_SIZE; ++i) {
        const double v = 10.0 * i;
        cfg.dAnalogTable1[i][0] = cfg.dAnalogTable1[i][1] = v;
        cfg.dAnalogTable2[i][0] = cfg.dAnalogTable2[i][1] = v;
        cfg.dPowerCurve[i][0] = cfg.dPowerCurve[i][1] = v;
    }
    for (int i = 0; i < ZEL_INPUT_COUNT; ++i)
        cfg.strInputName[i] = QStringLiteral("Input %1").arg(i);
}

int gf_SaveZelCfg(const ZelCfg& cfg, const QString& path)
{
    if (path.isEmpty())
        return 0;
    CfgWriter cw;
    cw.w.WriteU32(CFG_MAGIC);
    cw.w.WriteU32(CFG_VERSION);
    ZelCfg copy = cfg;
    for (QString& s : copy.strInputName)
        s.truncate(ZEL_INPUT_NAME_MAX);
    VisitFields(cw, copy);
    QByteArray out = cw.w.GetData();
    gf_AppendCrc32(out);
    // A work directory without its board folder still keeps the board's settings.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return gf_SaveFileSafely(path, out);
}

int gf_ReadZelCfg(ZelCfg& cfg, const QString& path)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = f.readAll();
    if (bytes.size() < 12 || !gf_CheckCrc32(bytes))
        return 0;
    CRecordReader r(bytes.constData(), bytes.size() - 4);
    quint32 magic = 0, version = 0;
    if (!r.ReadU32(magic) || !r.ReadU32(version) || magic != CFG_MAGIC || version < 1
        || version > CFG_VERSION)
        return 0;
    CfgReader cr;
    while (!r.IsAtEnd()) {
        quint32 tag = 0;
        CRecordReader rec;
        if (!r.ReadRecord(tag, rec))
            return 0;
        cr.recs.insert(tag, rec);
    }
    ZelCfg tmp;
    gf_InitZelCfg(tmp);
    VisitFields(cr, tmp);
    if (cr.bFailed || !IsPasswordSound(tmp))
        return 0;
    for (QString& s : tmp.strInputName)
        s.truncate(ZEL_INPUT_NAME_MAX);
    cfg = tmp;
    return 1;
}

QString gf_GetZelCfgFileName(const QString& plugPath, int serial)
{
    return plugPath + QStringLiteral("markcfg") + QString::number(serial);
}

QString gf_GetZelCfgFileName(int serial)
{
    return gf_GetZelCfgFileName(gf_GetPlugPath(), serial);
}

void gf_SetZelCfgPassword(ZelCfg& cfg, const QString& password)
{
    if (password.isEmpty()) {
        cfg.baPwdSalt.clear();
        cfg.baPwdHash.clear();
        cfg.nPwdIterations = 0;
        return;
    }
    cfg.baPwdSalt = gf_NewPasswordSalt();
    cfg.nPwdIterations = PWD_ITERATIONS;
    cfg.baPwdHash = DerivePassword(password, cfg.baPwdSalt, PWD_ITERATIONS);
}

bool gf_HasZelCfgPassword(const ZelCfg& cfg)
{
    return !cfg.baPwdHash.isEmpty();
}

bool gf_CheckZelCfgPassword(const ZelCfg& cfg, const QString& password)
{
    if (!gf_HasZelCfgPassword(cfg))
        return true;
    if (!IsPasswordSound(cfg))
        return false;
    return gf_MatchPasswordKey(password.toUpper(), cfg.baPwdSalt, cfg.nPwdIterations, cfg.baPwdHash);
}
