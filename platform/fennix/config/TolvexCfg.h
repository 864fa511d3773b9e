#pragma once

#include <QRgb>
#include <QString>
#include <QtGlobal>

// The application-wide configuration record: a plain value (copy it, edit the copy, assign it
// back). Every length is held in the record's current unit (m_nUnitType: 0 millimetres, any
// other value inches); ChangeCfgUnitType converts them all. Angles are in degrees unless a
// member says radians. Flags hold 0 or 1.
class CTolvexCfg
{
public:
    // One hatch parameter block of the default hatch set (member for member the hatch
    // library's block, so a whole block can be copied field by field).
    struct HatchBlock
    {
        // The board step a block takes where no board gives one, in millimetres: a block built
        // in inches takes it converted (gf_MmToCfgUnit), as every other length of the block.
        static constexpr double BOARD_STEP_MM = 100.0 / 65535.0;

        int m_bEnable = 0;
        int m_nPen = 0;                       // 0..255
        int m_nFlags = 0x81;                  // HATCHF_* bits
        double m_dEdgeOffset = 0.0;           // length
        double m_dLineDist = 1.0;             // length
        double m_dStartOffset = 0.0;          // length
        double m_dEndOffset = 0.0;            // length
        double m_dAngle = 0.0;                // degrees
        double m_dAutoRotateAngle = 10.0;     // degrees
        double m_dLineReduction = 0.0;        // length
        double m_dLoopDist = 0.5;             // length, >= 0
        double m_dBoardStep = BOARD_STEP_MM;  // length of one board position step
        int m_nLoopNum = 0;                   // 0..1000
        int m_nCount = 1;                     // >= 1
        int m_bIncFill = 0;
        double m_dIncLineDist = 0.0;          // length, may be negative
        double m_dIncLoopDist = 0.0;          // length, >= 0

        bool operator==(const HatchBlock&) const = default;
        // Every length above multiplied by f (a change of unit); angles and counts stay.
        void ScaleLengths(double f);
    };

    // Default parameters of a new spiral fill.
    struct SpiralParam
    {
        int m_nPen = 0;                       // 0..255
        int m_nSpiralType = 0;                // 0 even, 1 denser towards centre, 2 towards edge
        double m_dMinPitch = 0.1;             // length
        double m_dMaxPitch = 1.0;             // length, >= m_dMinPitch
        double m_dPitchInc = 0.1;             // length
        double m_dMinRadius = 0.1;            // length
        int m_nOutEdgeLoops = 0;              // >= 0
        int m_nInEdgeLoops = 0;               // >= 0
        int m_nDirection = 0;                 // 0/1

        bool operator==(const SpiralParam&) const = default;
    };

    // Default font set and alignment of a new text (the font set's own order: width first).
    struct TextParam
    {
        int m_nFontId = 0;
        double m_dWidth = 5.0;                // length
        double m_dHeight = 10.0;              // length
        double m_dCharSpace = 0.0;            // length
        double m_dCharAngle = 0.0;            // radians
        double m_dSpaceWidth = 0.0;           // length, width of an empty character
        int m_nAlign = 0;                     // 0 left, 1 centre, 2 right

        bool operator==(const TextParam&) const = default;
    };

    static constexpr int MAX_TEXT_LEN = 255;  // start/exit program, remote IP, language file

    // Unit and drawing view
    int m_nUnitType = 0;                      // 0 mm, other inch
    double m_dLogMinX = -500.0;               // drawing extent, lengths
    double m_dLogMaxX = 500.0;
    double m_dLogMinY = -500.0;
    double m_dLogMaxY = 500.0;
    int m_bShowRuler = 1;
    int m_bShowGrid = 0;
    int m_bShowGuideLine = 1;
    int m_bSnapGrid = 0;
    int m_bSnapGuideLine = 0;
    int m_bSnapObject = 0;
    double m_dGridDist = 10.0;                // length
    int m_bShowObjectList = 1;
    int m_bShowIoMonitor = 0;

    // Work space
    int m_bShowWorkSpace = 1;
    int m_bCircleWorkSpace = 0;
    int m_bShowCenterCross = 0;
    int m_bWorkAreaFromBoard = 1;             // a board's field size sets the work area
    double m_dWorkAreaLeft = -50.0;           // lengths
    double m_dWorkAreaBottom = -50.0;
    double m_dWorkAreaWidth = 100.0;
    double m_dWorkAreaHeight = 100.0;

    // Colours (opaque by default)
    QRgb m_crBackground = qRgb(255, 255, 255);
    QRgb m_crWorkSpace = qRgb(128, 128, 128);
    QRgb m_crGrid = qRgb(192, 192, 192);
    QRgb m_crGuideLine = qRgb(0, 0, 255);

    // Auto-save and undo
    int m_bAutoSave = 0;
    int m_nAutoSaveInterval = 10;             // minutes, >= 1
    int m_nUndoDepth = 20;                    // >= 0
    int m_nRedoDepth = 20;                    // >= 0

    // Editing: paste, keyboard steps, move to origin
    double m_dPasteOffsetX = 0.0;             // lengths
    double m_dPasteOffsetY = 0.0;
    double m_dNudgeDist = 1.0;                // length
    double m_dBigNudgeScale = 10.0;           // factor with Shift
    double m_dRotateAngle = 90.0;             // degrees
    int m_nOriginPtNum = 0;                   // 0 centre, 1..8 box points
    double m_dToOriginX = 0.0;                // lengths
    double m_dToOriginY = 0.0;
    int m_bKeepRatio = 0;
    int m_nPosDatum = 0;                      // point of a box typed X and Y stand for, 0..8
    int m_nDefaultPen = 0;                    // 0..255
    double m_dContourPrecision = 0.01;        // length

    // Operating mode and users
    int m_nWorkMode = 0;                      // 0 normal, 2 no editing, 3 no marking
    int m_bUserLogin = 0;

    // Programs run at start and at exit (command lines)
    QString m_strStartProgram;
    QString m_strExitProgram;

    // Marking
    int m_bMarkMutex = 0;
    int m_nPenLaserType = 0;                  // pen panel: 0 CO2, 1 YAG, 3 IPG, 4 SPI
    int m_bOptimizeMode = 0;
    quint16 m_nInPortMask = 0xFFFF;           // bit i: input i may be used
    quint16 m_nOutPortMask = 0xFFFF;          // bit i: output i may be used
    int m_bRemoteMark = 0;
    QString m_strRemoteIP;

    // Language
    quint8 m_nLangPrimary = 9;                // language id pair: 9, 1 English
    quint8 m_nLangSub = 1;
    QString m_strLangFile = QStringLiteral("DEFENGLISH");  // "DEFENGLISH": built-in English

    // Import
    int m_bImportPreview = 1;
    int m_bImportCenter = 0;
    int m_bDxfUnitInch = 0;

    // Bitmap defaults (the last applied bitmap settings)
    int m_bBmpBidirScan = 0;
    int m_bBmpDither = 0;
    int m_bBmpDrillMode = 0;
    int m_bBmpFixedDpi = 0;
    int m_bBmpGray = 0;
    int m_bBmpInvert = 0;
    int m_bBmpYScan = 0;
    int m_bBmpPixelPower = 0;
    int m_nBmpDpi = 300;                      // 10..2000 dots per inch
    int m_nBmpFlags = 0;                      // the bitmap's switch set as one value
    double m_dBmpDrillTime = 0.1;             // ms, 0..100000
    int m_bBmpLineInc = 0;
    int m_nBmpLineInc = 1;                    // 1..100
    int m_bBmpSkipLowGray = 0;
    int m_nBmpLowGrayThreshold = 0;           // 0..255
    double m_dBmpBidirOffset = 0.0;           // lengths
    double m_dBmpAllOffset = 0.0;
    double m_dBmpAccDist = 0.0;
    double m_dBmpDecDist = 0.0;

    // Hatch defaults (the last applied hatch set)
    int m_nHatchMarkContour = 1;
    int m_nHatchToggleFlag = 0;
    HatchBlock m_hatchParam[3] = {HatchBlock{1}, HatchBlock{}, HatchBlock{}};

    // Spiral defaults
    SpiralParam m_spiralParam;

    // Extended-axis defaults for new extended-axis entities
    int m_nExtAxis = 0;                       // 0 first axis, 1 second
    int m_nExtAxisOriginMode = 0;             // 0 none, 1 correct origin, 2 only once origin
    int m_bExtAxisRelative = 0;
    int m_nExtAxisUnitType = 0;               // 0 pulses, 1 length, 2 degrees
    double m_dExtAxisPulsePerUnit = 100.0;
    double m_dExtAxisTarget = 0.0;            // in the axis unit (a length with unit type 1)
    double m_dExtAxisMinSpeed = 100.0;        // pulses per second
    double m_dExtAxisMaxSpeed = 1000.0;       // pulses per second
    double m_dExtAxisAccTime = 100.0;         // ms

    // Text defaults
    TextParam m_textParam;                    // plain texts
    TextParam m_barcodeTextParam;             // barcode texts
    int m_bTextSameWidth = 0;
    int m_bTextBold = 0;
    int m_bTextItalic = 0;
    int m_nTextOrientation = 0;

    bool operator==(const CTolvexCfg&) const = default;
};

// Reads the record from an INI file. Keys missing from the file keep their defaults; values
// that are not numbers keep their defaults, values out of range are brought into range.
// Returns 0, leaving the record at its defaults, when the file is missing or is not a
// configuration file; non-zero otherwise.
int ReadTolvexCfg(const QString& path, CTolvexCfg* cfg);

// Writes the whole record (atomically: on failure the old file stays as it was).
// Returns non-zero on success.
int SaveTolvexCfg(const QString& path, const CTolvexCfg* cfg);

// Converts every length of the record to the new unit (0 mm, other inch) and sets its unit
// flag to newUnit. Nothing changes when the record is already in that unit.
void ChangeCfgUnitType(CTolvexCfg* cfg, int newUnit);

// A length fixed in millimetres (a tolerance, a default) expressed in unit (0 mm, other inch),
// so that it means the same distance on the workpiece in either unit.
double gf_MmToUnit(double mm, int unit);
// The same in the configuration's current unit (millimetres without a configuration).
double gf_MmToCfgUnit(double mm);
