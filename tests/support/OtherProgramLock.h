#pragma once

// The note another program keeps beside a job while it marks it: its process number, its
// program's name (as the system names the running process) and its host.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QSysInfo>

inline QByteArray OtherProgramLock(qint64 pid)
{
    const QString exe = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName();
    return QByteArray::number(pid) + '\n' + exe.toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
}

// The command line of bash (its file the first argument) by which one process, killable at
// once, holds that file locked as a program that marks it does, then sleeps.
inline const QString LockedBy = QStringLiteral("exec 9<\"$0\" && flock -x 9 && exec sleep 60");
