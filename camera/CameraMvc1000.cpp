#include "camera/CameraMvc1000.h"

#include "camera/SimCameraDevice.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <cstring>

namespace {
constexpr int PARAM_FILE_SIZE = MvcCaptureInfo::SIZE + 4;
bool g_bGrabbing = false;   // one grab of this class at a time
} // namespace

CCameraMvc1000::CCameraMvc1000() = default;

CCameraMvc1000::~CCameraMvc1000()
{
    Close();
}

int CCameraMvc1000::Create(int width, int height, int bitsPerPixel)
{
    if (bitsPerPixel != 24 || !CCamera::Create(width, height, bitsPerPixel))
        return 0;
    if (m_raw.empty())
        m_raw.assign(size_t(width) * size_t(height), 0);
    m_info = MvcCaptureInfo::ForMvc1000(width, height, 44);
    if (!CSimCameraDevice::FindSingleDevice("MVC1000")) {
        Close();
        return 0;
    }
    m_nDevice = 1;
    return 1;
}

int CCameraMvc1000::Grab()
{
    return CSimCameraDevice::GrabInto(*this, g_bGrabbing);
}

void CCameraMvc1000::Close()
{
    CCamera::Close();
    m_raw.clear();
}

int CCameraMvc1000::LoadParamFile(const QString& path, MvcCaptureInfo& info, float& factor)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() != PARAM_FILE_SIZE)
        return 0;
    const QByteArray all = f.readAll();
    if (all.size() != PARAM_FILE_SIZE || !info.FromBytes(all.left(MvcCaptureInfo::SIZE)))
        return 0;
    const quint32 raw = qFromLittleEndian<quint32>(all.constData() + MvcCaptureInfo::SIZE);
    std::memcpy(&factor, &raw, sizeof factor);
    return 1;
}

int CCameraMvc1000::SaveParamFile(const QString& path, const MvcCaptureInfo& info, float factor)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return 0;
    QByteArray all = info.ToBytes();
    quint32 raw;
    std::memcpy(&raw, &factor, sizeof raw);
    char tail[4];
    qToLittleEndian<quint32>(raw, tail);
    all.append(tail, 4);
    // A flush that fails would still be renamed in place by commit: the file would be cut.
    if (f.write(all) != all.size() || !f.flush()) {
        f.cancelWriting();
        return 0;
    }
    return f.commit() ? 1 : 0;
}

int CCameraMvc1000::LoadParameter(const QString& path)
{
    return LoadParamFile(path, m_info, m_fFactor);
}

int CCameraMvc1000::SaveParameter(const QString& path)
{
    return SaveParamFile(path, m_info, m_fFactor);
}
