#pragma once

// The contract between the program and its plug-ins: one exported entry point that answers
// numbered requests through a block. Host and plug-in both include this header, so the layout is
// the natural one of this platform (64-bit pointers).

#include <QtGlobal>

class CCommand;

// Raised whenever a record below changes: the host loads no library whose number differs.
constexpr qint32 TOLVEX_PLUG_ABI = 1;

// The entry point and the ABI number, exported by name with C linkage.
#define TOLVEX_PLUG_ENTRY "Tolvex2PlugMain"
#define TOLVEX_PLUG_ABI_SYMBOL "Tolvex2PlugAbi"

enum : qint32
{
    PLUGREQ_NAME = 1,        // pData: char16_t[PLUG_NAME_LEN] receiving the name
    PLUGREQ_VERSION = 2,     // nResult: the packed version
    PLUGREQ_HOST = 3,        // pData: tagPlugHostInfo; nResult: 1 compatible, 0 not
    PLUGREQ_ENABLED = 10,    // nResult: 1 enabled
    PLUGREQ_COMMAND = 11,    // nResult: the command index; pData: tagPlugCmdInfo to fill
};

enum : qint32
{
    PLUGRET_OK = 0,
    PLUGRET_NULL_BLOCK = 11,
    PLUGRET_UNKNOWN = 12,
};

constexpr int PLUG_NAME_LEN = 200;
constexpr int PLUG_MENU_LEN = 2000;

struct tagPlugBlock
{
    qint32 nCode = 0;
    qint32 nResult = 0;
    void* pData = nullptr;
};

struct tagPlugHostInfo
{
    char16_t name[PLUG_NAME_LEN] = {};
    quint32 version = 0;
};

struct tagPlugCmdInfo
{
    CCommand* pCmd = nullptr;   // handed over to the host
    qint32 nFlag4 = 0;
    qint32 nFlag12 = 0;
    qint32 nFlag16 = 0;
    qint32 nFlag96 = 0;
    char16_t menuText[PLUG_MENU_LEN] = {};
    char16_t parentText[PLUG_MENU_LEN] = {};
};

using PlugMainFunc = qint32 (*)(tagPlugBlock*);
using PlugAbiFunc = qint32 (*)();

// The host's identity (request 3).
#define TOLVEX_HOST_NAME u"TOLVEX"
constexpr quint32 TOLVEX_HOST_VERSION = 0x02000000;
