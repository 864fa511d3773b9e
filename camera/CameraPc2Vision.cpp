#include "camera/CameraPc2Vision.h"

#include "platform/fennix/config/PathService.h"
#include "platform/ui/MessageBox.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>

namespace {
bool g_bGrabbing = false;   // one grab of this class at a time
} // namespace

CCameraPc2Vision::CCameraPc2Vision() = default;

CCameraPc2Vision::~CCameraPc2Vision()
{
    Close();
}

int CCameraPc2Vision::Create(int width, int height, int bitsPerPixel)
{
    if (m_pLib)
        Close();
    if (!CCamera::Create(width, height, bitsPerPixel))
        return 0;
    const QByteArray config = QFile::encodeName(gf_GetWorkFile(QStringLiteral("QARNPC2V.ccf")));
    const QString path = gf_GetWorkFile(QStringLiteral("Pc2visiondll.dll"));
    m_pLib = std::make_unique<QLibrary>(path);
    // QLibrary tries other spellings of a name it cannot load: only the file itself counts.
    if (!m_pLib->load()
        || QFileInfo(m_pLib->fileName()).canonicalFilePath() != QFileInfo(path).canonicalFilePath()) {
        m_pLib.reset();
        AfxMessageBox(QStringLiteral("Can not load ") + path);
        return 0;
    }
    m_pInitial = reinterpret_cast<InitialFunc>(m_pLib->resolve("PC2V_Initial"));
    m_pGetBits = reinterpret_cast<GetBitsFunc>(m_pLib->resolve("PC2V_GetBits"));
    m_pSetMirror = reinterpret_cast<SetMirrorFunc>(m_pLib->resolve("PC2V_SetMirror"));
    m_pClose = reinterpret_cast<CloseFunc>(m_pLib->resolve("PC2V_Close"));
    if (!m_pInitial || !m_pGetBits || !m_pSetMirror || !m_pClose) {
        AfxMessageBox(QStringLiteral("Pc2visiondll.dll is not a valid dll!"));
        return 0;
    }
    if (!m_pInitial(config.constData())) {
        m_pClose = nullptr;   // nothing was opened that needs closing
        AfxMessageBox(QStringLiteral("PC2V_Initial failed!"));
        return 0;
    }
    m_nDevice = 1;
    return 1;
}

void CCameraPc2Vision::Close()
{
    CCamera::Close();
    if (m_pLib) {
        if (m_pClose)
            m_pClose();
        m_pLib->unload();
        m_pLib.reset();
    }
    m_pInitial = nullptr;
    m_pGetBits = nullptr;
    m_pSetMirror = nullptr;
    m_pClose = nullptr;
}

int CCameraPc2Vision::Grab()
{
    if (!IsOpen() || !m_pGetBits || g_bGrabbing)
        return 0;
    g_bGrabbing = true;
    {
        CCameraLock lock(this);
        m_pGetBits(m_nHeight * m_nBytesPerRow, m_bits.data());
    }
    MirrorBit(m_nMirrorX, m_nMirrorY);
    g_bGrabbing = false;
    return 1;
}
