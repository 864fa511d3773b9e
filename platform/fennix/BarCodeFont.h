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

#include <QString>

class CBarCodeFont
{
public:
    static constexpr int FONTNAME_MAX = 31;
    static constexpr int FORMAT_MAX = 63;
    static constexpr int VALUE_COUNT = 30;

    void SetFontName(const QString& s) { m_strFontName = s.left(FONTNAME_MAX); }
    void SetFormat(const QString& s) { m_strFormat = s.left(FORMAT_MAX); }
    const QString& GetFontName() const { return m_strFontName; }
    const QString& GetFormat() const { return m_strFormat; }

    qint16 m_nType = 0;
    double m_dParam[16] = {};
    int m_nParam[4] = {};
    double m_dExtra[4] = {};
    double m_dHeight = 0.0;
    int m_nFlags = 0;
    double m_dWidth = 0.0;

    bool operator==(const CBarCodeFont&) const = default;

private:
    QString m_strFontName;
    QString m_strFormat;
};
