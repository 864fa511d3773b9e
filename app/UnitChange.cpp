#include "app/UnitChange.h"

#include "platform/zel1/ScaleBoardCfg.h"
#include "platform/fennix/model/EntBitmap.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/fill/EntSpiralHatchGroup.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/drawing/MarkPen.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/UnitScale.h"
#include "platform/zel1/ZelCfg.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "platform/fennix/model/FennixBracket.h"
#include "platform/fennix/model/UndoScope.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/drawing/MarkParamLib.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/fennix/text/EntSuperText.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {
int TypeOf(const CEntity* e)
{
    return e->GetType() & 0xFFFF;
}

// Lengths in the configuration's unit kept in files that record no unit: nothing could tell
// their unit after a switch, so the switch converts them.
struct IniLengths
{
    const char* file;   // in the work directory
    const char* section;
    std::vector<const char*> keys;
};
const IniLengths INI_LENGTHS[] = {
    // The camera picture's corners and the shift of a calibrated picture.
    {"res/param.ini", "PARAM",
     {"CAMERACORNER1X", "CAMERACORNER1Y", "CAMERACORNER2X", "CAMERACORNER2Y", "CAMERAOFFSETX", "CAMERAOFFSETY"}},
    // The focus sensor's calibration heights and search steps (its readings are its own unit).
    {"custom.ini", "AUTOFOCUSPORT", {"STD1", "STD2", "MOVEDISTMAX", "MOVEDISTMIN"}},
    // The pen factors' offset of the mark speed.
    {"UsePenM.ini", "OFFSET", {"SPEED"}},
};
// The place and pitch of the camera calibration's grid on the work area (its nodes are pixels).
const std::vector<const char*> CALIB_LENGTHS = {"CENTERX", "CENTERY", "SPACINGX", "SPACINGY"};

// The file beside path that holds its lengths in unit until a switch moves it in.
QString AsidePath(const QString& path, int unit)
{
    return path + (unit ? QStringLiteral(".unit-inch") : QStringLiteral(".unit-mm"));
}

// The keys present in the section multiplied by f, written to aside (nothing is written when
// no key is there). False when the file is there but could not be read, or aside not written.
bool ScaleIniLengths(const QString& path, const QString& aside, const QString& section,
                     const std::vector<const char*>& keys, double f, bool& written)
{
    written = false;
    if (!QFileInfo(path).isFile())
        return true;
    CQIniFile ini(path);
    if (!ini.ReadFile())
        return false;
    bool changed = false;
    for (const char* key : keys) {
        const QString name = QString::fromLatin1(key);
        const QString text = ini.GetValue(section, name);
        if (text.trimmed().isEmpty() || !std::isfinite(ATOF(text)))
            continue;
        ini.SetValueF(section, name, gb_ScaleLength(ATOF(text), f), 1);
        changed = true;
    }
    if (!changed)
        return true;
    ini.SetPath(aside);
    written = ini.WriteFile() != 0;
    return written;
}

QString CalibFilePath()
{
    CQIniFile ini(gf_GetWorkFile(QStringLiteral("res/param.ini")));
    ini.ReadFile();
    QString name = ini.GetValue(QStringLiteral("PARAM"), QStringLiteral("CAMERACALIFILENAME")).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("CameraCalibration.cal");
    return gf_GetWorkFile(name);
}

void ChangePensUnitTo(CFennix* dm, int unit)
{
    if (CPenBox* pens = dm ? dm->GetPenBox() : nullptr)
        for (int i = 0; i < 256; ++i)
            if (CMarkPen* pen = pens->GetPen(i))
                pen->ChangeUnitTo(unit);
}

// Lengths that the kinds keep outside their geometry, at any depth.
void ScaleKindLengths(CEntity* e, double f)
{
    if (TypeOf(e) == ENT_BITMAP)
        static_cast<CEntBitmap*>(e)->ScaleLengths(f);
    else if (auto* text = dynamic_cast<CEntSuperText*>(e))
        text->ScaleBarCodeUnit(f);
    for (CEntity* c = e->GetChildHead(); c; c = c->GetNext())
        ScaleKindLengths(c, f);
}
} // namespace

void ChangeFillUnitTo(CEntity* ent, int unit)
{
    if (!ent)
        return;
    const double f = gb_UnitFactor(unit);
    switch (TypeOf(ent)) {
    case ENT_HATCH: {
        auto* hatch = static_cast<CEntHatchGroup*>(ent);
        for (int i = 0; i < CEntHatchGroup::HATCH_BLOCKS; ++i)
            hatch->GetHatchParam(i)->ScaleLengths(f);
        hatch->m_dFillDashLen = gb_ScaleLength(hatch->m_dFillDashLen, f);
        hatch->m_dFillGapLen = gb_ScaleLength(hatch->m_dFillGapLen, f);
        hatch->ReHatchFill();
        return;
    }
    case ENT_SPIRAL: {
        auto* spiral = static_cast<CEntSpiralHatchGroup*>(ent);
        CSpiralHatchParam p = spiral->GetSpiralParam();
        for (double* v : {&p.m_dMinPitch, &p.m_dMaxPitch, &p.m_dPitchInc, &p.m_dMinRadius})
            *v = gb_ScaleLength(*v, f);
        spiral->SetSpiralParam(p);
        spiral->m_dFillDashLen = gb_ScaleLength(spiral->m_dFillDashLen, f);
        spiral->m_dFillGapLen = gb_ScaleLength(spiral->m_dFillGapLen, f);
        spiral->ReSpiralHatchFill(gf_MmToUnit(CEntFillGroup::FILL_TOL_MM, unit));
        return;
    }
    default:
        for (CEntity* c = ent->GetChildHead(); c; c = c->GetNext())
            ChangeFillUnitTo(c, unit);
        return;
    }
}

int ChangeDocUnitTo(CFennix* dm, int unit)
{
    if (!dm || dm->GetChildCnt() <= 0)
        return 0;
    const double f = gb_UnitFactor(unit);
    CMatrix2d m;
    m.Scale(0.0, 0.0, f, f);
    int done = 0;
    dm->ResetPickParam();
    {
        CPickScope picks(dm);
        CUndoScope step(dm, gf_Str(QStringLiteral("TRANSFORM"), QStringLiteral("Transform")));
        CEntity* next = nullptr;
        for (CEntity* e = dm->GetChildHead(); e; e = next) {
            next = e->GetNext();
            e->Pick(0);
            std::unique_ptr<CEntity> copy(e->GetTreeCopy());
            if (!copy)
                continue;
            copy->Transform(m, TRANS_SCALE);
            copy->m_dArrayDistX = gb_ScaleLength(copy->m_dArrayDistX, f);
            copy->m_dArrayDistY = gb_ScaleLength(copy->m_dArrayDistY, f);
            copy->SetZ(gb_ScaleLength(e->GetZ(), f));
            ScaleKindLengths(copy.get(), f);
            ChangeFillUnitTo(copy.get(), unit);
            copy->UpdateBox(UPDATEBOX_SELF);
            CEntity* placed = copy.get();
            if (!e->UD_Replace(copy.get()))
                continue;
            copy.release();
            placed->Pick(0);
            ++done;
        }
        dm->UpdataBoundBox(0);
        dm->UpdatePickBox();
    }
    // Undoing the step would put the old unit's values under the new unit.
    if (CUndoMgr* undo = dm->GetUndoMgr())
        undo->Destory();
    return done;
}

namespace {

// The files of lengths with the keys and the section that hold them, the calibration last (its
// name is in "res/param.ini").
std::vector<std::pair<QString, const IniLengths*>> LengthFiles()
{
    static const IniLengths calib = {"", "CALIBRATION", CALIB_LENGTHS};
    std::vector<std::pair<QString, const IniLengths*>> files;
    for (const IniLengths& l : INI_LENGTHS)
        files.emplace_back(gf_GetWorkFile(QString::fromLatin1(l.file)), &l);
    files.emplace_back(CalibFilePath(), &calib);
    return files;
}

std::function<bool(const QString&, const QString&)>& UnitFileMove()
{
    static std::function<bool(const QString&, const QString&)> move;
    return move;
}

bool MoveUnitFile(const QString& from, const QString& to)
{
    if (UnitFileMove())
        return UnitFileMove()(from, to);
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

void gf_SetUnitFileMove(std::function<bool(const QString& from, const QString& to)> move)
{
    UnitFileMove() = std::move(move);
}

CUnitFiles::CUnitFiles(int from, int to) : m_nFrom(from ? 1 : 0), m_nTo(to ? 1 : 0)
{
}

CUnitFiles::~CUnitFiles()
{
    Discard();
}

QStringList CUnitFiles::Prepare()
{
    QStringList failed;
    if (m_nFrom == m_nTo)
        return failed;
    const double f = gb_UnitFactor(m_nTo);
    for (const auto& [path, l] : LengthFiles()) {
        const QString aside = AsidePath(path, m_nTo);
        // A copy aside in `to` is left from a switch that was never saved: it goes, or a start
        // would move it in in place of what this switch leaves.
        if (QFileInfo::exists(aside) && !QFile::remove(aside)) {
            failed << path;
            continue;
        }
        // Its copy in `from` still aside, the file itself holds `to`.
        if (QFileInfo(AsidePath(path, m_nFrom)).isFile()) {
            m_settled.push_back(path);
            continue;
        }
        bool written = false;
        if (!ScaleIniLengths(path, aside, QString::fromLatin1(l->section), l->keys, f, written))
            failed << path;
        if (written)
            m_aside.push_back(path);
    }
    // The library records its unit, so it is right under either unit once written.
    if (failed.isEmpty() && !CMarkParamLib::ConvertParamLibFile(gf_GetParamLibFileName(), m_nFrom, m_nTo))
        failed << gf_GetParamLibFileName();
    if (!failed.isEmpty())
        Discard();
    return failed;
}

QStringList CUnitFiles::Commit()
{
    QStringList failed;
    for (const QString& path : m_aside)
        if (!MoveUnitFile(AsidePath(path, m_nTo), path))
            failed << path;   // left aside: the next start moves it in
    // Left behind when it cannot go, it is of the other unit: the next start removes it.
    for (const QString& path : m_settled)
        QFile::remove(AsidePath(path, m_nFrom));
    m_aside.clear();
    m_settled.clear();
    return failed;
}

void CUnitFiles::Discard()
{
    for (const QString& path : m_aside)
        QFile::remove(AsidePath(path, m_nTo));
    m_aside.clear();
    m_settled.clear();
}

void FinishUnitFiles(int unit)
{
    for (const auto& file : LengthFiles()) {
        const QString& path = file.first;
        const QString ours = AsidePath(path, unit);
        if (QFileInfo(ours).isFile())
            MoveUnitFile(ours, path);
        QFile::remove(AsidePath(path, !unit));
    }
}

void ChangeOpenedDocUnitTo(CFennix* dm, int unit)
{
    if (!dm)
        return;
    ChangePensUnitTo(dm, unit);
    ChangeDocUnitTo(dm, unit);
    dm->SetModifyFlag(0);
}

int ChangeAllUnitTo(CTolvexCfg* cfg, CFennix* dm, int unit)
{
    int ok = 1;
    if (cfg)
        ChangeCfgUnitType(cfg, unit);
    if (CZelDev* dev = gf_GetZelDev()) {
        ScaleBoardCfgLengths(dev->m_cfg, gb_UnitFactor(unit));
        dev->m_cfg.nUnitType = unit ? 1 : 0;
        ok = gf_SaveZelCfg(dev->m_cfg, gf_GetZelCfgFileName(dev->GetCardSN())) ? 1 : 0;
        // The board counts its axes and its head in the new unit before any panel shows them.
        dev->InitZel(0, 0);
    }
    ChangePensUnitTo(dm, unit);
    ChangeDocUnitTo(dm, unit);
    return ok;
}
