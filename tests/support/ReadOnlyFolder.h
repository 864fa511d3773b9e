#pragma once

// A folder this process cannot write in while the object lives, as a read-only share is: its
// mode loses every write bit, and a test running as root (whom modes do not stop) gives up the
// calling thread's right to pass over them (CAP_DAC_OVERRIDE, CAP_FOWNER) meanwhile.

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

class CReadOnlyFolder
{
public:
    explicit CReadOnlyFolder(const QString& folder) : m_folder(QFile::encodeName(folder))
    {
        struct stat st;
        m_bMode = ::stat(m_folder.constData(), &st) == 0;
        m_mode = st.st_mode & 07777;
        m_bMode = m_bMode && ::chmod(m_folder.constData(), m_mode & ~mode_t(0222)) == 0;
        m_bCaps = ::syscall(SYS_capget, &m_header, m_before) == 0;
        if (!m_bCaps)
            return;
        __user_cap_data_struct fewer[2] = {m_before[0], m_before[1]};
        fewer[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_FOWNER));
        m_bCaps = ::syscall(SYS_capset, &m_header, fewer) == 0;
    }
    CReadOnlyFolder(const CReadOnlyFolder&) = delete;
    CReadOnlyFolder& operator=(const CReadOnlyFolder&) = delete;
    ~CReadOnlyFolder()
    {
        if (m_bCaps)
            ::syscall(SYS_capset, &m_header, m_before);
        if (m_bMode)
            ::chmod(m_folder.constData(), m_mode);
    }
    // The folder refuses a new file now.
    bool IsReadOnly() const
    {
        const QByteArray probe = m_folder + "/.probe";
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
            return true;
        ::close(fd);
        ::unlink(probe.constData());
        return false;
    }

private:
    QByteArray m_folder;
    mode_t m_mode = 0;
    bool m_bMode = false;
    bool m_bCaps = false;
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_before[2]{};
};
