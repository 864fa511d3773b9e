#include "platform/fennix/command/PlugMgr.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/Command.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/command/PlugProto.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>

namespace {

const QString STATE_FILE = QStringLiteral("plug.ini");
const QString STATE_SECTION = QStringLiteral("PLUG");

QString FromWide(const char16_t* text, int room)
{
    int n = 0;
    while (n < room && text[n])
        ++n;
    return QString::fromUtf16(text, n);
}

} // namespace

CPlugMgr::CPlugMgr() = default;

CPlugMgr::~CPlugMgr()
{
    if (!m_pCmdMgr)
        for (PlugCommand& c : m_cmds)
            delete c.pCmd;
    m_cmds.clear();
    for (auto& lib : m_libs)
        lib->unload();
}

int CPlugMgr::LoadAllPlug(const QString& folder, CCmdMgr* cmds)
{
    m_strFolder = folder.isEmpty() ? gf_GetPlugPath() : folder;
    if (!m_strFolder.isEmpty() && !m_strFolder.endsWith(QLatin1Char('/')))
        m_strFolder += QLatin1Char('/');
    m_pCmdMgr = cmds ? cmds : gf_GetCmdMgr();
    if (m_strFolder.isEmpty())
        return 0;
    QDir dir(m_strFolder);
    if (!dir.exists())
        return 0;

    CQIniFile ini(m_strFolder + STATE_FILE);
    ini.ReadFile();
    const auto states = ini.GetKeyValues(STATE_SECTION);

    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+\\.(plg|so)$"));
    const QStringList names = dir.entryList({QStringLiteral("*.plg"), QStringLiteral("*.so")},
                                            QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    const QString canonFolder = QFileInfo(m_strFolder).canonicalFilePath();
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        // A link leading out of the folder is not ours to load.
        const QString canon = QFileInfo(path).canonicalFilePath();
        if (!pattern.match(name).hasMatch() || QFileInfo(canon).absolutePath() != canonFolder) {
            m_errors << gf_Str(QStringLiteral("PLUG_BADNAME"), QStringLiteral("Plug-in %1 refused: not a plug-in file name"))
                            .arg(name);
            continue;
        }
        LoadPlug(path, m_pCmdMgr, states);
    }
    return GetPlugCmdCount();
}

bool CPlugMgr::LoadPlug(const QString& path, CCmdMgr* cmds, const QList<std::pair<QString, QString>>& states)
{
    const QString fileName = QFileInfo(path).fileName();
    auto lib = std::make_unique<QLibrary>(path);
    if (!lib->load()) {
        m_errors << gf_Str(QStringLiteral("PLUG_NOLOAD"), QStringLiteral("Plug-in %1 refused: %2"))
                        .arg(fileName, lib->errorString());
        return false;
    }
    // QLibrary tries other spellings of a name it cannot load: only the file checked counts.
    if (QFileInfo(lib->fileName()).canonicalFilePath() != QFileInfo(path).canonicalFilePath()) {
        m_errors << gf_Str(QStringLiteral("PLUG_NOLOAD"), QStringLiteral("Plug-in %1 refused: %2"))
                        .arg(fileName, lib->fileName());
        lib->unload();
        return false;
    }
    auto abi = reinterpret_cast<PlugAbiFunc>(lib->resolve(TOLVEX_PLUG_ABI_SYMBOL));
    auto entry = reinterpret_cast<PlugMainFunc>(lib->resolve(TOLVEX_PLUG_ENTRY));
    if (!abi || !entry) {
        m_errors << gf_Str(QStringLiteral("PLUG_NOENTRY"), QStringLiteral("Plug-in %1 refused: no entry point"))
                        .arg(fileName);
        lib->unload();
        return false;
    }
    if (abi() != TOLVEX_PLUG_ABI) {
        m_errors << gf_Str(QStringLiteral("PLUG_BADABI"), QStringLiteral("Plug-in %1 refused: built for another version"))
                        .arg(fileName);
        lib->unload();
        return false;
    }

    PlugRecord rec;
    rec.m_strFileName = fileName;
    char16_t name[PLUG_NAME_LEN] = {};
    tagPlugBlock block;
    block.nCode = PLUGREQ_NAME;
    block.pData = name;
    if (entry(&block) == PLUGRET_OK)
        rec.m_strText = FromWide(name, PLUG_NAME_LEN);

    block = {};
    block.nCode = PLUGREQ_VERSION;
    if (entry(&block) == PLUGRET_OK)
        rec.m_nVersion = static_cast<quint32>(block.nResult);

    tagPlugHostInfo host;
    const char16_t hostName[] = TOLVEX_HOST_NAME;
    std::copy(std::begin(hostName), std::end(hostName), host.name);
    host.version = TOLVEX_HOST_VERSION;
    block = {};
    block.nCode = PLUGREQ_HOST;
    block.pData = &host;
    const bool compatible = entry(&block) == PLUGRET_OK && block.nResult == 1;

    block = {};
    block.nCode = PLUGREQ_ENABLED;
    const bool selfEnabled = entry(&block) == PLUGRET_OK && block.nResult == 1;

    int userState = 1;
    for (const auto& [key, value] : states)
        if (key.compare(fileName, Qt::CaseInsensitive) == 0)
            userState = value.trimmed() == QLatin1String("0") ? 0 : 1;
    rec.m_bEnabled = (compatible && selfEnabled) ? userState : 0;
    rec.m_nParam1 = GetPlugCmdCount();

    const int plugIndex = GetPlugCount();
    if (rec.m_bEnabled == 1) {
        // Bounded by the indices too: a plug-in whose commands are all refused still ends.
        for (int i = 0; i < MAX_PLUG_CMDS && GetPlugCmdCount() < MAX_PLUG_CMDS; ++i) {
            auto info = std::make_unique<tagPlugCmdInfo>();
            block = {};
            block.nCode = PLUGREQ_COMMAND;
            block.nResult = i;
            block.pData = info.get();
            if (entry(&block) != PLUGRET_OK || !info->pCmd)
                break;
            PlugCommand c;
            c.pCmd = info->pCmd;
            c.strMenuText = FromWide(info->menuText, PLUG_MENU_LEN);
            c.strParentText = FromWide(info->parentText, PLUG_MENU_LEN);
            c.nPlug = plugIndex;
            // A refused command (its name taken) is deleted by the command manager.
            if (cmds && !cmds->RegisterCmd(c.pCmd))
                continue;
            m_cmds.push_back(c);
        }
    }
    rec.m_nParam2 = GetPlugCmdCount() - rec.m_nParam1;
    m_records.append(rec);
    m_libs.push_back(std::move(lib));
    return true;
}

bool CPlugMgr::SaveStates() const
{
    if (m_strFolder.isEmpty() || !QDir(m_strFolder).exists())
        return false;
    CQIniFile ini(m_strFolder + STATE_FILE);
    ini.ReadFile();
    for (const PlugRecord& r : m_records)
        ini.SetValueI(STATE_SECTION, r.m_strFileName, r.m_bEnabled == 1 ? 1 : 0);
    return ini.WriteFile() != 0;
}

PlugRecord* CPlugMgr::GetRecord(int index)
{
    return (index >= 0 && index < m_records.size()) ? &m_records[index] : nullptr;
}

const PlugRecord* CPlugMgr::GetRecord(int index) const
{
    return (index >= 0 && index < m_records.size()) ? &m_records[index] : nullptr;
}

const PlugCommand* CPlugMgr::GetPlugCommand(int index) const
{
    return (index >= 0 && index < GetPlugCmdCount()) ? &m_cmds[size_t(index)] : nullptr;
}

bool CPlugMgr::RunPlugCommand(int index)
{
    const PlugCommand* c = GetPlugCommand(index);
    if (!c || !m_pCmdMgr)
        return false;
    return m_pCmdMgr->Run(c->pCmd, 0, 0) != 0;
}

bool CPlugMgr::IsEnabledPlugCommand(int index) const
{
    const PlugCommand* c = GetPlugCommand(index);
    if (!c)
        return false;
    return m_pCmdMgr ? m_pCmdMgr->IsEnable(c->pCmd, 0) : c->pCmd->IsEnable(0);
}

void SplitSoftVersion(quint32 version, int& major, int& minor, int& build)
{
    major = static_cast<int>((version >> 24) & 0xFF);
    minor = static_cast<int>((version >> 16) & 0xFF);
    build = static_cast<int>(version & 0xFFFF);
}
