#include "plugins/halotype/PlugMain.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/Registry.h"
#include "plugins/halotype/CmdHalotype.h"

#include <new>

namespace {

bool g_bFirstCall = false;

void CopyWide(const QString& text, char16_t* dest, int room)
{
    const int n = std::min<int>(int(text.size()), room - 1);
    for (int i = 0; i < n; ++i)
        dest[i] = char16_t(text.at(i).unicode());
    dest[n] = 0;
}

QString FromWide(const char16_t* text, int room)
{
    int n = 0;
    while (n < room && text[n])
        ++n;
    return QString::fromUtf16(text, n);
}

} // namespace

quint32 GetPlugVersion()
{
    return HALOTYPE_VERSION;
}

bool IsHostCompatible(const QString& hostName, quint32 hostVersion)
{
    if (hostName == QLatin1String("\\\\.\\vzeld.vxd"))
        return GetPlugVersion() >= hostVersion;
    if (hostName == QLatin1String("TOLVEX"))
        return hostVersion >= 0x01000000;
    return false;
}

qint32 Tolvex2PlugAbi()
{
    return TOLVEX_PLUG_ABI;
}

qint32 Tolvex2PlugMain(tagPlugBlock* pBlock)
{
    if (!pBlock)
        return PLUGRET_NULL_BLOCK;
    if (!g_bFirstCall) {
        g_bFirstCall = true;
        // The host's "PLUG" folder, whatever its letter case on disk.
        QString plug = gf_ResolvePath(gf_GetWorkPath() + QStringLiteral("plug"));
        if (!plug.endsWith(QLatin1Char('/')))
            plug += QLatin1Char('/');
        gf_SetPlugPath(plug);
    }
    switch (pBlock->nCode) {
    case PLUGREQ_NAME:
        if (pBlock->pData)
            CopyWide(QStringLiteral("Halotype"), static_cast<char16_t*>(pBlock->pData), PLUG_NAME_LEN);
        return PLUGRET_OK;
    case PLUGREQ_VERSION:
        pBlock->nResult = qint32(GetPlugVersion());
        return PLUGRET_OK;
    case PLUGREQ_HOST: {
        const auto* host = static_cast<const tagPlugHostInfo*>(pBlock->pData);
        pBlock->nResult = host && IsHostCompatible(FromWide(host->name, PLUG_NAME_LEN), host->version) ? 1 : 0;
        return PLUGRET_OK;
    }
    case PLUGREQ_ENABLED:
        pBlock->nResult = 1;
        return PLUGRET_OK;
    case PLUGREQ_COMMAND: {
        auto* info = static_cast<tagPlugCmdInfo*>(pBlock->pData);
        if (pBlock->nResult >= 1 || !info)
            return PLUGRET_OK;
        info->nFlag4 = 0;
        info->pCmd = new (std::nothrow) CCmdHalotype;
        info->nFlag12 = 1;
        info->nFlag16 = 0;
        info->nFlag96 = 80;
        CopyWide(gf_Str(QStringLiteral("HALOTYPE"), QStringLiteral("Halotype")), info->menuText, PLUG_MENU_LEN);
        CopyWide(gf_Str(QStringLiteral("MENU_LASER"), QStringLiteral("&Laser")), info->parentText, PLUG_MENU_LEN);
        return PLUGRET_OK;
    }
    default:
        return PLUGRET_UNKNOWN;
    }
}
