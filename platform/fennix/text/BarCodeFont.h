#pragma once

// The font record of a barcode: what a marking step keeps of a barcode's look. Its texts are
// fixed-size fields; Set cuts a longer text to the field. The 30 values a step stores, in order:
//   1      m_strFontName  (text, at most FONTNAME_MAX characters)
//   2      m_nType        (16-bit)
//   3-18   m_dParam[0..15]
//   19-22  m_nParam[0..3]
//   23-26  m_dExtra[0..3]
//   27     m_strFormat    (text, at most FORMAT_MAX characters)
//   28     m_dHeight
//   29     m_nFlags
//   30     m_dWidth

// Roles of the stored values (BarCode.h reads them):
//   m_dHeight bar height, m_dWidth narrow bar width (the module side of 2-D codes);
//   m_dParam[0..3] bar scales 1-4, [4..7] space scales 1-4, [8] inter-character space,
//   [9..13] quiet zones top, left, middle, right, bottom, [14] module height or diameter,
//   [15] hatch line distance; m_dExtra[0] beam diameter, [1], [2] fixed width and height,
//   [3] compensation; m_nParam[0] rows, [1] columns, [2] level index, [3] size index.
// Values no step stores follow the stored ones.

#include "platform/fennix/config/TolvexCfg.h"

#include <QString>

#include <memory>

enum BarCodeFlag {
    BCF_CHECKNUM = 1,
    BCF_REVERSE = 2,
    BCF_SHORTPDF417 = 4,
    BCF_POINTMODE = 8,
    BCF_CIRCLEMODE = 16,
    BCF_TILDE = 32,
    BCF_RECTMODE = 64,
    BCF_SHOWCHECKNUM = 128,
    BCF_SHOWTEXT = 256,
    BCF_HATCHTEXT = 512,
    BCF_BWREVERSE = 1024,
    BCF_BIDIRSCAN = 2048,
};

class CBarCodeFont
{
public:
    CBarCodeFont() = default;
    virtual ~CBarCodeFont() = default;
    CBarCodeFont(const CBarCodeFont&) = default;
    CBarCodeFont& operator=(const CBarCodeFont&) = default;

    // The coder's two operations: non-zero when text encodes with these values, and a new
    // record of the same coder.
    virtual int IsValid(const QString& text) const;
    virtual std::unique_ptr<CBarCodeFont> Copy() const { return std::make_unique<CBarCodeFont>(*this); }

    static constexpr int TEXT_MAX = 255;
    void SetTextFontName(const QString& s) { m_strTextFont = s.left(TEXT_MAX); }
    void SetUserText(const QString& s) { m_strUserText = s.left(TEXT_MAX); }
    const QString& GetTextFontName() const { return m_strTextFont; }
    const QString& GetUserText() const { return m_strUserText; }

    bool Flag(int f) const { return (m_nFlags & f) != 0; }
    void SetFlag(int f, bool on) { m_nFlags = on ? (m_nFlags | f) : (m_nFlags & ~f); }

    static constexpr int FONTNAME_MAX = 31;
    static constexpr int FORMAT_MAX = 63;
    static constexpr int VALUE_COUNT = 30;

    void SetFontName(const QString& s) { m_strFontName = s.left(FONTNAME_MAX); }
    void SetFormat(const QString& s) { m_strFormat = s.left(FORMAT_MAX); }
    const QString& GetFontName() const { return m_strFontName; }
    const QString& GetFormat() const { return m_strFormat; }

    // A new barcode starts with values its dialog accepts and that mark a code a reader
    // takes: scales k for a run of k modules, a 10 high code of 0.25 wide modules, dark areas
    // filled by lines 0.05 apart and inset by half the beam of 0.05 (the spot a new program
    // assumes), so that the spot's edge lies on the modules' edges, 3 x 3 rows and columns,
    // the coder's own level where the type has one (level -1) and the smallest size.
    qint16 m_nType = 0;
    double m_dParam[16] = {1.0, 2.0, 3.0, 4.0, 1.0, 2.0, 3.0, 4.0, 1.0, 0, 0, 0, 0, 0, 0, 0.05};
    int m_nParam[4] = {3, 3, -1, 0};
    double m_dExtra[4] = {0.05, 0.0, 0.0, 0.0};
    double m_dHeight = 10.0;
    int m_nFlags = 0;
    double m_dWidth = 0.25;

    // Not stored by a step.
    int m_nCodePage = 0;       // 0 default, 437 (as 1252), 850 (as 28591), 932, 949, 936, 950, 65001
    int m_nPointCount = 1;     // points per module in point mode, 1 to 5
    int m_nInterHatch = 0;     // fill lines cross a row's neighbouring modules
    int m_nFixedSize = 0;
    int m_nDelCenter = 0;
    int m_nDelCount[2] = {0, 0};
    int m_nTextPen = 0;
    int m_nUserText = 0;
    int m_nTextFixed = 0;
    int m_nContour = 0;
    double m_dTextHeight = 2.0, m_dTextWidth = 1.0, m_dTextX = 0.0, m_dTextY = 0.0, m_dTextSpace = 0.0;
    double m_dTextFixedW = 0.0, m_dTextFixedH = 0.0;
    CTolvexCfg::HatchBlock m_hatch[3];   // hatch of the readable text

    bool operator==(const CBarCodeFont&) const = default;

    // The lengths above are millimetres: a record the program makes starts from InCfgUnit.
    // The built-in record in `unit` (0 millimetre, any other value inch).
    static CBarCodeFont InUnit(int unit);
    // The built-in record in the configuration's unit (millimetre without a configuration).
    static CBarCodeFont InCfgUnit();

private:
    QString m_strFontName;
    QString m_strFormat;
    QString m_strTextFont;
    QString m_strUserText;
};
