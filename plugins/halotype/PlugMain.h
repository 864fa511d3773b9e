#pragma once

// The plug-in's side of the entry protocol (PlugProto.h).

#include "platform/fennix/command/PlugProto.h"

#include <QString>

constexpr quint32 HALOTYPE_VERSION = 0x02000000;

quint32 GetPlugVersion();
// "TOLVEX" from 1.0 on, the board driver's name up to this plug-in's version; nothing else.
bool IsHostCompatible(const QString& hostName, quint32 hostVersion);

extern "C" Q_DECL_EXPORT qint32 Tolvex2PlugMain(tagPlugBlock* pBlock);
extern "C" Q_DECL_EXPORT qint32 Tolvex2PlugAbi();
