#include "platform/fennix/drawing/MarkParamLib.h"

#include "platform/fennix/config/FileRead.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <QFileInfo>
#include <memory>

namespace {

// File: little-endian; magic, version, the unit record, one record per set (MarkParam::Write),
// then the CRC-32 of everything before it. Readers skip records they do not know, so the unit
// record needs no new version: older files simply lack it.
constexpr quint32 LIB_MAGIC = 0x4C505854;   // "TXPL"
constexpr quint32 LIB_VERSION = 1;
constexpr quint32 UNIT_TAG = 0x54494E55;    // "UNIT": one int, 0 millimetre, 1 inch
constexpr qint64 LIB_MAX_SIZE = 64ll << 20;

CMarkParamLib& theLib()
{
    static CMarkParamLib lib;
    static const bool init = [] {
        lib.CreateDefault();
        return true;
    }();
    (void)init;
    return lib;
}

// The unit the library's lengths are held in: the configuration's.
int CurrentUnit()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    return cfg && cfg->m_nUnitType ? 1 : 0;
}

} // namespace

CMarkParamLib::~CMarkParamLib()
{
    RemoveAll();
}

MarkParam* CMarkParamLib::GetParam(int i) const
{
    return i >= 0 && i < GetParamNum() ? m_params[i] : nullptr;
}

MarkParam* CMarkParamLib::FindParam(const QString& name) const
{
    return GetParam(FindParamIndex(name));
}

int CMarkParamLib::FindParamIndex(const QString& name) const
{
    for (int i = 0; i < GetParamNum(); ++i)
        if (m_params[i]->m_strName == name)
            return i;
    return -1;
}

int CMarkParamLib::AddMarkParam(MarkParam* param)
{
    if (!param)
        return -1;
    m_params.push_back(param);
    return GetParamNum() - 1;
}

int CMarkParamLib::DeleteParam(const QString& name)
{
    const int i = FindParamIndex(name);
    if (i < 0)
        return 0;
    delete m_params[i];
    m_params.erase(m_params.begin() + i);
    return 1;
}

void CMarkParamLib::RemoveAll()
{
    for (MarkParam* p : m_params)
        delete p;
    m_params.clear();
}

void CMarkParamLib::CreateDefault()
{
    RemoveAll();
    AddMarkParam(new MarkParam(MarkParam::InCfgUnit()));
}

namespace {

using Sets = std::vector<std::unique_ptr<MarkParam>>;

int WriteLibFile(const QString& path, const std::vector<MarkParam*>& sets, int unit)
{
    CRecordWriter w;
    w.WriteU32(LIB_MAGIC);
    w.WriteU32(LIB_VERSION);
    w.BeginRecord(UNIT_TAG);
    w.WriteI32(unit ? 1 : 0);
    w.EndRecord();
    for (const MarkParam* p : sets)
        if (!p->Write(w))
            return 0;
    QByteArray out = w.GetData();
    gf_AppendCrc32(out);

    return gf_SaveFileSafely(path, out);
}

// The sets of a library file as written, and the unit it records (-1: none). A load result.
int ReadLibFile(const QString& path, Sets& sets, int& fileUnit)
{
    fileUnit = -1;
    const QFileInfo info(path);
    if (!info.exists())
        return CMarkParamLib::LOAD_MISSING;
    QByteArray bytes;
    const int read = gf_ReadRegularFile(path, bytes, LIB_MAX_SIZE);
    if (read == FILEREAD_OPEN)
        return CMarkParamLib::LOAD_UNREADABLE;
    if (read != FILEREAD_OK || bytes.size() < 12 || !gf_CheckCrc32(bytes))
        return CMarkParamLib::LOAD_DAMAGED;
    CRecordReader r(bytes.constData(), bytes.size() - 4);
    quint32 magic = 0, version = 0;
    if (!r.ReadU32(magic) || !r.ReadU32(version) || magic != LIB_MAGIC || version < 1 ||
        version > LIB_VERSION)
        return CMarkParamLib::LOAD_DAMAGED;
    while (!r.IsAtEnd()) {
        quint32 tag = 0;
        CRecordReader rec;
        if (!r.ReadRecord(tag, rec))
            return CMarkParamLib::LOAD_DAMAGED;
        if (tag == UNIT_TAG) {
            qint32 unit = 0;
            if (!rec.ReadI32(unit))
                return CMarkParamLib::LOAD_DAMAGED;
            fileUnit = unit ? 1 : 0;
            continue;
        }
        if (tag != MarkParam::RECORD_TAG)
            continue;
        auto p = std::make_unique<MarkParam>();
        if (!p->Read(rec))
            return CMarkParamLib::LOAD_DAMAGED;
        sets.push_back(std::move(p));
    }
    return CMarkParamLib::LOAD_OK;
}

} // namespace

int CMarkParamLib::SaveParamLib(const QString& name) const
{
    return WriteLibFile(gf_ResolvePath(name), m_params, CurrentUnit());
}

int CMarkParamLib::LoadParamLib(const QString& name)
{
    Sets sets;
    int fileUnit = -1;   // not recorded: read as it is
    if (const int r = ReadLibFile(gf_ResolvePath(name), sets, fileUnit); r != LOAD_OK)
        return r;
    // Sets written in the other unit would otherwise be read as lengths of this one.
    const int unit = CurrentUnit();
    if (fileUnit >= 0 && fileUnit != unit)
        for (auto& p : sets)
            p->ChangeUnitTo(unit);
    RemoveAll();
    for (auto& p : sets)
        m_params.push_back(p.release());
    return LOAD_OK;
}

int CMarkParamLib::ConvertParamLibFile(const QString& name, int from, int to)
{
    to = to ? 1 : 0;
    const QString path = gf_ResolvePath(name);
    Sets sets;
    int fileUnit = -1;
    if (ReadLibFile(path, sets, fileUnit) != LOAD_OK || fileUnit == to)
        return 1;
    std::vector<MarkParam*> raw;
    for (auto& p : sets) {
        if ((fileUnit < 0 ? (from ? 1 : 0) : fileUnit) != to)
            p->ChangeUnitTo(to);
        raw.push_back(p.get());
    }
    return WriteLibFile(path, raw, to);
}

int CMarkParamLib::IsYagMode() const
{
    const CTolvexCfg* cfg = gf_GetCfg();
    return cfg && (cfg->m_nPenLaserType == 1 || cfg->m_nPenLaserType == 2) ? 1 : 0;
}

QString gf_GetParamLibFileName()
{
    return gf_GetParamPath() + QStringLiteral("MarkParam.lib");
}

int gf_InitMarkParamLib()
{
    CMarkParamLib& lib = theLib();
    const QString path = gf_ResolvePath(gf_GetParamLibFileName());
    const int res = lib.LoadParamLib(path);
    if (res == CMarkParamLib::LOAD_OK)
        return 1;
    lib.CreateDefault();
    if (res == CMarkParamLib::LOAD_MISSING)
        return 1;
    // Damaged: keep it aside so that saving the library does not destroy what is left in it.
    if (res == CMarkParamLib::LOAD_DAMAGED && QFileInfo(path).isFile())
        gf_SetFileAside(path);
    return 0;
}

CMarkParamLib* gf_GetParamLib()
{
    return &theLib();
}
