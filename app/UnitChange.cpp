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
#include "platform/zel1/ZelCfg.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "platform/fennix/model/FennixBracket.h"
#include "platform/fennix/model/UndoScope.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/drawing/MarkParamLib.h"
#include "platform/fennix/records/TextHelpers.h"

#include <QFileInfo>

#include <cmath>
#include <vector>

namespace {
constexpr double MM_PER_INCH = 25.4;

double UnitFactor(int unit)
{
    return unit == 0 ? MM_PER_INCH : 1.0 / MM_PER_INCH;
}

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

// The keys present in the section multiplied by f. False when the file is there but could not
// be read or written: its lengths stay in the old unit, and the operator is told.
bool ScaleIniLengths(const QString& path, const QString& section, const std::vector<const char*>& keys, double f)
{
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
        ini.SetValueF(section, name, ATOF(text) * f, 1);
        changed = true;
    }
    return !changed || ini.WriteFile() != 0;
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
    for (CEntity* c = e->GetChildHead(); c; c = c->GetNext())
        ScaleKindLengths(c, f);
}
} // namespace

void ChangeFillUnitTo(CEntity* ent, int unit)
{
    if (!ent)
        return;
    const double f = UnitFactor(unit);
    switch (TypeOf(ent)) {
    case ENT_HATCH: {
        auto* hatch = static_cast<CEntHatchGroup*>(ent);
        for (int i = 0; i < CEntHatchGroup::HATCH_BLOCKS; ++i) {
            CHatchParam* p = hatch->GetHatchParam(i);
            for (double* v : {&p->m_dEdgeOffset, &p->m_dLineDist, &p->m_dStartOffset, &p->m_dEndOffset,
                              &p->m_dLineReduction, &p->m_dLoopDist, &p->m_dBoardStep, &p->m_dIncLineDist,
                              &p->m_dIncLoopDist})
                *v *= f;
        }
        hatch->ReHatchFill();
        return;
    }
    case ENT_SPIRAL: {
        auto* spiral = static_cast<CEntSpiralHatchGroup*>(ent);
        CSpiralHatchParam p = spiral->GetSpiralParam();
        for (double* v : {&p.m_dMinPitch, &p.m_dMaxPitch, &p.m_dPitchInc, &p.m_dMinRadius})
            *v *= f;
        spiral->SetSpiralParam(p);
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
    const double f = UnitFactor(unit);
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
            copy->m_dArrayDistX *= f;
            copy->m_dArrayDistY *= f;
            copy->SetZ(e->GetZ() * f);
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

QStringList ChangeFilesUnitTo(int from, int to)
{
    QStringList unsaved;
    if ((from != 0) == (to != 0))
        return unsaved;
    const double f = UnitFactor(to);
    for (const IniLengths& l : INI_LENGTHS) {
        const QString path = gf_GetWorkFile(QString::fromLatin1(l.file));
        if (!ScaleIniLengths(path, QString::fromLatin1(l.section), l.keys, f))
            unsaved << path;
    }
    const QString calib = CalibFilePath();
    if (!ScaleIniLengths(calib, QStringLiteral("CALIBRATION"), CALIB_LENGTHS, f))
        unsaved << calib;
    if (!CMarkParamLib::ConvertParamLibFile(gf_GetParamLibFileName(), from, to))
        unsaved << gf_GetParamLibFileName();
    return unsaved;
}

void ChangeOpenedDocUnitTo(CFennix* dm, int unit)
{
    if (!dm)
        return;
    ChangePensUnitTo(dm, unit);
    ChangeDocUnitTo(dm, unit);
    dm->SetModifyFlag(0);
}

int ChangeAllUnitTo(CTolvexCfg* cfg, CFennix* dm, int unit, QStringList* unsaved)
{
    int ok = 1;
    const int oldUnit = cfg ? cfg->m_nUnitType : !unit;
    const QStringList files = ChangeFilesUnitTo(oldUnit, unit);
    if (unsaved)
        *unsaved = files;
    if (cfg)
        ChangeCfgUnitType(cfg, unit);
    if (CZelDev* dev = gf_GetZelDev()) {
        ScaleBoardCfgLengths(dev->m_cfg, UnitFactor(unit));
        dev->m_cfg.nUnitType = unit ? 1 : 0;
        ok = gf_SaveZelCfg(dev->m_cfg, gf_GetZelCfgFileName(dev->GetCardSN())) ? 1 : 0;
        // The board counts its axes and its head in the new unit before any panel shows them.
        dev->InitZel(0, 0);
    }
    ChangePensUnitTo(dm, unit);
    ChangeDocUnitTo(dm, unit);
    return ok;
}
