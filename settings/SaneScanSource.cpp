#include "settings/SaneScanSource.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cstring>

namespace {

SANE_Handle H(void* h)
{
    return static_cast<SANE_Handle>(h);
}

} // namespace

CSaneScanSource::~CSaneScanSource()
{
    CloseDevice();
}

bool CSaneScanSource::Init()
{
    if (m_bInit)
        return true;
    // SANE is started once per process and left running: started again after sane_exit, its
    // backends find no devices.
    static const SANE_Status started = [] {
        SANE_Int version = 0;
        return sane_init(&version, nullptr);
    }();
    m_bInit = started == SANE_STATUS_GOOD;
    if (!m_bInit)
        m_strError = QString::fromLatin1(sane_strstatus(started));
    return m_bInit;
}

QList<ScanDevice> CSaneScanSource::Devices()
{
    QList<ScanDevice> list;
    const SANE_Device** devs = nullptr;
    if (!m_bInit || sane_get_devices(&devs, SANE_TRUE) != SANE_STATUS_GOOD || !devs)
        return list;
    for (int i = 0; devs[i]; ++i)
        list.append({QString::fromLocal8Bit(devs[i]->name), QString::fromLocal8Bit(devs[i]->vendor),
                     QString::fromLocal8Bit(devs[i]->model), QString::fromLocal8Bit(devs[i]->type)});
    return list;
}

bool CSaneScanSource::OpenDevice(const QString& name)
{
    CloseDevice();
    if (!m_bInit)
        return false;
    SANE_Handle h = nullptr;
    const SANE_Status s = sane_open(name.toLocal8Bit().constData(), &h);
    if (s != SANE_STATUS_GOOD) {
        m_strError = QString::fromLatin1(sane_strstatus(s));
        return false;
    }
    m_handle = h;
    for (const auto& p : m_presets)
        if (!SetOption(p.first, p.second)) {
            CloseDevice();
            return false;
        }
    return true;
}

void CSaneScanSource::CloseDevice()
{
    if (!m_handle)
        return;
    sane_close(H(m_handle));
    m_handle = nullptr;
}

int CSaneScanSource::Find(const char* name) const
{
    if (!m_handle)
        return -1;
    for (int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(H(m_handle), i);
        if (!d)
            return -1;
        if (d->name && std::strcmp(d->name, name) == 0)
            return i;
    }
}

bool CSaneScanSource::SetOption(const QByteArray& name, const QByteArray& value)
{
    const int i = Find(name.constData());
    const SANE_Option_Descriptor* d = i > 0 ? sane_get_option_descriptor(H(m_handle), i) : nullptr;
    if (!d || !SANE_OPTION_IS_SETTABLE(d->cap)) {
        m_strError = QStringLiteral("no option %1").arg(QString::fromLatin1(name));
        return false;
    }
    SANE_Status s = SANE_STATUS_INVAL;
    bool ok = false;
    switch (d->type) {
    case SANE_TYPE_STRING: {
        QByteArray buf(std::max<int>(d->size, value.size() + 1), '\0');
        std::memcpy(buf.data(), value.constData(), size_t(value.size()));
        s = sane_control_option(H(m_handle), i, SANE_ACTION_SET_VALUE, buf.data(), nullptr);
        break;
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_BOOL: {
        SANE_Int v = value.toInt(&ok);
        if (ok)
            s = sane_control_option(H(m_handle), i, SANE_ACTION_SET_VALUE, &v, nullptr);
        break;
    }
    case SANE_TYPE_FIXED: {
        SANE_Fixed v = SANE_FIX(value.toDouble(&ok));
        if (ok)
            s = sane_control_option(H(m_handle), i, SANE_ACTION_SET_VALUE, &v, nullptr);
        break;
    }
    default: break;
    }
    if (s != SANE_STATUS_GOOD) {
        m_strError = QString::fromLatin1(sane_strstatus(s));
        return false;
    }
    return true;
}

QByteArray CSaneScanSource::StringOption(const char* name) const
{
    const int i = Find(name);
    const SANE_Option_Descriptor* d = i > 0 ? sane_get_option_descriptor(H(m_handle), i) : nullptr;
    if (!d || d->type != SANE_TYPE_STRING || d->size <= 0 || !SANE_OPTION_IS_ACTIVE(d->cap))
        return QByteArray();
    QByteArray buf(d->size, '\0');
    if (sane_control_option(H(m_handle), i, SANE_ACTION_GET_VALUE, buf.data(), nullptr) != SANE_STATUS_GOOD)
        return QByteArray();
    return QByteArray(buf.constData());
}

bool CSaneScanSource::IsFeeder()
{
    const QByteArray src = StringOption(SANE_NAME_SCAN_SOURCE).toLower();
    return src.contains("adf") || src.contains("feeder") || src.contains("duplex");
}

int CSaneScanSource::Status(int sane)
{
    switch (sane) {
    case SANE_STATUS_GOOD: return SCAN_OK;
    case SANE_STATUS_EOF: return SCAN_EOF;
    case SANE_STATUS_NO_DOCS: return SCAN_NO_DOCS;
    case SANE_STATUS_CANCELLED: return SCAN_CANCELLED;
    default:
        m_strError = QString::fromLatin1(sane_strstatus(SANE_Status(sane)));
        return SCAN_ERROR;
    }
}

int CSaneScanSource::Start()
{
    if (!m_handle)
        return SCAN_ERROR;
    return Status(sane_start(H(m_handle)));
}

bool CSaneScanSource::GetParameters(ScanParams& p)
{
    SANE_Parameters sp;
    if (!m_handle || Status(sane_get_parameters(H(m_handle), &sp)) != SCAN_OK)
        return false;
    p.format = int(sp.format);
    p.lastFrame = sp.last_frame != SANE_FALSE;
    p.bytesPerLine = sp.bytes_per_line;
    p.pixelsPerLine = sp.pixels_per_line;
    p.lines = sp.lines;
    p.depth = sp.depth;
    return true;
}

int CSaneScanSource::Read(unsigned char* buf, int max, int* len)
{
    SANE_Int n = 0;
    const int r = m_handle ? Status(sane_read(H(m_handle), buf, max, &n)) : SCAN_ERROR;
    if (len)
        *len = n;
    return r;
}

void CSaneScanSource::Cancel()
{
    if (m_handle)
        sane_cancel(H(m_handle));
}

double CSaneScanSource::Resolution()
{
    const int i = Find(SANE_NAME_SCAN_RESOLUTION);
    const SANE_Option_Descriptor* d = i > 0 ? sane_get_option_descriptor(H(m_handle), i) : nullptr;
    if (!d)
        return 0.0;
    SANE_Word w = 0;
    if (sane_control_option(H(m_handle), i, SANE_ACTION_GET_VALUE, &w, nullptr) != SANE_STATUS_GOOD)
        return 0.0;
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
}
