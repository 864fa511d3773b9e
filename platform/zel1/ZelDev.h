#pragma once

// The marking board as the program uses it: one object per found board. Behind it runs the
// simulated board (CSimBoard). Calls return 0 on success, 100 when the stop request ended them
// and the other result codes of ZelDefs.h.

#include "platform/zel1/MakeClock.h"
#include "platform/zel1/ZelCfg.h"
#include "platform/zel1/ZelDefs.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <thread>
#include <vector>

class CEntBitmap;
class CEntity;
class CMatrix2d;
class CPartTexts;
class CSimBoard;
class Pt2d;
class QWidget;
struct MarkParam;
struct SimCmd;
struct SimLaserState;

class CZelDev
{
public:
    explicit CZelDev(std::shared_ptr<CSimBoard> board);
    virtual ~CZelDev();
    CZelDev(const CZelDev&) = delete;
    CZelDev& operator=(const CZelDev&) = delete;

    // ---- list control; the first virtual operations, in this order ----
    // Opens a command list (mode 0 mark, 1 jump, 2 red light, 0x200 fly, 0x4001 immediate).
    virtual int StartList(int mode);
    // Starts the written list on boards that need an explicit start.
    virtual int RunList();
    // Ends writing the list.
    virtual int CloseList();
    // Lets window messages through; 0 go on, 100 after the stop request, 101 board lost, 110
    // stop input, or the code that ended the running list.
    virtual int CheckStop();
    // The plug-in's names of RunList, CloseList and CheckStop (0 = ready).
    virtual int EndList();
    virtual int FinishList();
    virtual int CheckReady();

    // ---- identity and capabilities ----
    int InitGetBoardHardInfo();
    int IsBoardSupportFun(int n);
    int GetCardSN();
    int IsValidDev();
    int Reset();
    // Applies the configuration m_cfg to the board.
    int InitZel(int a, int b);
    void SetOwen(QWidget* owner);
    QWidget* GetOwen() const { return m_pOwner; }
    int CheckLaserState(int atRunStart);
    int IsSleepTimeCloseLaser();
    void SetDisableZ();
    int InitZData(const double* dTable, const unsigned short* wTable, int count, int set1, int set2);
    void SetEnableZ();
    int ExecMarkCmdFile(int beforeRun);
    // The board's time of the last part it marked: of its list, or in a list of several parts
    // counted by the board (continuous, fly) from one count to the next.
    int GetMarkTime(int& h, int& m, int& s, int& ms);
    // How far the board is with what it does now, in percent: an immediate axis move's share
    // of its way, else the share of the running part's commands; -1 when there is nothing to
    // tell (idle before a list, a red-light pass, homing).
    int GetPartProgress() const;
    // Length (mm) of that many board steps.
    double P2D_X(const int& steps);
    double P2D_Y(const int& steps);
    // Loads a galvo correction file: an INI text with [CORFILE] MODE (9 = nine-point correction,
    // anything else the grid form) and the calibration points P0..P10, each "x y" in mm: point p
    // is where the command (p - 5) * 65535 / 16 bits landed. Missing or unreadable points are
    // the ideal ones of the configured field. Sets and returns m_bCorFileLoaded (0 when the file
    // cannot be read).
    int ReadCorFile(const QString& path);
    // The analog table's output at the input dMax, limited to dMin..dMax (percent).
    double GetRealMap(double dMin, double dMax, const double table[ZEL_TABLE_SIZE][2]);

    // ---- running lists ----
    int WaitForMarkFinish();
    int StopExecute();
    // state 0 = idle, 1 = a list runs. 101 when the board is lost.
    int GetState(unsigned short& state);
    int IsStartExeList();
    int AppendNullCmd();
    int AppendNullCmdAndRun();
    int listEndOfList();

    // ---- list commands (x, y in document units) ----
    int listJumpTo(double x, double y, int flag = 0);
    int listJumpTo(const Pt2d& p, int flag = 0);
    int listMarkTo(double x, double y, int flag = 0);
    int listMarkTo(const Pt2d& p, int flag = 0);
    int listJumpSpeed(double speed);
    int listMarkSpeed(double speed);
    int listLaserOnDelay(double us);
    int listLaserOffDelay(double us);
    int listPolygonDelay(double us);
    int listDelayTime(double ms);
    int listDelayTimeUs(double us);
    int listMarkFreq(int hz);
    int listSetMarkParam(const MarkParam& param);
    int SetJumpDelayTC(double posTC, double distTC);
    // The list waits until the inputs of mask are at level: at any time from when the board is
    // at the wait.
    int listWaitForInput(unsigned short mask, unsigned short level);
    int listChangeMarkCount(int parts);
    int listFlyEnable(int on);
    int lsFlyWaitInput(int a, int b, int c);
    // mode 0 reset, 1 first item, 3 wait for the distance; count in encoder pulses scaled by
    // the range index (x1, x10, x100).
    int listFlyEncoderCount(int mode, int unit, int count, int scaleIndex, int reserved);

    // ---- entities ----
    // Marks the entity at all its array positions with its pen (control entities become their
    // waits, outputs and moves). flags: 0/1 mark, 2 fly, 0x1001 red-light box, 0x1002 red-light
    // contour (the light forms run their pass before returning). m: applied before (dx, dy).
    int MarkEnt(const CEntity* ent, int flags, double dx, double dy, const CMatrix2d* m);
    int MarkEntArray(const CEntity* ent, int flags, double dx, double dy, const CMatrix2d* m);
    // Fires one dot at every node of the entity's curves.
    int MarkBarcodePointMode(const CEntity* ent, int flags, double dx, double dy, const CMatrix2d* m);
    int IsEntWillChange(const CEntity* ent);
    // Marks ent with mark(); once it succeeded, the texts of the part being written
    // (m_pPartTexts) that ent is or holds use their values. Copies of them (a combine of a
    // part's curves, a letter) mark but count as no text.
    int MarkChangingText(const CEntity* ent, int flags, const std::function<int()>& mark);
    // The texts of the part a run is writing (null: none; a mark then uses no value).
    CPartTexts* m_pPartTexts = nullptr;
    // The entity's next value for the part: every variable text in it takes its value, dynamic
    // files are read again. A text that cannot is left in m_pValueFailed.
    int ChangeEnt(CEntity* ent);
    // The text whose value the last ChangeEnt could not take (null: none).
    CEntity* m_pValueFailed = nullptr;
    // A run changed ent in place: when it is a document's, steps of the undo history may hold
    // what it was (its old curves), so the document-changed flag is set.
    void NoteDocChanged(const CEntity* ent);
    // A run's part used text's values (CPartTexts::Use): they are recorded for the save
    // question (NoteValuesUsed) and the text steps on to the next part's.
    void UseTextValues(CEntity* text);
    // Records that a run used values of text, for the save question (the document's
    // CRunValues), without stepping it; NoteValueTakenBack forgets its last part's.
    void NoteValuesUsed(const CEntity* text, const QStringList& values);
    void NoteValueTakenBack(const CEntity* text);
    // While set, told of each part of values noted used (its label and values) or taken back
    // (null) in a document.
    void SetValueWatch(const std::function<void(const CEntity*, const QString&, const QStringList*)>& watch)
    {
        m_valueWatch = watch;
    }
    // The value of a changing text that stopped a mark because the export file holds it; the
    // run clears it before it starts.
    QString m_strAlreadyMarked;
    // The export file a changing text could not write (the mark was refused).
    QString m_strExportFailed;

    // ---- ports ----
    int ReadPort(unsigned short& word);
    int WritePort(unsigned short word);
    unsigned short GetCurOutPortData();
    int GetLockInputPort(unsigned short& word);
    int ClearLockInputPort();
    unsigned short GetStopSignal();
    int QS_Digtal_Output(int mode, int value);

    // ---- laser source ----
    int SetCurrent(double amps);
    int SetPowerAnalogOutput(double percent);
    int SetFreqAnalogOutput(int hz);
    int SetSPISimmerCurrent(double value);
    int IPGSetPulseWidth(int width);
    int IPGSetPulseWidthIndex(int index);
    int IPG_OpenMO();
    int IPG_CloseMO();
    int SPI_OpenGlobal();
    int SetFPK(int mode, int length, double v1, double v2, int v3, int v4);

    // ---- axes (0 and 1) ----
    int UpdateCurAxisCoor(int axis);
    double GetCoor(const int& axis);
    // Blocks until the axis is there: 0, 120 out of range, 100 stopped, 101.
    int AxisMoveTo(int axis, double pos, int relative = 0, int wait = 1);
    // 0 homed, 4 time-out, 100 stopped, 101.
    int AxisGotoOrigin(int axis, int mode = 0);
    int IsAxisGoHome(int axis);

    // ---- counters ----
    // mode 1 starts counting (0 = the board counts parts), 0 reads the finished parts.
    int GetMarkCount(int mode, int& count);
    int GetFlyWaitCount(int mode, int& count);
    // Laser commands (marks, dots, pixel lines) written to the board so far, and those it has
    // run: a part whose last laser command has run has all its marks done, whatever its end
    // jump or count marker did. Failing reads (a lost board) leave count as it was.
    int GetLaserCmdsWritten(long long& count);
    int GetLaserCmdsRun(long long& count);

    // ---- host side ----
    // Window messages during waits: called between steps on the thread that set it (the program
    // sets processEvents; tests their own step). The default pumps the application's events.
    void SetPump(const std::function<void()>& pump);
    // Called on the pump's thread before every pump with GetPartProgress when that changed
    // (not with -1); the run window's progress bar. Empty: none.
    void SetProgressHook(const std::function<void(int)>& hook);
    // Called on the pump's thread before every pump while set, also while a write waits for
    // room in the list: a run keeps its view of the board's counts current. Empty: none.
    void SetWaitHook(const std::function<void()>& hook);
    CSimBoard* GetSimBoard() const { return m_pSim.get(); }

    // ---- data members read and written by the program ----
    ZelCfg m_cfg;
    std::atomic<int> m_nStopRequest{0};     // 1 = stop; written by handlers and the focus worker
    QWidget* m_pOwner = nullptr;            // owner window of the running dialog
    QWidget* m_pStatusCtrl = nullptr;       // status line during a run
    unsigned short m_wStatus = 0;           // status word; ZEL_STATUS_MARKREQUEST after a preview
    int m_nRunSwitch = 0;
    double m_dRunValue = 0.0;
    // A run changed the document in place (values stepped): the undo history must go.
    int m_bDocChanged = 0;
    int m_bAccepted = 0;
    int m_bArrived = 0;
    int m_bNeedRunList = 0;                 // lists need RunList to start
    int m_bListStarted = 0;
    CMakeClock m_clock;                     // run / idle clock
    std::atomic<unsigned short> m_wCurOutPort{0};
    double m_dFlyOffset = 0.0;
    int m_nMaxPulseWidthIndex = 63;
    QStringList m_strLaserOutputs;          // named laser outputs of the source
    unsigned char m_nCardIndex = 0;
    int m_nCardSN = 0;
    int m_nChannelX = 0;
    int m_nChannelY = 1;
    double m_dFieldOffsetX = 0.0;
    double m_dFieldOffsetY = 0.0;
    double m_dScaleX = 100.0 / 65536.0;     // mm per board step
    double m_dScaleY = 100.0 / 65536.0;
    int m_bCorFileLoaded = 0;
    int m_bCorNinePoint = 0;                // the loaded file is a nine-point correction
    double m_dCorCal[ZEL_COR_CAL_POINTS][2] = {};   // its calibration points (x, y), mm
    int m_nTimingMode = 0;
    int m_nTick = 0;
    double m_dDistPerPulse[ZEL_AXES] = {0.001, 0.001};
    double m_dCurCoor[ZEL_AXES] = {0.0, 0.0};
    // The unit the axes' positions were last applied in (-1 before the first InitZel).
    int m_nAxisUnit = -1;
    int m_nShiftValue = 0;
    int m_nPostQSwitch = 0;
    double m_dPower = 0.0;
    int m_nRunParam = 0;

private:
    int Enter(const char* op);
    // ZEL_ERR_INVALID_PARAM when a jump or mark goes to a position that is not finite or lies
    // beyond the galvos' command range (32768 steps of m_dScaleX, m_dScaleY from the centre),
    // or an axis move has a target or a pace that is not finite.
    int CheckMoves(std::span<const SimCmd> cmds) const;
    // Writes the commands as they are (100 after the stop request).
    int Write(std::span<const SimCmd> cmds);
    // CheckMoves, then Write.
    int Append(std::span<const SimCmd> cmds);
    int AppendOne(const SimCmd& c);
    // Enter(op), then f on the laser source's state.
    int UpdateLaser(const char* op, const std::function<void(SimLaserState&)>& f);
    // Lets the written list start running.
    int StartRun();
    void Pump();
    Pt2d ToField(const Pt2d& p) const;
    int MarkEntImpl(const CEntity* ent, int flags, double dx, double dy, const CMatrix2d* m, int mode);
    // ChangeEnt's walk; changed is set when something in the tree changed.
    int ChangeTree(CEntity* ent, bool& changed);
    int RunLight();
    // A bitmap's lines of pixels at every array position (light: its outline boxes).
    int MarkBitmap(const CEntBitmap* bmp, int flags, const CMatrix2d& mm);
    // Microseconds an axis takes for `travel` counted in the axes' unit: its speed is
    // millimetres per second, the machine's, whatever unit the document counts in.
    double AxisTravelUs(double speed, double travel) const;

    std::shared_ptr<CSimBoard> m_pSim;
    std::function<void(const CEntity*, const QString&, const QStringList*)> m_valueWatch;
    std::function<void()> m_pump;
    std::thread::id m_pumpThread;
    std::function<void()> m_pumpCall;       // m_pump guarded by the thread check
    std::function<void(int)> m_progressHook;
    std::function<void()> m_waitHook;
    int m_nProgressTold = -1;
    int m_nListMode = 0;
};
