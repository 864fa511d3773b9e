#pragma once

// The scan source over SANE. Init starts the library once for the process (it stays started);
// the devices are SANE's; options given with SetOptionPresets are set on every device opened
// (what an operator would set in the scanner's own settings: mode, resolution, source).

#include "settings/ScanSource.h"

#include <QPair>

#include <atomic>

class CSaneScanSource : public CScanSource
{
public:
    CSaneScanSource() = default;
    ~CSaneScanSource() override;

    bool Init() override;
    QList<ScanDevice> Devices() override;
    bool OpenDevice(const QString& name) override;
    void CloseDevice() override;
    bool IsFeeder() override;
    int Start() override;
    bool GetParameters(ScanParams& params) override;
    int Read(unsigned char* buf, int max, int* len) override;
    void Cancel() override;
    double Resolution() override;
    QString LastError() const override { return m_strError; }

    void SetOptionPresets(const QList<QPair<QByteArray, QByteArray>>& presets) { m_presets = presets; }

private:
    int Find(const char* name) const;
    bool SetOption(const QByteArray& name, const QByteArray& value);
    QByteArray StringOption(const char* name) const;
    int Status(int sane);

    bool m_bInit = false;
    void* m_handle = nullptr;   // SANE_Handle
    QString m_strError;
    QList<QPair<QByteArray, QByteArray>> m_presets;
};
