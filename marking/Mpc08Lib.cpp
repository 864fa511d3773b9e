#include "marking/Mpc08Lib.h"

#include "platform/mpcsim/SimMotionCard.h"

#include <cstring>

const char* const CMpc08Lib::EXPORT_NAMES[EXPORT_COUNT] = {
    "auto_set", "init_board", "get_max_axe", "get_board_num", "get_axe", "set_outmode",
    "set_home_mode", "set_maxspeed", "set_conspeed", "get_conspeed", "set_profile", "get_profile",
    "set_vector_conspeed", "set_vector_profile", "get_vector_conspeed", "get_vector_profile",
    "get_rate", "con_pmove", "fast_pmove", "con_pmove2", "fast_pmove2", "con_pmove3", "fast_pmove3",
    "con_pmove4", "fast_pmove4", "con_vmove", "fast_vmove", "con_vmove2", "fast_vmove2",
    "con_vmove3", "fast_vmove3", "con_vmove4", "fast_vmove4", "con_hmove", "fast_hmove",
    "con_hmove2", "fast_hmove2", "con_hmove3", "fast_hmove3", "con_hmove4", "fast_hmove4",
    "con_line2", "con_line3", "con_line4", "fast_line2", "fast_line3", "fast_line4", "change_pos",
    "sudden_stop", "sudden_stop2", "sudden_stop3", "sudden_stop4", "decel_stop", "decel_stop2",
    "decel_stop3", "decel_stop4", "set_abs_pos", "reset_pos", "reset_enc_pos", "reset_cmd_counter",
    "set_getpos_mode", "set_encoder_mode", "set_dir", "enable_sd", "enable_el", "enable_org",
    "set_sd_logic", "set_el_logic", "set_org_logic", "set_alm_logic", "get_abs_pos", "get_rel_pos",
    "get_encoder", "get_cur_dir", "check_status", "check_done", "check_limit", "check_home",
    "check_SD", "check_alarm", "get_cmd_counter", "checkin_byte", "checkin_bit", "outport_bit",
    "outport_byte", "check_SFR", "set_backlash", "start_backlash", "end_backlash", "change_speed",
    "change_accel", "Outport", "Inport", "set_ramp_flag", "get_lib_ver", "get_sys_ver",
    "get_card_ver", "enable_io_pos", "set_io_pos",
};

namespace {

int IndexOf(const char* name)
{
    for (int i = 0; i < CMpc08Lib::EXPORT_COUNT; ++i)
        if (std::strcmp(CMpc08Lib::EXPORT_NAMES[i], name) == 0)
            return i;
    return -1;
}

} // namespace

CMpc08Lib::CMpc08Lib() = default;

CMpc08Lib::~CMpc08Lib()
{
    Free();
}

void CMpc08Lib::Free()
{
    if (m_lib.isLoaded())
        m_lib.unload();
    std::fill(std::begin(m_fn), std::end(m_fn), nullptr);
    m_bLoaded = false;
}

int CMpc08Lib::Load()
{
    Free();
    m_lib.setFileName(m_strName);
    const bool real = m_lib.load();
    if (!real && !CSimMotionCard::Get())
        return -1;
    for (int i = 0; i < EXPORT_COUNT; ++i)
        m_fn[i] = real ? reinterpret_cast<void*>(m_lib.resolve(EXPORT_NAMES[i]))
                       : CSimMotionCard::GetExport(EXPORT_NAMES[i]);
    if (!m_fn[IndexOf("auto_set")] || !m_fn[IndexOf("init_board")]) {
        Free();
        return -1;
    }
    m_bLoaded = true;
    return 0;
}

template <class F, class... A>
int CMpc08Lib::Call(const char* name, A... a) const
{
    void* fn = m_fn[IndexOf(name)];
    return fn ? reinterpret_cast<F*>(fn)(a...) : 0;
}

int CMpc08Lib::auto_set() { return Call<int()>("auto_set"); }
int CMpc08Lib::init_board() { return Call<int()>("init_board"); }
int CMpc08Lib::get_max_axe() { return Call<int()>("get_max_axe"); }
int CMpc08Lib::set_maxspeed(int ch, double v) { return Call<int(int, double)>("set_maxspeed", ch, v); }
int CMpc08Lib::set_conspeed(int ch, double v) { return Call<int(int, double)>("set_conspeed", ch, v); }
int CMpc08Lib::set_profile(int ch, double vl, double vh, double acc)
{
    return Call<int(int, double, double, double)>("set_profile", ch, vl, vh, acc);
}
int CMpc08Lib::con_hmove(int ch, int dir) { return Call<int(int, int)>("con_hmove", ch, dir); }
int CMpc08Lib::fast_pmove(int ch, long steps) { return Call<int(int, long)>("fast_pmove", ch, steps); }
int CMpc08Lib::fast_pmove2(int ch1, long s1, int ch2, long s2)
{
    return Call<int(int, long, int, long)>("fast_pmove2", ch1, s1, ch2, s2);
}
int CMpc08Lib::reset_pos(int ch) { return Call<int(int)>("reset_pos", ch); }
long CMpc08Lib::get_abs_pos(int ch)
{
    long pos = 0;
    Call<int(int, long*)>("get_abs_pos", ch, &pos);
    return pos;
}
int CMpc08Lib::check_done(int ch) { return Call<int(int)>("check_done", ch); }
int CMpc08Lib::check_home(int ch) { return Call<int(int)>("check_home", ch); }
int CMpc08Lib::checkin_byte(int card) { return Call<int(int)>("checkin_byte", card); }
int CMpc08Lib::outport_bit(int card, int bit, int on) { return Call<int(int, int, int)>("outport_bit", card, bit, on); }

CMpc08Lib* gf_GetMpc08Lib()
{
    static CMpc08Lib lib;
    return &lib;
}
