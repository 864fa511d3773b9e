#include "platform/zelmio/ZelMio.h"

#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"

#include <functional>
#include <vector>

namespace {

MioResult Result(unsigned short code)
{
    MioResult r;
    r.wCode = code;
    return r;
}

// The card's board, or the code that refuses the call. A fault injected for the call's name
// counts as the board's answer, so callers can be tested against a failing board.
unsigned short Open(unsigned char card, const char* op, CSimBoard*& board)
{
    board = gf_GetSimBoard(card);
    if (!board)
        return MIO_ERR_NOBOARD;
    if (!board->IsAttached())
        return MIO_ERR_LOST;
    return static_cast<unsigned short>(board->CheckFault(op));
}

MioResult SetLaser(unsigned char card, const char* op, const std::function<void(SimLaserState&)>& f)
{
    CSimBoard* board = nullptr;
    if (const unsigned short code = Open(card, op, board))
        return Result(code);
    board->UpdateLaserState(f);
    return Result(MIO_OK);
}

} // namespace

MioResult MIO_WriteCorTable(unsigned char card, int flag, std::span<const unsigned short> table)
{
    CSimBoard* board = nullptr;
    if (const unsigned short code = Open(card, "MIO_WriteCorTable", board))
        return Result(code);
    if (table.size() != size_t(MIO_COR_WORDS))
        return Result(MIO_ERR_PARAM);
    // A real board applies the table to command bits; the simulated one receives field
    // positions, so it needs the scale the host turns millimetres into bits with.
    double scaleX = 100.0 / 65536.0;
    double scaleY = 100.0 / 65536.0;
    const CZelDev* dev = gf_GetZelDev();
    if (dev && dev->GetSimBoard() == board) {
        scaleX = dev->m_dScaleX;
        scaleY = dev->m_dScaleY;
    }
    if (!board->SetCorTable(std::vector<unsigned short>(table.begin(), table.end()), flag, scaleX,
                            scaleY))
        return Result(MIO_ERR_PARAM);
    return Result(MIO_OK);
}

MioResult MIO_EnableLaser(unsigned char card)
{
    return SetLaser(card, "MIO_EnableLaser", [](SimLaserState& s) { s.bLaserEnabled = 1; });
}

MioResult MIO_SetControlMode(unsigned char card, int mode)
{
    return SetLaser(card, "MIO_SetControlMode", [mode](SimLaserState& s) { s.nControlMode = mode; });
}

MioResult MIO_SetLaserMode(unsigned char card, int laserType)
{
    return SetLaser(card, "MIO_SetLaserMode", [laserType](SimLaserState& s) { s.nLaserMode = laserType; });
}

MioResult MIO_SetDelayMode(unsigned char card, int mode)
{
    return SetLaser(card, "MIO_SetDelayMode", [mode](SimLaserState& s) { s.nDelayMode = mode; });
}

MioResult MIO_SetTiming(unsigned char card, unsigned short tick)
{
    return SetLaser(card, "MIO_SetTiming", [tick](SimLaserState& s) { s.nTick = tick; });
}

MioResult MIO_SetStandby(unsigned char card, unsigned short halfPeriod, unsigned short pulseWidth,
                         int enable)
{
    return SetLaser(card, "MIO_SetStandby", [=](SimLaserState& s) {
        s.nStandbyHalfPeriod = halfPeriod;
        s.nStandbyPulseWidth = pulseWidth;
        s.bStandby = enable;
    });
}

MioResult MIO_SetFirstPulseKiller(unsigned char card, unsigned short value)
{
    return SetLaser(card, "MIO_SetFirstPulseKiller", [value](SimLaserState& s) { s.nFirstPulseKiller = value; });
}

MioResult MIO_SetPwmHalfPeriod(unsigned char card, unsigned short half)
{
    return SetLaser(card, "MIO_SetPwmHalfPeriod", [half](SimLaserState& s) { s.nPwmHalfPeriod = half; });
}

MioResult MIO_SetPwmPulseWidth(unsigned char card, unsigned short width)
{
    return SetLaser(card, "MIO_SetPwmPulseWidth", [width](SimLaserState& s) { s.nPwmPulseWidth = width; });
}

MioResult MIO_Cmd(unsigned char card, unsigned short cmd, unsigned short p1, unsigned short p2,
                  unsigned short, unsigned short, unsigned short)
{
    CSimBoard* board = nullptr;
    if (const unsigned short code = Open(card, "MIO_Cmd", board))
        return Result(code);
    if (cmd != MIO_CMD_ANALOG)
        return Result(MIO_ERR_CMD);
    board->UpdateLaserState([=](SimLaserState& s) {
        s.nAnalog1 = p1;
        s.nAnalog2 = p2;
    });
    return Result(MIO_OK);
}

MioResult MIO_SetAxisOriginParam(unsigned char card, unsigned short speed, unsigned short flags)
{
    return SetLaser(card, "MIO_SetAxisOriginParam", [=](SimLaserState& s) {
        s.nAxisOriginSpeed = speed;
        s.nAxisOriginFlags = flags;
    });
}
