#include "platform/zel1/DlgSetCfg.h"

#include "platform/fennix/config/Language.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <climits>

namespace {

constexpr double BIG = 1.0e9;
constexpr int GROUP_COLUMNS = 3;

} // namespace

CDlgSetCfg::CDlgSetCfg(const ZelCfg& cfg, QWidget* parent)
    : CDialog(0, parent), m_cfg(cfg)
{
    setWindowTitle(gf_Str("BOARDPARAM", "Board Parameter"));
    auto* top = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    top->addWidget(tabs);
    const struct {
        const char* key;
        const char* text;
        void (CDlgSetCfg::*build)(QWidget*);
    } pages[] = {
        {"LASER", "Laser", &CDlgSetCfg::BuildLaserPage},
        {"FIELDGALVO", "Field and Galvo", &CDlgSetCfg::BuildFieldPage},
        {"PORTS", "Ports", &CDlgSetCfg::BuildPortPage},
        {"AXES", "Axes", &CDlgSetCfg::BuildAxisPage},
        {"MARKCONTROL", "Marking Control", &CDlgSetCfg::BuildMarkPage},
    };
    for (const auto& p : pages) {
        auto* scroll = new QScrollArea(tabs);
        auto* page = new QWidget;
        new QGridLayout(page);
        (this->*p.build)(page);
        scroll->setWidget(page);
        scroll->setWidgetResizable(true);
        tabs->addTab(scroll, gf_Str(p.key, p.text));
    }
    QHBoxLayout* buttons = AddOkCancelRow(gf_Str("OK", "OK"), gf_Str("CANCEL", "Cancel"));
    top->addLayout(buttons);
}

int CDlgSetCfg::GetFieldId(const QString& key) const
{
    auto it = m_ids.find(key);
    return it == m_ids.end() ? 0 : it->second;
}

// Groups fill the page's grid three to a row, so that the fullest page fits a 1366 x 768 screen.
QFormLayout* CDlgSetCfg::Group(QWidget* page, const QString& key, const QString& text)
{
    auto* grid = static_cast<QGridLayout*>(page->layout());
    QGroupBox* box = AddGroup(0, gf_Str(key, text));
    box->setParent(page);
    const int n = grid->count();
    grid->addWidget(box, n / GROUP_COLUMNS, n % GROUP_COLUMNS, Qt::AlignTop);
    return new QFormLayout(box);
}

int CDlgSetCfg::Add(QFormLayout* form, const QString& key, const QString& text, Kind kind,
                    void* p, double min, double max, int count)
{
    const int id = m_nextId++;
    QWidget* w = nullptr;
    if (kind == K_CHECK)
        w = AddCheck(id, gf_Str(key, text));
    else if (kind == K_COMBO)
        w = AddCombo(id);
    else
        w = AddEdit(id);
    if (kind == K_CHECK)
        form->addRow(QString(), w);
    else
        form->addRow(gf_Str(key, text), w);
    m_rows.push_back({id, kind, p, min, max, count});
    m_ids[key] = id;
    return id;
}

void CDlgSetCfg::RowCheck(QFormLayout* f, const QString& key, const QString& text, int& v)
{
    Add(f, key, text, K_CHECK, &v);
}

void CDlgSetCfg::RowInt(QFormLayout* f, const QString& key, const QString& text, int& v, int min,
                        int max)
{
    Add(f, key, text, K_INT, &v, min, max);
}

void CDlgSetCfg::RowDouble(QFormLayout* f, const QString& key, const QString& text, double& v,
                           double min, double max)
{
    Add(f, key, text, K_DOUBLE, &v, min, max);
}

// A port: its bit (0..15, -1 none) and its active-low flag.
void CDlgSetCfg::RowBit(QFormLayout* f, const QString& key, const QString& text, int& bit,
                        int& low)
{
    RowInt(f, key, text + gf_Str("BITRANGE", " bit (-1 none)"), bit, -1, 15);
    RowCheck(f, key + "LOW", text + gf_Str("LOWACTIVE", " low active"), low);
}

void CDlgSetCfg::BuildLaserPage(QWidget* page)
{
    ZelCfg& c = m_cfg;
    QFormLayout* f = Group(page, "LASERSOURCE", "Laser Source");
    const int type = Add(f, "LASERTYPE", "Laser type", K_COMBO, &c.nLaserType);
    for (const char* t : {"CO2", "YAG", "YAG 2", "IPG fiber", "SPI fiber"})
        AddString(type, QString::fromLatin1(t));
    RowInt(f, "FIBERTYPE", "Fiber source model", c.nFiberType, 0, 1000);
    RowCheck(f, "PULSEWIDTHFLAG", "Pulse width", c.nPulseWidthFlag);
    RowCheck(f, "POINTDISTFLAG", "Point distance mode", c.nPointDistFlag);
    RowCheck(f, "LASEROUTFLAG", "Laser output", c.nLaserOutFlag);
    RowCheck(f, "MARKTIMEFLAG", "Mark time", c.nMarkTimeFlag);
    RowInt(f, "MAXFREQ", "Max frequency (Hz)", c.nMaxFreq, 1, 100000000);
    RowInt(f, "MINFREQ", "Min frequency (Hz)", c.nMinFreq, 1, 100000000);
    RowDouble(f, "MINCURRENT", "Min current (A)", c.dMinCurrent, 0, 1000);
    RowDouble(f, "MAXCURRENT", "Max current (A)", c.dMaxCurrent, 0, 1000);
    RowInt(f, "MODELAY", "Master oscillator delay (ms)", c.nMoDelay, 0, 100000);
    RowDouble(f, "CLOCKVALUE", "Clock value", c.dClock, 0, BIG);
    RowInt(f, "QSWITCHOPT", "Q-switch output option", c.nQSwitchOpt, 0, 1000);

    f = Group(page, "ANALOGPWM", "Analog and PWM");
    RowCheck(f, "POWERANALOG", "Power by analog output", c.nPowerAnalogOut);
    RowCheck(f, "FREQANALOG", "Frequency by analog output", c.nFreqAnalogOut);
    RowCheck(f, "ANALOGOUT", "Analog output", c.nAnalogOut);
    RowCheck(f, "ANALOG1USE", "Analog output 1", c.nAnalogOut1Use);
    RowCheck(f, "ANALOG2USE", "Analog output 2", c.nAnalogOut2Use);
    Add(f, "ANALOGTABLE1", "Analog table 1", K_DOUBLES, c.dAnalogTable1, -BIG, BIG,
        2 * ZEL_TABLE_SIZE);
    Add(f, "ANALOGTABLE2", "Analog table 2", K_DOUBLES, c.dAnalogTable2, -BIG, BIG,
        2 * ZEL_TABLE_SIZE);
    Add(f, "POWERCURVE", "Power curve", K_DOUBLES, c.dPowerCurve, -BIG, BIG, 2 * ZEL_TABLE_SIZE);
    RowCheck(f, "PWMUSE", "PWM output", c.nPwmUse);
    RowInt(f, "PWMFREQ", "PWM frequency (Hz)", c.nPwmFreq, 1, 100000000);

    f = Group(page, "STANDBYFPK", "Standby and First Pulse Killer");
    RowCheck(f, "STANDBYENABLE", "Standby", c.nStandbyEnable);
    RowInt(f, "STANDBYFREQ", "Standby frequency (Hz)", c.nStandbyFreq, 1, 100000000);
    Add(f, "STANDBYWIDTH", "Standby pulse width (us)", K_UINT, &c.nStandbyPulseWidth, 0,
        100000000);
    RowCheck(f, "FPKENABLE", "First pulse killer", c.nFpkEnable);
    RowInt(f, "FPKLENGTH", "First pulse killer length", c.nFpkLength, 0, 100000000);
    RowInt(f, "FPKMODE", "First pulse killer mode", c.nFpkMode, INT_MIN, INT_MAX);
    RowInt(f, "FPKPARAM1", "First pulse killer setting 2", c.nFpkParam1, INT_MIN, INT_MAX);
    RowDouble(f, "FPKPARAM2", "First pulse killer setting 3", c.dFpkParam2, -BIG, BIG);
    RowDouble(f, "FPKPARAM3", "First pulse killer setting 4", c.dFpkParam3, -BIG, BIG);
    RowInt(f, "FPKPARAM4", "First pulse killer setting 5", c.nFpkParam4, INT_MIN, INT_MAX);
    RowInt(f, "FPKPARAM5", "First pulse killer setting 6", c.nFpkParam5, INT_MIN, INT_MAX);
    RowInt(f, "BOARDSHIFT", "Board value", c.nBoardShift, INT_MIN, INT_MAX);

    f = Group(page, "PARAMPASSWORD", "Parameter Password");
    AddEdit(IDC_NEWPWD)->setEchoMode(QLineEdit::Password);
    AddEdit(IDC_CONFIRMPWD)->setEchoMode(QLineEdit::Password);
    f->addRow(gf_Str("NEWPASSWORD", "New password"), GetDlgItem(IDC_NEWPWD));
    f->addRow(gf_Str("CONFIRMPASSWORD", "Confirm password"), GetDlgItem(IDC_CONFIRMPWD));
    f->addRow(QString(), AddCheck(IDC_CLEARPWD, gf_Str("CLEARPASSWORD", "No password")));
}

void CDlgSetCfg::BuildFieldPage(QWidget* page)
{
    ZelCfg& c = m_cfg;
    QFormLayout* f = Group(page, "FIELD", "Field");
    RowDouble(f, "FIELDSIZE", "Field size", c.dFieldSize, 0.001, BIG);
    RowDouble(f, "FIELDOFFSETX", "Field offset X", c.dFieldOffsetX, -BIG, BIG);
    RowDouble(f, "FIELDOFFSETY", "Field offset Y", c.dFieldOffsetY, -BIG, BIG);
    RowCheck(f, "SWAPXY", "Swap X and Y", c.nSwapXY);
    RowCheck(f, "USECORFILE", "Use correction file", c.nUseCorFile);
    Add(f, "CORFILE", "Correction file", K_TEXT, &c.strCorFile);

    for (int g = 0; g < 2; ++g) {
        const QString n = QString::number(g + 1);
        f = Group(page, "GALVO" + n, "Galvo " + n);
        RowDouble(f, "BARREL" + n, "Barrel", c.dBarrel[g], ZEL_CORRECTION_MIN, ZEL_CORRECTION_MAX);
        RowDouble(f, "PARALLEL" + n, "Parallelogram", c.dParallel[g], ZEL_CORRECTION_MIN, ZEL_CORRECTION_MAX);
        RowDouble(f, "TRAPEZIUM" + n, "Trapezium", c.dTrapezium[g], ZEL_CORRECTION_MIN, ZEL_CORRECTION_MAX);
        RowDouble(f, "GALVOSCALE" + n, "Scale (%)", c.dGalvoScale[g], ZEL_GALVOSCALE_MIN, ZEL_GALVOSCALE_MAX);
    }

    f = Group(page, "DYNFOCUS", "Dynamic Focus");
    RowCheck(f, "DYNFOCUSUSE", "Dynamic focus", c.nDynFocus);
    Add(f, "DYNTABLE", "Focus table", K_DOUBLES, c.dDynTable, -BIG, BIG, ZEL_DYN_TABLE_SIZE);
    Add(f, "DYNWTABLE", "Focus words", K_WORDS, c.wDynTable, 0, 65535, ZEL_DYN_TABLE_SIZE);
    RowInt(f, "DYNSET1", "Focus setting 1", c.nDynSet1, INT_MIN, INT_MAX);
    RowInt(f, "DYNSET2", "Focus setting 2", c.nDynSet2, INT_MIN, INT_MAX);
}

void CDlgSetCfg::BuildPortPage(QWidget* page)
{
    ZelCfg& c = m_cfg;
    QFormLayout* f = Group(page, "OUTPUTS", "Outputs");
    RowBit(f, "POWEROUT", "Power", c.nPowerOutBit, c.nPowerOutLow);
    RowBit(f, "LAMPOUT", "Lamp", c.nLampOutBit, c.nLampOutLow);
    RowBit(f, "REDOUT", "Red pointer", c.nRedOutBit, c.nRedOutLow);
    RowBit(f, "BUSYOUT", "Busy", c.nBusyOutBit, c.nBusyOutLow);
    RowBit(f, "ERROROUT", "Error", c.nErrorOutBit, c.nErrorOutLow);
    RowBit(f, "FINISHOUT", "Finish", c.nFinishOutBit, c.nFinishOutLow);
    RowInt(f, "FINISHPULSE", "Finish pulse (ms)", c.nFinishPulseMs, 0, 1000000);

    f = Group(page, "INPUTS", "Inputs");
    RowBit(f, "STARTIN", "Start", c.nStartInBit, c.nStartInLow);
    RowCheck(f, "STARTINEDGE", "Start on edge", c.nStartInEdge);
    RowCheck(f, "STARTINLATCH", "Latch start input", c.nStartInLatch);
    RowBit(f, "LIGHTIN", "Light", c.nLightInBit, c.nLightInLow);
    RowBit(f, "POWEROFFIN", "Power off", c.nPowerOffInBit, c.nPowerOffInLow);
    Add(f, "STOPHIGHMASK", "Stop while high (mask)", K_WORD, &c.wStopHighMask, 0, 65535);
    Add(f, "STOPLOWMASK", "Stop while low (mask)", K_WORD, &c.wStopLowMask, 0, 65535);
    RowCheck(f, "INLISTWAIT", "Wait for inputs in list", c.nInListWait);

    f = Group(page, "INPUTNAMES", "Input Names");
    for (int i = 0; i < ZEL_INPUT_COUNT; ++i) {
        const int id = Add(f, "INPUTNAME" + QString::number(i), "Input " + QString::number(i),
                           K_TEXT, &c.strInputName[i]);
        GetDlgItem<QLineEdit>(id)->setMaxLength(ZEL_INPUT_NAME_MAX);
    }
}

void CDlgSetCfg::BuildAxisPage(QWidget* page)
{
    for (int i = 0; i < ZEL_AXIS_COUNT; ++i) {
        ZelAxisCfg& a = m_cfg.axis[i];
        const QString n = "AXIS" + QString::number(i);
        QFormLayout* f = Group(page, n, "Axis " + QString::number(i));
        RowCheck(f, n + "ENABLE", "Enable", a.nEnable);
        RowInt(f, n + "KIND", "Kind (0 rotary, 1 second, 2 Z)", a.nKind, 0, 2);
        RowCheck(f, n + "DIR", "Reverse direction", a.nDir);
        RowCheck(f, n + "ROTARY", "Rotary", a.nRotary);
        RowCheck(f, n + "HOMING", "Go home before use", a.nHoming);
        RowDouble(f, n + "MIN", "Min", a.dMin, -BIG, BIG);
        RowDouble(f, n + "MAX", "Max", a.dMax, -BIG, BIG);
        RowDouble(f, n + "PULSEPERREV", "Pulses per revolution", a.dPulsePerRev, 0.001, BIG);
        RowDouble(f, n + "LEADPERREV", "Lead per revolution", a.dLeadPerRev, 0.000001, BIG);
        RowDouble(f, n + "RATIO", "Ratio", a.dRatio, 0.000001, BIG);
        RowDouble(f, n + "DIAMETER", "Diameter", a.dDiameter, 0.001, BIG);
        RowDouble(f, n + "ORIGINSPEED", "Origin speed", a.dOriginSpeed, 0.000001, BIG);
        RowDouble(f, n + "EXTRARATIO", "Extra ratio", a.dExtraRatio, 0.000001, BIG);
        RowDouble(f, n + "REVFACTOR1", "Revolution factor 1", a.dRevFactor[0], 0.000001, BIG);
        RowDouble(f, n + "REVFACTOR2", "Revolution factor 2", a.dRevFactor[1], 0.000001, BIG);
        RowDouble(f, n + "REFCOOR", "Reference coordinate", a.dRefCoor, -BIG, BIG);
    }
}

void CDlgSetCfg::BuildMarkPage(QWidget* page)
{
    ZelCfg& c = m_cfg;
    QFormLayout* f = Group(page, "MARKCONTROL", "Marking Control");
    RowCheck(f, "CMDFILE", "Run command file", c.nCmdFile);
    RowInt(f, "STARTDELAY", "Start delay (ms)", c.nStartDelay, 0, 100000000);
    RowInt(f, "ENDDELAY", "End delay (ms)", c.nEndDelay, 0, 100000000);
    RowInt(f, "ENDJUMPMODE", "End position (0 none, 1 origin, 2-5 corner, 6 point)",
           c.nEndJumpMode, 0, 6);
    RowDouble(f, "ENDX", "End X", c.dEndX, -BIG, BIG);
    RowDouble(f, "ENDY", "End Y", c.dEndY, -BIG, BIG);
    RowCheck(f, "ONEPARTPERSTART", "One part per start", c.nOnePartPerStart);
    RowCheck(f, "COUNTRESET", "Reset count at total", c.nCountReset);
    RowCheck(f, "PARTBYPART", "Part by part", c.nPartByPart);
    RowCheck(f, "CONFIRMMARK", "Confirm before marking", c.nConfirmMark);
    RowCheck(f, "SAVEEACHPART", "Save after each part", c.nSaveEachPart);
    RowInt(f, "TOTALMARKED", "Total marked", c.nTotalMarked, 0, INT_MAX);
    RowInt(f, "RUNSWITCH", "Run switch", c.nRunSwitch, INT_MIN, INT_MAX);
    RowInt(f, "SLEEPTIME", "Idle time before sleep (s)", c.nSleepTime, 0, INT_MAX);
    RowCheck(f, "POINTERIDLE", "Red pointer on while idle", c.nPointerIdle);

    f = Group(page, "REDLIGHT", "Red Light");
    RowCheck(f, "REDSHOWCONTOUR", "Show contour", c.nRedShowContour);
    RowCheck(f, "REDCONTINUE", "Continue mode", c.nRedContinue);
    RowDouble(f, "REDSPEED", "Red light speed", c.dRedSpeed, 0.001, BIG);
    RowDouble(f, "REDSCALEX", "Scale X", c.dRedScaleX, 0.000001, BIG);
    RowDouble(f, "REDSCALEY", "Scale Y", c.dRedScaleY, 0.000001, BIG);
    RowDouble(f, "REDOFFSETX", "Offset X", c.dRedOffsetX, -BIG, BIG);
    RowDouble(f, "REDOFFSETY", "Offset Y", c.dRedOffsetY, -BIG, BIG);

    f = Group(page, "FLYMARK", "Fly Marking");
    RowCheck(f, "FLY", "Fly marking", c.nFly);
    RowCheck(f, "ENCODERFLY", "Encoder fly", c.nEncoderFly);
    RowCheck(f, "FLYNOWAIT", "Do not wait for start", c.nFlyNoWait);
    RowCheck(f, "FLYLEVEL", "Start on level", c.nFlyLevel);
    RowCheck(f, "FLYPEROBJECT", "Each object its own list", c.nFlyPerObject);
    RowCheck(f, "FLYKEEPGROUPS", "Keep groups", c.nFlyKeepGroups);
    RowCheck(f, "FLYDIRECTION", "Left to right", c.nFlyDirection);
    RowCheck(f, "FLYOFFSETUSE", "Fly delay", c.nFlyOffsetUse);
    RowInt(f, "FLYDELAY", "Fly delay (us)", c.nFlyDelay, 0, INT_MAX);
    RowCheck(f, "REMARKPROMPT", "Ask past the total", c.nRemarkPrompt);
    RowCheck(f, "ENCODERUNIT", "Encoder unit", c.nEncoderUnit);
    RowDouble(f, "ENCODERSCALE", "Encoder distance per pulse", c.dEncoderScale, 1e-9, BIG);
    RowDouble(f, "FLYJUMPSPEED", "Fly jump speed", c.dFlyJumpSpeed, 0.001, BIG);
    RowInt(f, "FLYTRIGGER", "Fly trigger", c.nFlyTrigger, INT_MIN, INT_MAX);
}

// A list of numbers in one edit, separated by spaces.
void CDlgSetCfg::ExchangeList(CDataExchange* pDX, const Row& r)
{
    if (pDX->Skip(r.id))
        return;
    auto* dbl = static_cast<double*>(r.p);
    auto* word = static_cast<quint16*>(r.p);
    if (!pDX->m_bSaveAndValidate) {
        QStringList parts;
        for (int i = 0; i < r.count; ++i)
            parts << (r.kind == K_WORDS ? QString::number(word[i]) : NumberText(dbl[i]));
        SetDlgItemText(r.id, parts.join(' '));
        return;
    }
    const QStringList parts = GetDlgItemText(r.id).split(' ', Qt::SkipEmptyParts);
    std::vector<double> v;
    bool ok = parts.size() == r.count;
    for (int i = 0; ok && i < r.count; ++i) {
        const double x = parts[i].toDouble(&ok);
        ok = ok && x >= r.min && x <= r.max && (r.kind != K_WORDS || x == double(quint16(x)));
        v.push_back(x);
    }
    if (!ok) {
        pDX->Fail(r.id, gf_Str("NUMBERLIST", "Please enter %1 numbers.").arg(r.count));
        return;
    }
    for (int i = 0; i < r.count; ++i) {
        if (r.kind == K_WORDS)
            word[i] = quint16(v[i]);
        else
            dbl[i] = v[i];
    }
}

void CDlgSetCfg::DoDataExchange(CDataExchange* pDX)
{
    for (const Row& r : m_rows) {
        if (pDX->Failed())
            return;
        switch (r.kind) {
        case K_CHECK: {
            int& v = *static_cast<int*>(r.p);
            int state = v ? BST_CHECKED : BST_UNCHECKED;
            DDX_Check(pDX, r.id, state);
            if (pDX->m_bSaveAndValidate && !pDX->Failed())
                v = state == BST_CHECKED ? 1 : 0;
            break;
        }
        case K_INT:
            DDX_Text(pDX, r.id, *static_cast<int*>(r.p));
            DDV_MinMaxInt(pDX, *static_cast<int*>(r.p), int(r.min), int(r.max));
            break;
        case K_UINT:
        case K_WORD: {
            // Through a wider number so the range check sees what was typed.
            double v = r.kind == K_UINT ? double(*static_cast<quint32*>(r.p))
                                        : double(*static_cast<quint16*>(r.p));
            DDX_Text(pDX, r.id, v);
            DDV_MinMaxDouble(pDX, v, r.min, r.max);
            if (pDX->m_bSaveAndValidate && !pDX->Failed()) {
                if (v != double(qint64(v)))
                    pDX->Fail(r.id, gf_Str("ENTERINTEGER", "Please enter an integer."));
                else if (r.kind == K_UINT)
                    *static_cast<quint32*>(r.p) = quint32(v);
                else
                    *static_cast<quint16*>(r.p) = quint16(v);
            }
            break;
        }
        case K_DOUBLE:
            DDX_Text(pDX, r.id, *static_cast<double*>(r.p));
            DDV_MinMaxDouble(pDX, *static_cast<double*>(r.p), r.min, r.max);
            break;
        case K_TEXT:
            DDX_Text(pDX, r.id, *static_cast<QString*>(r.p));
            break;
        case K_COMBO:
            DDX_CBIndex(pDX, r.id, *static_cast<int*>(r.p));
            break;
        case K_DOUBLES:
        case K_WORDS:
            ExchangeList(pDX, r);
            break;
        }
    }
}

void CDlgSetCfg::OnOK()
{
    if (!UpdateData(true))
        return;
    if (m_cfg.nMinFreq > m_cfg.nMaxFreq || m_cfg.dMinCurrent > m_cfg.dMaxCurrent) {
        MessageBox(gf_Str("MINGREATERMAX", "The minimum must not exceed the maximum."));
        return;
    }
    const QString pwd = GetDlgItemText(IDC_NEWPWD);
    if (GetCheck(IDC_CLEARPWD) == BST_CHECKED) {
        gf_SetZelCfgPassword(m_cfg, QString());
    } else if (!pwd.isEmpty()) {
        if (pwd != GetDlgItemText(IDC_CONFIRMPWD)) {
            MessageBox(gf_Str("PASSWORDNOTSAME", "The two passwords differ!"));
            return;
        }
        gf_SetZelCfgPassword(m_cfg, pwd);
    }
    EndDialog(IDOK);
}

int gf_DlgInputPassword(QString& password, QWidget* owner)
{
    enum { IDC_PASSWORD = 1001 };
    CDialog dlg(0, owner);
    dlg.setWindowTitle(gf_Str("INPUTPASSWORD", "Input Password"));
    auto* top = new QVBoxLayout(&dlg);
    auto* form = new QFormLayout;
    QLineEdit* edit = dlg.AddEdit(IDC_PASSWORD);
    edit->setEchoMode(QLineEdit::Password);
    form->addRow(gf_Str("PASSWORD", "Password"), edit);
    top->addLayout(form);
    QHBoxLayout* buttons = dlg.AddOkCancelRow(gf_Str("OK", "OK"), gf_Str("CANCEL", "Cancel"));
    top->addLayout(buttons);
    if (dlg.DoModal() != IDOK)
        return 0;
    password = dlg.GetDlgItemText(IDC_PASSWORD);
    return 1;
}

int gf_DlgSetCfg(int flags, CZelDev* board, ZelCfg& cfg, QWidget* owner)
{
    Q_UNUSED(flags);
    Q_UNUSED(board);
    if (gf_HasZelCfgPassword(cfg)) {
        QString typed;
        if (!gf_DlgInputPassword(typed, owner))
            return IDCANCEL;
        if (!gf_CheckZelCfgPassword(cfg, typed)) {
            MessageBox(owner, gf_Str("PASSWORDUNVALID", "The password is unvalid!"));
            return IDCANCEL;
        }
    }
    CDlgSetCfg dlg(cfg, owner);
    if (dlg.DoModal() != IDOK)
        return IDCANCEL;
    cfg = dlg.GetCfg();
    return 1;
}
