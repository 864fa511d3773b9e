#include "marking/MotionCard.h"

#include "marking/Mpc08Axis.h"
#include "marking/Mpc08Lib.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/ui/MessageBox.h"

#include <array>
#include <memory>

namespace {

constexpr int AXES = 4;
std::array<std::unique_ptr<CMpc08Axis>, AXES> g_axes;
int g_nOutputs = 0;

QString MotorIni()
{
    return gf_GetWorkFile(QStringLiteral("MotorParam.ini"));
}

QString Section(int i)
{
    return QStringLiteral("MOTOR%1").arg(i);
}

} // namespace

int InitMotionCard()
{
    CQIniFile ini(MotorIni());
    ini.ReadFile();
    for (int i = 0; i < AXES; ++i) {
        g_axes[size_t(i)] = std::make_unique<CMpc08Axis>(i);
        g_axes[size_t(i)]->Load(ini, Section(i));
    }
    CMpc08Lib* lib = gf_GetMpc08Lib();
    if (lib->Load() != 0) {
        AfxMessageBox(QStringLiteral("运动卡初始错误!"));
        return 0;
    }
    if (lib->auto_set() <= 0) {
        AfxMessageBox(QStringLiteral("运动卡自动设置错误!"));
        return 0;
    }
    if (lib->init_board() < 0) {
        AfxMessageBox(QStringLiteral("运动卡初始化错误!"));
        return 0;
    }
    if (const int n = lib->get_max_axe(); n < AXES) {
        AfxMessageBox(QStringLiteral("mpc08卡可控制的轴=%1错误!").arg(n));
        return 0;
    }
    for (int n = 0; n < AXES; ++n)
        SetMotionOutput(n, 1);
    return 1;
}

CMpc08Axis* GetAxis(int index)
{
    return index >= 0 && index < AXES ? g_axes[size_t(index)].get() : nullptr;
}

bool SaveMotorParams()
{
    CQIniFile ini(MotorIni());
    ini.ReadFile();
    for (int i = 0; i < AXES; ++i)
        if (g_axes[size_t(i)])
            g_axes[size_t(i)]->Save(ini, Section(i));
    return ini.WriteFile() != 0;
}

void FreeAxes()
{
    for (auto& a : g_axes)
        a.reset();
}

int SetMotionOutput(int n, int on)
{
    const int bit = n <= 1 ? 0 : n - 1;
    if (on)
        g_nOutputs |= 1 << bit;
    else
        g_nOutputs &= ~(1 << bit);
    CMpc08Lib* lib = gf_GetMpc08Lib();
    if (!lib->IsLoaded())
        return 0;
    return lib->outport_bit(1, n, on) == 0 ? 1 : 0;
}

int GetMotionOutputs()
{
    return g_nOutputs;
}

int ReadMotionInputs()
{
    CMpc08Lib* lib = gf_GetMpc08Lib();
    return lib->IsLoaded() ? ~lib->checkin_byte(1) : 0;
}

bool IsHomeSignal(int channel)
{
    CMpc08Lib* lib = gf_GetMpc08Lib();
    return lib->IsLoaded() && lib->check_home(channel) == 1;
}

bool IsAxisDone(int channel)
{
    CMpc08Lib* lib = gf_GetMpc08Lib();
    return lib->IsLoaded() && lib->check_done(channel) == 1;
}

int MoveTwoAxes(int ch1, int pulses1, int ch2, int pulses2)
{
    CMpc08Lib* lib = gf_GetMpc08Lib();
    if (lib->IsLoaded())
        lib->fast_pmove2(ch1, pulses1, ch2, pulses2);
    return 1;
}
