#include "platform/zel1/ZelCfg.h"

#include "platform/fennix/records/FileCheck.h"
#include "platform/fennix/config/PasswordHash.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/ValueCheck.h"
#include "platform/zel1/ScaleBoardCfg.h"
#include "platform/gometa/UnitScale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

// File: little-endian; magic, version, one record per field (tag = the field's number, body =
// its value), then the CRC-32 of everything before it. A reader skips tags it does not know and
// keeps the defaults of fields it does not find, so fields can be added without a new version.

namespace {

constexpr quint32 CFG_MAGIC = 0x46435A54;   // "TZCF"
constexpr quint32 CFG_VERSION = 1;
constexpr int PWD_SALT_SIZE = TOLVEX_PWD_SALT_SIZE;
constexpr int PWD_HASH_SIZE = TOLVEX_PWD_HASH_SIZE;
constexpr int PWD_ITERATIONS = TOLVEX_PWD_ITERATIONS;
constexpr int PWD_MAX_ITERATIONS = TOLVEX_PWD_MAX_ITERATIONS;
constexpr quint32 AXIS_TAG0 = 1000;   // the first axis's records; each axis has AXIS_TAGS numbers
constexpr quint32 AXIS_TAGS = 100;
// The correction coefficients and galvo scales as the board dialog takes them.
constexpr ValueRange CORRECTION{ZEL_CORRECTION_MIN, ZEL_CORRECTION_MAX};
constexpr ValueRange GALVO_SCALE{ZEL_GALVOSCALE_MIN, ZEL_GALVOSCALE_MAX};

// Writes every field as its own record.
struct CfgWriter
{
    CRecordWriter w;

    void Field(quint32 tag, const char*, const int& v) { w.BeginRecord(tag); w.WriteI32(v); w.EndRecord(); }
    void Field(quint32 tag, const char*, const quint32& v) { w.BeginRecord(tag); w.WriteU32(v); w.EndRecord(); }
    void Field(quint32 tag, const char*, const quint16& v) { w.BeginRecord(tag); w.WriteU16(v); w.EndRecord(); }
    void Field(quint32 tag, const char*, const double& v, const ValueRange& = VALUE_FINITE)
    {
        w.BeginRecord(tag);
        w.WriteDouble(v);
        w.EndRecord();
    }
    void Field(quint32 tag, const char*, const QString& v) { w.BeginRecord(tag); w.WriteString(v); w.EndRecord(); }
    void Field(quint32 tag, const char*, const QByteArray& v)
    {
        w.BeginRecord(tag);
        w.WriteU32(quint32(v.size()));
        w.WriteBytes(v.constData(), int(v.size()));
        w.EndRecord();
    }
    template <class T, int N>
    void Field(quint32 tag, const char*, const T (&a)[N], const ValueRange& = VALUE_FINITE)
    {
        w.BeginRecord(tag);
        w.WriteU32(quint32(N));
        for (const T& v : a)
            Put(v);
        w.EndRecord();
    }
    template <int N>
    void Field(quint32 tag, const char*, const double (&a)[N][2])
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
// A number out of its range (or not finite) is not taken: its record is listed as refused, and
// the field keeps its default until the caller puts the last good value back.
struct CfgReader
{
    QHash<quint32, CRecordReader> recs;
    bool bFailed = false;
    QString path;
    QSet<quint32> refusedTags;
    QStringList refused;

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
    void Refuse(quint32 tag, const QString& key, double v, const ValueRange& range)
    {
        refusedTags.insert(tag);
        // Axis fields share their names; their records tell the axis.
        const QString named =
            tag >= AXIS_TAG0 ? QStringLiteral("axis[%1].%2").arg((tag - AXIS_TAG0) / AXIS_TAGS).arg(key) : key;
        refused << gf_RefusedValueText(path, named, v, range);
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
    void Field(quint32 tag, const char*, int& v)
    {
        qint32 t = v;
        Scalar(tag, t, &CRecordReader::ReadI32);
        v = t;
    }
    void Field(quint32 tag, const char*, quint32& v) { Scalar(tag, v, &CRecordReader::ReadU32); }
    void Field(quint32 tag, const char*, quint16& v) { Scalar(tag, v, &CRecordReader::ReadU16); }
    void Field(quint32 tag, const char* name, double& v, const ValueRange& range = VALUE_FINITE)
    {
        if (CRecordReader* r = Find(tag)) {
            double t = 0;
            const int ok = Get(*r, t);
            Check(*r, ok);
            if (ok && range.Holds(t))
                v = t;
            else if (ok)
                Refuse(tag, QString::fromLatin1(name), t, range);
        }
    }
    void Field(quint32 tag, const char*, QString& v)
    {
        if (CRecordReader* r = Find(tag)) {
            QString s;
            const int ok = Get(*r, s);
            Check(*r, ok);
            if (ok)
                v = s;
        }
    }
    void Field(quint32 tag, const char*, QByteArray& v)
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
    void Field(quint32 tag, const char* name, T (&a)[N], const ValueRange& range = VALUE_FINITE)
    {
        if (CRecordReader* r = Find(tag)) {
            T t[N];
            std::copy(a, a + N, t);
            const int c = Count(*r, N);
            int ok = c >= 0;
            for (int i = 0; ok && i < c; ++i)
                ok = Get(*r, t[i]);
            Check(*r, ok);
            for (int i = 0; ok && i < c; ++i)
                ok = Take(tag, name, i, -1, t[i], range);
            if (ok)
                std::copy(t, t + N, a);
        }
    }
    template <int N>
    void Field(quint32 tag, const char* name, double (&a)[N][2])
    {
        if (CRecordReader* r = Find(tag)) {
            double t[N][2];
            std::copy(&a[0][0], &a[0][0] + 2 * N, &t[0][0]);
            const int c = Count(*r, N);
            int ok = c >= 0;
            for (int i = 0; ok && i < c; ++i)
                ok = Get(*r, t[i][0]) && Get(*r, t[i][1]);
            Check(*r, ok);
            for (int i = 0; ok && i < c; ++i)
                for (int j = 0; ok && j < 2; ++j)
                    ok = Take(tag, name, i, j, t[i][j], VALUE_FINITE);
            if (ok)
                std::copy(&t[0][0], &t[0][0] + 2 * N, &a[0][0]);
        }
    }
    // A number as stored, also one that is not finite: the range check refuses it by name
    // instead of the whole file.
    int Get(CRecordReader& r, double& v)
    {
        quint32 lo = 0, hi = 0;
        if (!r.ReadU32(lo) || !r.ReadU32(hi))
            return 0;
        const quint64 bits = (quint64(hi) << 32) | lo;
        std::memcpy(&v, &bits, sizeof v);
        return 1;
    }
    int Get(CRecordReader& r, quint16& v) { return r.ReadU16(v); }
    int Get(CRecordReader& r, QString& v) { return r.ReadString(v, 4 * ZEL_INPUT_NAME_MAX * 4); }
    // Entry i (and j of a pair) of an array record: only numbers are checked.
    int Take(quint32 tag, const char* name, int i, int j, double v, const ValueRange& range)
    {
        if (range.Holds(v))
            return 1;
        QString key = QStringLiteral("%1[%2]").arg(QString::fromLatin1(name)).arg(i);
        if (j >= 0)
            key += QStringLiteral("[%1]").arg(j);
        Refuse(tag, key, v, range);
        return 0;
    }
    template <class T>
    int Take(quint32, const char*, int, int, const T&, const ValueRange&)
    {
        return 1;
    }
};

// Where each field of a configuration lies, by record.
struct CfgFieldsOf
{
    QHash<quint32, const void*> at;

    template <class T>
    void Field(quint32 tag, const char*, const T& v, const ValueRange& = VALUE_FINITE)
    {
        at.insert(tag, &v);
    }
};

// Puts the fields of the listed records back from another configuration (a CfgFieldsOf).
struct CfgPutBack
{
    const QSet<quint32>& tags;
    const QHash<quint32, const void*>& from;

    template <class T>
    static void Assign(T& d, const T& s)
    {
        if constexpr (std::is_array_v<T>) {
            for (size_t i = 0; i < std::extent_v<T>; ++i)
                Assign(d[i], s[i]);
        } else {
            d = s;
        }
    }
    template <class T>
    void Field(quint32 tag, const char*, T& v, const ValueRange& = VALUE_FINITE)
    {
        if (tags.contains(tag))
            Assign(v, *static_cast<const T*>(from.value(tag)));
    }
};

// Every field with its record number. Numbers are part of the file format: never reuse one.
template <class V, class C>
void VisitFields(V& v, C& c)
{
    v.Field(1, "nLaserType", c.nLaserType);
    v.Field(2, "nFiberType", c.nFiberType);
    v.Field(3, "nPulseWidthFlag", c.nPulseWidthFlag);
    v.Field(4, "nPointDistFlag", c.nPointDistFlag);
    v.Field(5, "nLaserOutFlag", c.nLaserOutFlag);
    v.Field(6, "nPowerAnalogOut", c.nPowerAnalogOut);
    v.Field(7, "nFreqAnalogOut", c.nFreqAnalogOut);
    v.Field(8, "nAnalogOut", c.nAnalogOut);
    v.Field(9, "nMarkTimeFlag", c.nMarkTimeFlag);
    v.Field(10, "nMaxFreq", c.nMaxFreq);
    v.Field(11, "nMinFreq", c.nMinFreq);
    v.Field(12, "dMinCurrent", c.dMinCurrent);
    v.Field(13, "dMaxCurrent", c.dMaxCurrent);
    v.Field(14, "nMoDelay", c.nMoDelay);
    v.Field(15, "dClock", c.dClock);
    v.Field(16, "nQSwitchOpt", c.nQSwitchOpt);

    v.Field(100, "dFieldSize", c.dFieldSize);
    v.Field(101, "dFieldOffsetX", c.dFieldOffsetX);
    v.Field(102, "dFieldOffsetY", c.dFieldOffsetY);
    v.Field(103, "nSwapXY", c.nSwapXY);
    v.Field(104, "dBarrel", c.dBarrel, CORRECTION);
    v.Field(105, "dParallel", c.dParallel, CORRECTION);
    v.Field(106, "dTrapezium", c.dTrapezium, CORRECTION);
    v.Field(107, "dGalvoScale", c.dGalvoScale, GALVO_SCALE);
    v.Field(108, "nUseCorFile", c.nUseCorFile);
    v.Field(109, "strCorFile", c.strCorFile);

    v.Field(200, "nAnalogOut1Use", c.nAnalogOut1Use);
    v.Field(201, "nAnalogOut2Use", c.nAnalogOut2Use);
    v.Field(202, "nPwmUse", c.nPwmUse);
    v.Field(203, "nPwmFreq", c.nPwmFreq);
    v.Field(204, "nStandbyEnable", c.nStandbyEnable);
    v.Field(205, "nStandbyFreq", c.nStandbyFreq);
    v.Field(206, "nStandbyPulseWidth", c.nStandbyPulseWidth);
    v.Field(207, "nFpkEnable", c.nFpkEnable);
    v.Field(208, "nFpkLength", c.nFpkLength);
    v.Field(209, "nFpkMode", c.nFpkMode);
    v.Field(210, "nFpkParam1", c.nFpkParam1);
    v.Field(211, "dFpkParam2", c.dFpkParam2);
    v.Field(212, "dFpkParam3", c.dFpkParam3);
    v.Field(213, "nFpkParam4", c.nFpkParam4);
    v.Field(214, "nFpkParam5", c.nFpkParam5);
    v.Field(215, "nBoardShift", c.nBoardShift);
    v.Field(216, "dAnalogTable1", c.dAnalogTable1);
    v.Field(217, "dAnalogTable2", c.dAnalogTable2);
    v.Field(218, "dPowerCurve", c.dPowerCurve);

    v.Field(300, "nDynFocus", c.nDynFocus);
    v.Field(301, "dDynTable", c.dDynTable);
    v.Field(302, "wDynTable", c.wDynTable);
    v.Field(303, "nDynSet1", c.nDynSet1);
    v.Field(304, "nDynSet2", c.nDynSet2);

    for (int i = 0; i < ZEL_AXIS_COUNT; ++i) {
        auto& a = c.axis[i];
        const quint32 b = AXIS_TAG0 + AXIS_TAGS * quint32(i);
        v.Field(b + 0, "nEnable", a.nEnable);
        v.Field(b + 1, "nKind", a.nKind);
        v.Field(b + 2, "nDir", a.nDir);
        v.Field(b + 3, "nRotary", a.nRotary);
        v.Field(b + 4, "nHoming", a.nHoming);
        v.Field(b + 5, "dMin", a.dMin);
        v.Field(b + 6, "dMax", a.dMax);
        v.Field(b + 7, "dPulsePerRev", a.dPulsePerRev);
        v.Field(b + 8, "dLeadPerRev", a.dLeadPerRev);
        v.Field(b + 9, "dRatio", a.dRatio);
        v.Field(b + 10, "dDiameter", a.dDiameter);
        v.Field(b + 11, "dOriginSpeed", a.dOriginSpeed);
        v.Field(b + 12, "dExtraRatio", a.dExtraRatio);
        v.Field(b + 13, "dRevFactor", a.dRevFactor);
        v.Field(b + 14, "dRefCoor", a.dRefCoor);
    }

    v.Field(400, "nPowerOutBit", c.nPowerOutBit);
    v.Field(401, "nPowerOutLow", c.nPowerOutLow);
    v.Field(402, "nLampOutBit", c.nLampOutBit);
    v.Field(403, "nLampOutLow", c.nLampOutLow);
    v.Field(404, "nRedOutBit", c.nRedOutBit);
    v.Field(405, "nRedOutLow", c.nRedOutLow);
    v.Field(406, "nBusyOutBit", c.nBusyOutBit);
    v.Field(407, "nBusyOutLow", c.nBusyOutLow);
    v.Field(408, "nErrorOutBit", c.nErrorOutBit);
    v.Field(409, "nErrorOutLow", c.nErrorOutLow);
    v.Field(410, "nFinishOutBit", c.nFinishOutBit);
    v.Field(411, "nFinishOutLow", c.nFinishOutLow);
    v.Field(412, "nFinishPulseMs", c.nFinishPulseMs);

    v.Field(500, "nStartInBit", c.nStartInBit);
    v.Field(501, "nStartInLow", c.nStartInLow);
    v.Field(502, "nStartInEdge", c.nStartInEdge);
    v.Field(503, "nStartInLatch", c.nStartInLatch);
    v.Field(504, "nLightInBit", c.nLightInBit);
    v.Field(505, "nLightInLow", c.nLightInLow);
    v.Field(506, "nPowerOffInBit", c.nPowerOffInBit);
    v.Field(507, "nPowerOffInLow", c.nPowerOffInLow);
    v.Field(508, "wStopHighMask", c.wStopHighMask);
    v.Field(509, "wStopLowMask", c.wStopLowMask);
    v.Field(510, "strInputName", c.strInputName);
    v.Field(511, "nInListWait", c.nInListWait);

    v.Field(600, "nCmdFile", c.nCmdFile);
    v.Field(601, "nStartDelay", c.nStartDelay);
    v.Field(602, "nEndDelay", c.nEndDelay);
    v.Field(603, "nEndJumpMode", c.nEndJumpMode);
    v.Field(604, "dEndX", c.dEndX);
    v.Field(605, "dEndY", c.dEndY);
    v.Field(606, "nOnePartPerStart", c.nOnePartPerStart);
    v.Field(607, "nCountReset", c.nCountReset);
    v.Field(608, "nPartByPart", c.nPartByPart);
    v.Field(609, "nConfirmMark", c.nConfirmMark);
    v.Field(610, "nSaveEachPart", c.nSaveEachPart);
    v.Field(611, "nTotalMarked", c.nTotalMarked);
    v.Field(612, "nRunSwitch", c.nRunSwitch);
    v.Field(613, "nSleepTime", c.nSleepTime);
    v.Field(614, "nPointerIdle", c.nPointerIdle);

    v.Field(700, "nRedShowContour", c.nRedShowContour);
    v.Field(701, "nRedContinue", c.nRedContinue);
    v.Field(702, "dRedSpeed", c.dRedSpeed);
    v.Field(703, "dRedScaleX", c.dRedScaleX);
    v.Field(704, "dRedScaleY", c.dRedScaleY);
    v.Field(705, "dRedOffsetX", c.dRedOffsetX);
    v.Field(706, "dRedOffsetY", c.dRedOffsetY);

    v.Field(800, "nFly", c.nFly);
    v.Field(801, "nEncoderFly", c.nEncoderFly);
    v.Field(802, "nFlyNoWait", c.nFlyNoWait);
    v.Field(803, "nFlyLevel", c.nFlyLevel);
    v.Field(804, "nFlyPerObject", c.nFlyPerObject);
    v.Field(805, "nFlyKeepGroups", c.nFlyKeepGroups);
    v.Field(806, "nFlyDirection", c.nFlyDirection);
    v.Field(807, "nFlyOffsetUse", c.nFlyOffsetUse);
    v.Field(808, "nFlyDelay", c.nFlyDelay);
    v.Field(809, "nRemarkPrompt", c.nRemarkPrompt);
    v.Field(810, "nEncoderUnit", c.nEncoderUnit);
    v.Field(811, "dEncoderScale", c.dEncoderScale);
    v.Field(812, "dFlyJumpSpeed", c.dFlyJumpSpeed);
    v.Field(813, "nFlyTrigger", c.nFlyTrigger);

    v.Field(900, "baPwdSalt", c.baPwdSalt);
    v.Field(901, "baPwdHash", c.baPwdHash);
    v.Field(902, "nPwdIterations", c.nPwdIterations);
    v.Field(950, "nUnitType", c.nUnitType);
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

int gf_ReadZelCfg(ZelCfg& cfg, const QString& path, QStringList* refused)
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
    cr.path = path;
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
    if (!cr.refusedTags.isEmpty()) {
        // The last good values are in the caller's unit; the file's are in its own. A board that
        // has read no file yet holds the defaults, which are in millimetres.
        ZelCfg last = cfg;
        if (last.nUnitType < 0)
            last.nUnitType = 0;
        if (tmp.nUnitType >= 0 && last.nUnitType != tmp.nUnitType)
            ScaleBoardCfgLengths(last, gb_UnitFactor(tmp.nUnitType));
        CfgFieldsOf good;
        VisitFields(good, std::as_const(last));
        CfgPutBack put{cr.refusedTags, good.at};
        VisitFields(put, tmp);
        if (refused)
            *refused << cr.refused;
    }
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
