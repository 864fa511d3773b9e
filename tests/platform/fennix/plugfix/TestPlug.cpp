// Small plug-ins for the manager's tests; TEST_PLUG_KIND picks the fault each one has.

#include "platform/fennix/command/Command.h"
#include "platform/fennix/command/PlugProto.h"

#include <QString>

#define KIND_NOENTRY 1
#define KIND_OTHERABI 2
#define KIND_INCOMPATIBLE 3
#define KIND_UNUSABLE 4
#define KIND_TWO 5
#define KIND_ENDLESS 6   // a command for every index, all of one name

namespace {

class CTestPlugCmd : public CCommand
{
public:
    explicit CTestPlugCmd(const QString& name) : CCommand(name, nullptr) {}
    bool IsEnable(int nSubCmd) const override { return nSubCmd == 0 && IsCmdEnable(); }
    void Run(int, quintptr) override
    {
        ++g_nRuns;
        StopBySelf();
    }
    static int g_nRuns;
};
int CTestPlugCmd::g_nRuns = 0;

void Copy(const char16_t* text, char16_t* dest)
{
    while ((*dest++ = *text++)) {
    }
}

} // namespace

#if TEST_PLUG_KIND != KIND_NOENTRY
extern "C" Q_DECL_EXPORT qint32 Tolvex2PlugAbi()
{
    return TEST_PLUG_KIND == KIND_OTHERABI ? TOLVEX_PLUG_ABI + 1 : TOLVEX_PLUG_ABI;
}

extern "C" Q_DECL_EXPORT qint32 Tolvex2PlugMain(tagPlugBlock* b)
{
    if (!b)
        return PLUGRET_NULL_BLOCK;
    switch (b->nCode) {
    case PLUGREQ_NAME:
        Copy(u"TestPlug", static_cast<char16_t*>(b->pData));
        return 0;
    case PLUGREQ_VERSION:
        b->nResult = 0x01020003;
        return 0;
    case PLUGREQ_HOST:
        b->nResult = TEST_PLUG_KIND == KIND_INCOMPATIBLE ? 0 : 1;
        return 0;
    case PLUGREQ_ENABLED:
        b->nResult = TEST_PLUG_KIND == KIND_UNUSABLE ? 0 : 1;
        return 0;
    case PLUGREQ_COMMAND: {
        const int count = TEST_PLUG_KIND == KIND_TWO ? 2 : TEST_PLUG_KIND == KIND_ENDLESS ? 1 << 30 : 1;
        if (b->nResult >= count)
            return 0;
        auto* info = static_cast<tagPlugCmdInfo*>(b->pData);
        const int suffix = TEST_PLUG_KIND == KIND_ENDLESS ? 99 : b->nResult;
        info->pCmd = new CTestPlugCmd(QStringLiteral("TESTPLUG%1").arg(suffix));
        Copy(b->nResult == 0 ? u"First" : u"Second", info->menuText);
        Copy(b->nResult == 0 ? u"&Extras" : u"&Edit", info->parentText);
        return 0;
    }
    default:
        return PLUGRET_UNKNOWN;
    }
}

// How often a command of this library ran (the test reads it through the library).
extern "C" Q_DECL_EXPORT int TestPlugRuns()
{
    return CTestPlugCmd::g_nRuns;
}
#endif
