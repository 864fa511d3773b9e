#pragma once

// The motion card's library, bound function by function. Load tries the card's own library
// ("MPC08"); where there is none it binds the simulated card (platform/mpcsim), unless its settings
// switch it off. One process-wide object (gf_GetMpc08Lib); the driver calls only the fifteen
// functions with typed wrappers below, and an unbound function is never called: its wrapper
// returns 0 (get_abs_pos: 0 pulses). Channels are 1-based; speeds and distances are pulses.

#include <QLibrary>

#include <memory>

class CMpc08Lib
{
public:
    // The 99 exports, in binding order.
    static constexpr int EXPORT_COUNT = 99;
    static const char* const EXPORT_NAMES[EXPORT_COUNT];

    CMpc08Lib();
    ~CMpc08Lib();

    // 0 when bound (the card's library or the simulated card), -1 when neither is there or
    // auto_set or init_board is missing.
    int Load();
    void Free();
    bool IsLoaded() const { return m_bLoaded; }
    bool IsSimulated() const { return m_bLoaded && !m_lib.isLoaded(); }
    // The bound function of export i, null when unbound.
    void* GetFunction(int i) const { return i >= 0 && i < EXPORT_COUNT ? m_fn[i] : nullptr; }

    int auto_set();
    int init_board();
    int get_max_axe();
    int set_maxspeed(int ch, double v);
    int set_conspeed(int ch, double v);
    int set_profile(int ch, double vl, double vh, double acc);
    int con_hmove(int ch, int dir);
    int fast_pmove(int ch, long steps);
    int fast_pmove2(int ch1, long s1, int ch2, long s2);
    int reset_pos(int ch);
    long get_abs_pos(int ch);
    int check_done(int ch);
    int check_home(int ch);
    int checkin_byte(int card);
    int outport_bit(int card, int bit, int on);

    // The library file name tried first (tests point it elsewhere).
    void SetLibraryName(const QString& name) { m_strName = name; }

private:
    template <class F, class... A>
    int Call(const char* name, A... a) const;

    QLibrary m_lib;
    QString m_strName = QStringLiteral("MPC08");
    void* m_fn[EXPORT_COUNT] = {};
    bool m_bLoaded = false;
};

CMpc08Lib* gf_GetMpc08Lib();
