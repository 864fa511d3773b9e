#pragma once

// Counts the times a file is written while it lives, as the folder sees it: closed after a
// write, or another file renamed over it (a safe save). Linux inotify; no count without it.

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

class CFileWrites
{
public:
    explicit CFileWrites(const QString& path)
        : m_name(QFile::encodeName(QFileInfo(path).fileName()))
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                              IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    CFileWrites(const CFileWrites&) = delete;
    CFileWrites& operator=(const CFileWrites&) = delete;
    ~CFileWrites()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The writes since the count began (-1: the folder cannot be watched).
    int Count()
    {
        if (m_fd < 0)
            return -1;
        alignas(inotify_event) char buf[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                if (e->len && m_name == e->name)
                    ++m_nCount;
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        return m_nCount;
    }

private:
    QByteArray m_name;
    int m_fd = -1;
    int m_nCount = 0;
};
