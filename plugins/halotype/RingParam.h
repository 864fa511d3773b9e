#pragma once

// The ring geometry and the operator's distortion additions, kept in "ring.par" ([RINGPARAM]).
// Writers read the whole file first, so keys they do not own (the warning's choice, the
// distortion keys) survive.
//
// The lengths are held in m_nUnit, which the ring dialog sets to the configuration's unit before
// it loads. The file records the unit its lengths were written in ("UNITTYPE"), so a change of
// unit while the dialog was closed is converted once, when the file is next read; a file without
// the record is taken to be in the unit it is read in.

#include <QString>
#include <QStringList>

class CTolvexCfg;

struct CRingParam
{
    double m_dRingDiameter = 18;
    double m_dRingHeight = 8;
    double m_dRingL = 50;
    double m_dRingAngle = 0;
    double m_dStdRingDiameter = 18;
    double m_dStdRingHeight = 8;
    double m_dStdRingL = 50;
    double m_dStdRingAngle = 0;
    double m_dBaseHeight = 200;
    double m_dFocusLength = 100;
    double m_dDistRX = 0;
    double m_dDistRY = 0;
    double m_dTrapeX = 0;
    int m_nUnit = 0;   // of the lengths above: 0 mm, 1 inch (the initial values are millimetres)

    static QString FileName();   // gf_GetPlugPath() + "ring.par"
    // The configuration's unit (0 mm, 1 inch); millimetres without a configuration.
    static int CfgUnit();

    // The lengths in unit (0 mm, other inch); angles and distortion additions stay.
    void ChangeUnitTo(int unit);

    // Missing or empty keys leave the members as they are; lengths read are converted into
    // m_nUnit. Load reads every key, the other two the ten geometry keys or the three distortion
    // keys alone. A value the dialog could not have stored (below an edit's bound, a distortion
    // beyond MAX_DISTORTION) is refused: its member stays, and a text naming the file and the
    // key goes to refused.
    void Load(const QString& path, QStringList* refused = nullptr);
    void LoadGeometry(const QString& path, QStringList* refused = nullptr);
    void LoadDistortion(const QString& path, QStringList* refused = nullptr);
    // The ten geometry keys and their unit; false when the file cannot be written.
    bool Save(const QString& path) const;
    // The three distortion keys; false when the file cannot be written.
    bool SaveDistortion(const QString& path) const;
    // A change of the program's unit from `from` to `to`: the file's lengths are converted into
    // `to` and the file records that unit. A file without the record holds lengths of `from`
    // (it was written before files recorded their unit). Keys missing or not numbers stay as
    // they are (a value that is not a number stays refused); no file, nothing to do. False when the file cannot be written.
    static bool ConvertFile(const QString& path, int from, int to);
    // The unrolled ring, centred on the origin.
    void ApplyWorkArea(CTolvexCfg* cfg) const;

    // A distortion addition as entered: limited to +-MAX_DISTORTION (shown with two decimals,
    // kept whole).
    static constexpr double MAX_DISTORTION = 0.2;
    // The least the ring dialog lets a value become (millimetres); its edits raise a smaller one.
    static constexpr double MIN_DIAMETER = 0.001;
    static constexpr double MIN_SIZE = 1.0;   // height and L
    static double LimitDistortion(double value);
};
