#pragma once

// The lock file another program keeps beside a job while it marks it: its process number, its
// program's name (as the system names the running process) and its host, as a lock file reads.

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
