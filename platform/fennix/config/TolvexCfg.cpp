#include "platform/fennix/config/TolvexCfg.h"
#include "platform/gometa/UnitScale.h"

#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/Registry.h"

#include <QLocale>

#include <algorithm>
#include <climits>
#include <cmath>

// File format: INI text. [TOLVEXCFG] VERSION marks a configuration file; the settings follow in
// sections by topic. Numbers are written in the C locale, doubles with the shortest text that
// reads back exactly, colours as "#AARRGGBB", texts in double quotes with '\' escapes.

namespace {

const QString kHeaderSection = QStringLiteral("TOLVEXCFG");
const QString kVersionKey = QStringLiteral("VERSION");
constexpr int kFormatVersion = 1;

QString quote(const QString& s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : s) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else
            out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString unquote(const QString& value)
{
    QString s = value;
    if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))
        s = s.mid(1, s.size() - 2);
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar n = s[i + 1];
            if (n == QLatin1Char('\\')) { out += QLatin1Char('\\'); ++i; continue; }
            if (n == QLatin1Char('n')) { out += QLatin1Char('\n'); ++i; continue; }
            if (n == QLatin1Char('r')) { out += QLatin1Char('\r'); ++i; continue; }
        }
        out += s[i];
    }
    return out;
}

// Every setting, with its place in the file, its range and whether it is a length. Read, save
// and the unit change all walk this one list, so a new setting is added in one place.
template <class V>
void visitFields(CTolvexCfg& c, V& v)
{
    const QString general = QStringLiteral("GENERAL");
    v.flag(general, QStringLiteral("UNITTYPE"), c.m_nUnitType);
    v.flag(general, QStringLiteral("MARKMUTEX"), c.m_bMarkMutex);
    v.text(general, QStringLiteral("STARTPROGRAM"), c.m_strStartProgram);
    v.text(general, QStringLiteral("EXITPROGRAM"), c.m_strExitProgram);
    v.u16(general, QStringLiteral("INPORTMASK"), c.m_nInPortMask);
    v.u16(general, QStringLiteral("OUTPORTMASK"), c.m_nOutPortMask);
    v.flag(general, QStringLiteral("REMOTEMARK"), c.m_bRemoteMark);
    v.text(general, QStringLiteral("REMOTEIP"), c.m_strRemoteIP);
    v.integer(general, QStringLiteral("WORKMODE"), c.m_nWorkMode, INT_MIN, INT_MAX);
    v.flag(general, QStringLiteral("USERLOGIN"), c.m_bUserLogin);
    v.integer(general, QStringLiteral("DEFAULTPEN"), c.m_nDefaultPen, 0, 255);
    v.length(general, QStringLiteral("CONTOURPRECISION"), c.m_dContourPrecision);

    const QString view = QStringLiteral("VIEW");
    v.length(view, QStringLiteral("LOGMINX"), c.m_dLogMinX);
    v.length(view, QStringLiteral("LOGMAXX"), c.m_dLogMaxX);
    v.length(view, QStringLiteral("LOGMINY"), c.m_dLogMinY);
    v.length(view, QStringLiteral("LOGMAXY"), c.m_dLogMaxY);
    v.flag(view, QStringLiteral("SHOWRULER"), c.m_bShowRuler);
    v.flag(view, QStringLiteral("SHOWGRID"), c.m_bShowGrid);
    v.flag(view, QStringLiteral("SHOWGUIDELINE"), c.m_bShowGuideLine);
    v.flag(view, QStringLiteral("SNAPGRID"), c.m_bSnapGrid);
    v.flag(view, QStringLiteral("SNAPGUIDELINE"), c.m_bSnapGuideLine);
    v.flag(view, QStringLiteral("SNAPOBJECT"), c.m_bSnapObject);
    v.length(view, QStringLiteral("GRIDDIST"), c.m_dGridDist);
    v.flag(view, QStringLiteral("SHOWOBJECTLIST"), c.m_bShowObjectList);
    v.flag(view, QStringLiteral("SHOWIOMONITOR"), c.m_bShowIoMonitor);

    const QString ws = QStringLiteral("WORKSPACE");
    v.flag(ws, QStringLiteral("SHOW"), c.m_bShowWorkSpace);
    v.flag(ws, QStringLiteral("CIRCLE"), c.m_bCircleWorkSpace);
    v.flag(ws, QStringLiteral("CENTERCROSS"), c.m_bShowCenterCross);
    v.flag(ws, QStringLiteral("FROMBOARD"), c.m_bWorkAreaFromBoard);
    v.length(ws, QStringLiteral("LEFT"), c.m_dWorkAreaLeft);
    v.length(ws, QStringLiteral("BOTTOM"), c.m_dWorkAreaBottom);
    v.length(ws, QStringLiteral("WIDTH"), c.m_dWorkAreaWidth);
    v.length(ws, QStringLiteral("HEIGHT"), c.m_dWorkAreaHeight);

    const QString color = QStringLiteral("COLOR");
    v.color(color, QStringLiteral("BACKGROUND"), c.m_crBackground);
    v.color(color, QStringLiteral("WORKSPACE"), c.m_crWorkSpace);
    v.color(color, QStringLiteral("GRID"), c.m_crGrid);
    v.color(color, QStringLiteral("GUIDELINE"), c.m_crGuideLine);

    const QString save = QStringLiteral("AUTOSAVE");
    v.flag(save, QStringLiteral("ENABLE"), c.m_bAutoSave);
    v.integer(save, QStringLiteral("INTERVAL"), c.m_nAutoSaveInterval, 1, INT_MAX);
    v.integer(save, QStringLiteral("UNDODEPTH"), c.m_nUndoDepth, 0, INT_MAX);
    v.integer(save, QStringLiteral("REDODEPTH"), c.m_nRedoDepth, 0, INT_MAX);

    const QString edit = QStringLiteral("EDIT");
    v.length(edit, QStringLiteral("PASTEX"), c.m_dPasteOffsetX);
    v.length(edit, QStringLiteral("PASTEY"), c.m_dPasteOffsetY);
    v.length(edit, QStringLiteral("NUDGEDIST"), c.m_dNudgeDist);
    v.number(edit, QStringLiteral("BIGNUDGESCALE"), c.m_dBigNudgeScale);
    v.number(edit, QStringLiteral("ROTATEANGLE"), c.m_dRotateAngle);
    v.integer(edit, QStringLiteral("ORIGINPTNUM"), c.m_nOriginPtNum, 0, 8);
    v.length(edit, QStringLiteral("TOORIGINX"), c.m_dToOriginX);
    v.length(edit, QStringLiteral("TOORIGINY"), c.m_dToOriginY);
    v.flag(edit, QStringLiteral("KEEPRATIO"), c.m_bKeepRatio);
    v.integer(edit, QStringLiteral("POSDATUM"), c.m_nPosDatum, 0, 8);

    const QString mark = QStringLiteral("MARK");
    v.integer(mark, QStringLiteral("PENLASERTYPE"), c.m_nPenLaserType, 0, 4);
    v.flag(mark, QStringLiteral("OPTIMIZEMODE"), c.m_bOptimizeMode);

    const QString lang = QStringLiteral("LANGUAGE");
    v.u8(lang, QStringLiteral("PRIMARY"), c.m_nLangPrimary);
    v.u8(lang, QStringLiteral("SUB"), c.m_nLangSub);
    v.text(lang, QStringLiteral("FILE"), c.m_strLangFile);

    const QString imp = QStringLiteral("IMPORT");
    v.flag(imp, QStringLiteral("PREVIEW"), c.m_bImportPreview);
    v.flag(imp, QStringLiteral("CENTER"), c.m_bImportCenter);
    v.flag(imp, QStringLiteral("DXFUNITINCH"), c.m_bDxfUnitInch);

    const QString bmp = QStringLiteral("BITMAP");
    v.flag(bmp, QStringLiteral("BIDIRSCAN"), c.m_bBmpBidirScan);
    v.flag(bmp, QStringLiteral("DITHER"), c.m_bBmpDither);
    v.flag(bmp, QStringLiteral("DRILLMODE"), c.m_bBmpDrillMode);
    v.flag(bmp, QStringLiteral("FIXEDDPI"), c.m_bBmpFixedDpi);
    v.flag(bmp, QStringLiteral("GRAY"), c.m_bBmpGray);
    v.flag(bmp, QStringLiteral("INVERT"), c.m_bBmpInvert);
    v.flag(bmp, QStringLiteral("YSCAN"), c.m_bBmpYScan);
    v.flag(bmp, QStringLiteral("PIXELPOWER"), c.m_bBmpPixelPower);
    v.integer(bmp, QStringLiteral("DPI"), c.m_nBmpDpi, 10, 2000);
    v.integer(bmp, QStringLiteral("FLAGS"), c.m_nBmpFlags, INT_MIN, INT_MAX);
    v.number(bmp, QStringLiteral("DRILLTIME"), c.m_dBmpDrillTime, 0.0, 100000.0);
    v.flag(bmp, QStringLiteral("LINEINCENABLE"), c.m_bBmpLineInc);
    v.integer(bmp, QStringLiteral("LINEINC"), c.m_nBmpLineInc, 1, 100);
    v.flag(bmp, QStringLiteral("SKIPLOWGRAY"), c.m_bBmpSkipLowGray);
    v.integer(bmp, QStringLiteral("LOWGRAY"), c.m_nBmpLowGrayThreshold, 0, 255);
    v.length(bmp, QStringLiteral("BIDIROFFSET"), c.m_dBmpBidirOffset);
    v.length(bmp, QStringLiteral("ALLOFFSET"), c.m_dBmpAllOffset);
    v.length(bmp, QStringLiteral("ACCDIST"), c.m_dBmpAccDist);
    v.length(bmp, QStringLiteral("DECDIST"), c.m_dBmpDecDist);

    const QString hatch = QStringLiteral("HATCH");
    v.flag(hatch, QStringLiteral("MARKCONTOUR"), c.m_nHatchMarkContour);
    v.flag(hatch, QStringLiteral("TOGGLEFLAG"), c.m_nHatchToggleFlag);
    for (int i = 0; i < 3; ++i) {
        CTolvexCfg::HatchBlock& h = c.m_hatchParam[i];
        const QString s = QStringLiteral("HATCH%1").arg(i + 1);
        v.flag(s, QStringLiteral("ENABLE"), h.m_bEnable);
        v.integer(s, QStringLiteral("PEN"), h.m_nPen, 0, 255);
        v.integer(s, QStringLiteral("FLAGS"), h.m_nFlags, INT_MIN, INT_MAX);
        v.length(s, QStringLiteral("EDGEOFFSET"), h.m_dEdgeOffset);
        v.length(s, QStringLiteral("LINEDIST"), h.m_dLineDist);
        v.length(s, QStringLiteral("STARTOFFSET"), h.m_dStartOffset);
        v.length(s, QStringLiteral("ENDOFFSET"), h.m_dEndOffset);
        v.number(s, QStringLiteral("ANGLE"), h.m_dAngle);
        v.number(s, QStringLiteral("AUTOROTATEANGLE"), h.m_dAutoRotateAngle);
        v.length(s, QStringLiteral("LINEREDUCTION"), h.m_dLineReduction);
        v.length(s, QStringLiteral("LOOPDIST"), h.m_dLoopDist, 0.0);
        v.length(s, QStringLiteral("BOARDSTEP"), h.m_dBoardStep);
        v.integer(s, QStringLiteral("LOOPNUM"), h.m_nLoopNum, 0, 1000);
        v.integer(s, QStringLiteral("COUNT"), h.m_nCount, 1, INT_MAX);
        v.flag(s, QStringLiteral("INCFILL"), h.m_bIncFill);
        v.length(s, QStringLiteral("INCLINEDIST"), h.m_dIncLineDist);
        v.length(s, QStringLiteral("INCLOOPDIST"), h.m_dIncLoopDist, 0.0);
    }

    const QString spiral = QStringLiteral("SPIRAL");
    CTolvexCfg::SpiralParam& sp = c.m_spiralParam;
    v.integer(spiral, QStringLiteral("PEN"), sp.m_nPen, 0, 255);
    v.integer(spiral, QStringLiteral("TYPE"), sp.m_nSpiralType, 0, 2);
    v.length(spiral, QStringLiteral("MINPITCH"), sp.m_dMinPitch);
    v.length(spiral, QStringLiteral("MAXPITCH"), sp.m_dMaxPitch);
    v.length(spiral, QStringLiteral("PITCHINC"), sp.m_dPitchInc);
    v.length(spiral, QStringLiteral("MINRADIUS"), sp.m_dMinRadius);
    v.integer(spiral, QStringLiteral("OUTEDGELOOPS"), sp.m_nOutEdgeLoops, 0, INT_MAX);
    v.integer(spiral, QStringLiteral("INEDGELOOPS"), sp.m_nInEdgeLoops, 0, INT_MAX);
    v.flag(spiral, QStringLiteral("DIRECTION"), sp.m_nDirection);

    const QString axis = QStringLiteral("EXTAXIS");
    v.integer(axis, QStringLiteral("AXIS"), c.m_nExtAxis, 0, 1);
    v.integer(axis, QStringLiteral("ORIGINMODE"), c.m_nExtAxisOriginMode, 0, 2);
    v.flag(axis, QStringLiteral("RELATIVE"), c.m_bExtAxisRelative);
    v.integer(axis, QStringLiteral("UNITTYPE"), c.m_nExtAxisUnitType, 0, 2);
    v.number(axis, QStringLiteral("PULSEPERUNIT"), c.m_dExtAxisPulsePerUnit);
    v.number(axis, QStringLiteral("TARGET"), c.m_dExtAxisTarget);
    v.number(axis, QStringLiteral("MINSPEED"), c.m_dExtAxisMinSpeed);
    v.number(axis, QStringLiteral("MAXSPEED"), c.m_dExtAxisMaxSpeed);
    v.number(axis, QStringLiteral("ACCTIME"), c.m_dExtAxisAccTime);

    CTolvexCfg::TextParam* texts[] = {&c.m_textParam, &c.m_barcodeTextParam};
    const QString textSections[] = {QStringLiteral("TEXT"), QStringLiteral("BARCODETEXT")};
    for (int i = 0; i < 2; ++i) {
        CTolvexCfg::TextParam& t = *texts[i];
        const QString& s = textSections[i];
        v.integer(s, QStringLiteral("FONTID"), t.m_nFontId, 0, INT_MAX);
        v.length(s, QStringLiteral("WIDTH"), t.m_dWidth);
        v.length(s, QStringLiteral("HEIGHT"), t.m_dHeight);
        v.length(s, QStringLiteral("CHARSPACE"), t.m_dCharSpace);
        v.number(s, QStringLiteral("CHARANGLE"), t.m_dCharAngle);
        v.length(s, QStringLiteral("SPACEWIDTH"), t.m_dSpaceWidth);
        v.integer(s, QStringLiteral("ALIGN"), t.m_nAlign, 0, 2);
    }
    const QString text = QStringLiteral("TEXT");
    v.flag(text, QStringLiteral("SAMEWIDTH"), c.m_bTextSameWidth);
    v.flag(text, QStringLiteral("BOLD"), c.m_bTextBold);
    v.flag(text, QStringLiteral("ITALIC"), c.m_bTextItalic);
    v.integer(text, QStringLiteral("ORIENTATION"), c.m_nTextOrientation, 0, 1);
}

// Reads the keys that are present and parse; everything else keeps the value it has.
struct Reader
{
    const CQIniFile& ini;

    bool raw(const QString& s, const QString& k, QString& out) const
    {
        if (!ini.HasKey(s, k))
            return false;
        out = ini.GetValue(s, k).trimmed();
        return true;
    }
    bool readLong(const QString& s, const QString& k, long long& out) const
    {
        QString t;
        if (!raw(s, k, t))
            return false;
        bool ok = false;
        out = t.toLongLong(&ok);
        return ok;
    }
    void integer(const QString& s, const QString& k, int& v, int lo, int hi) const
    {
        long long n = 0;
        if (readLong(s, k, n))
            v = static_cast<int>(std::clamp<long long>(n, lo, hi));
    }
    void flag(const QString& s, const QString& k, int& v) const
    {
        long long n = 0;
        if (readLong(s, k, n))
            v = n != 0 ? 1 : 0;
    }
    void u8(const QString& s, const QString& k, quint8& v) const
    {
        long long n = 0;
        if (readLong(s, k, n))
            v = static_cast<quint8>(std::clamp<long long>(n, 0, 255));
    }
    void u16(const QString& s, const QString& k, quint16& v) const
    {
        QString t;
        if (!raw(s, k, t))
            return;
        bool ok = false;
        // Masks are written in hexadecimal; decimal is accepted too.
        const long long n = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                                ? t.mid(2).toLongLong(&ok, 16)
                                : t.toLongLong(&ok);
        if (ok)
            v = static_cast<quint16>(std::clamp<long long>(n, 0, 0xFFFF));
    }
    void number(const QString& s, const QString& k, double& v,
                double lo = -HUGE_VAL, double hi = HUGE_VAL) const
    {
        QString t;
        if (!raw(s, k, t))
            return;
        bool ok = false;
        const double d = QLocale::c().toDouble(t, &ok);
        if (ok && std::isfinite(d))
            v = std::clamp(d, lo, hi);
    }
    void length(const QString& s, const QString& k, double& v, double lo = -HUGE_VAL) const
    {
        number(s, k, v, lo);
    }
    void color(const QString& s, const QString& k, QRgb& v) const
    {
        QString t;
        if (!raw(s, k, t) || !t.startsWith(QLatin1Char('#')))
            return;
        bool ok = false;
        const uint n = t.mid(1).toUInt(&ok, 16);
        if (!ok)
            return;
        if (t.size() == 7)
            v = 0xFF000000u | n;
        else if (t.size() == 9)
            v = n;
    }
    void text(const QString& s, const QString& k, QString& v) const
    {
        QString t;
        if (raw(s, k, t))
            v = unquote(t).left(CTolvexCfg::MAX_TEXT_LEN);
    }
};

struct Writer
{
    CQIniFile& ini;
    bool ok = true;

    void put(const QString& s, const QString& k, const QString& value)
    {
        if (!ini.SetValue(s, k, value, 1))
            ok = false;
    }
    void integer(const QString& s, const QString& k, int& v, int, int) { put(s, k, QString::number(v)); }
    void flag(const QString& s, const QString& k, int& v) { put(s, k, QString::number(v)); }
    void u8(const QString& s, const QString& k, quint8& v) { put(s, k, QString::number(v)); }
    void u16(const QString& s, const QString& k, quint16& v)
    {
        put(s, k, QLatin1String("0x") + QString::number(v, 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    void number(const QString& s, const QString& k, double& v, double = 0, double = 0)
    {
        // A non-finite value would not read back; the default stands in for it.
        put(s, k, std::isfinite(v) ? QString::number(v, 'g', QLocale::FloatingPointShortest) : QStringLiteral("0"));
    }
    void length(const QString& s, const QString& k, double& v, double = 0) { number(s, k, v); }
    void color(const QString& s, const QString& k, QRgb& v)
    {
        put(s, k, QLatin1Char('#') + QString::number(v, 16).toUpper().rightJustified(8, QLatin1Char('0')));
    }
    void text(const QString& s, const QString& k, QString& v) { put(s, k, quote(v.left(CTolvexCfg::MAX_TEXT_LEN))); }
};

struct LengthScaler
{
    double factor;

    void integer(const QString&, const QString&, int&, int, int) {}
    void flag(const QString&, const QString&, int&) {}
    void u8(const QString&, const QString&, quint8&) {}
    void u16(const QString&, const QString&, quint16&) {}
    void number(const QString&, const QString&, double&, double = 0, double = 0) {}
    void length(const QString&, const QString&, double& v, double = 0) { v = gb_ScaleLength(v, factor); }
    void color(const QString&, const QString&, QRgb&) {}
    void text(const QString&, const QString&, QString&) {}
};

}  // namespace

int ReadTolvexCfg(const QString& path, CTolvexCfg* cfg)
{
    if (!cfg)
        return 0;
    *cfg = CTolvexCfg();
    if (path.isEmpty())
        return 0;
    CQIniFile ini(path);
    if (!ini.ReadFile() || !ini.HasKey(kHeaderSection, kVersionKey))
        return 0;
    bool ok = false;
    const int version = ini.GetValue(kHeaderSection, kVersionKey).trimmed().toInt(&ok);
    if (!ok || version < 1)
        return 0;
    // Newer versions only add keys; what this version knows is read, the rest is ignored.
    CTolvexCfg read;
    Reader reader{ini};
    visitFields(read, reader);
    *cfg = read;
    return 1;
}

int SaveTolvexCfg(const QString& path, const CTolvexCfg* cfg)
{
    if (!cfg || path.isEmpty())
        return 0;
    CQIniFile ini(path);
    CTolvexCfg copy = *cfg;
    Writer writer{ini};
    writer.put(kHeaderSection, kVersionKey, QString::number(kFormatVersion));
    visitFields(copy, writer);
    if (!writer.ok)
        return 0;
    return ini.WriteFile();
}

void ChangeCfgUnitType(CTolvexCfg* cfg, int newUnit)
{
    if (!cfg)
        return;
    const bool toInch = newUnit != 0;
    if (toInch == (cfg->m_nUnitType != 0))
        return;
    const double factor = gb_UnitFactor(newUnit);
    LengthScaler scaler{factor};
    visitFields(*cfg, scaler);
    // An extended axis that counts in lengths holds its target in the document unit.
    if (cfg->m_nExtAxisUnitType == 1) {
        cfg->m_dExtAxisTarget = gb_ScaleLength(cfg->m_dExtAxisTarget, factor);
        cfg->m_dExtAxisPulsePerUnit = gb_ScaleLength(cfg->m_dExtAxisPulsePerUnit, gb_UnitFactor(!toInch));
    }
    cfg->m_nUnitType = newUnit;
}

void CTolvexCfg::HatchBlock::ScaleLengths(double f)
{
    for (double* v : {&m_dEdgeOffset, &m_dLineDist, &m_dStartOffset, &m_dEndOffset, &m_dLineReduction,
                      &m_dLoopDist, &m_dBoardStep, &m_dIncLineDist, &m_dIncLoopDist})
        *v = gb_ScaleLength(*v, f);
}

double gf_MmToUnit(double mm, int unit)
{
    // As a switch converts it, so that a length made in inches equals one converted there.
    return unit ? gb_ScaleLength(mm, gb_UnitFactor(1)) : mm;
}

double gf_MmToCfgUnit(double mm)
{
    const CTolvexCfg* cfg = gf_GetCfg();
    return gf_MmToUnit(mm, cfg ? cfg->m_nUnitType : 0);
}
