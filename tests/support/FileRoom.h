#pragma once

// A disk with little room left, as the kernel makes one for this process: while it lives no
// file grows past the given size (RLIMIT_FSIZE), a write across it takes the bytes below and
// the next fails, as on a full disk. The signal such a write raises is ignored meanwhile.

#include <sys/resource.h>

#include <csignal>

class CFileRoom
{
public:
    explicit CFileRoom(rlim_t bytes)
    {
        m_bSet = ::getrlimit(RLIMIT_FSIZE, &m_before) == 0;
        rlimit room = m_before;
        room.rlim_cur = bytes;
        m_bSet = m_bSet && ::setrlimit(RLIMIT_FSIZE, &room) == 0;
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    }
    CFileRoom(const CFileRoom&) = delete;
    CFileRoom& operator=(const CFileRoom&) = delete;
    ~CFileRoom()
    {
        if (m_bSet)
            ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_oldSignal);
    }
    bool IsSet() const { return m_bSet; }

private:
    rlimit m_before{};
    bool m_bSet = false;
    void (*m_oldSignal)(int) = SIG_DFL;
};
