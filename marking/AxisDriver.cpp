#include "marking/AxisDriver.h"

int CAxisDriver::MoveToSpeed(double, double, int, int)
{
    return 0;
}

int CAxisDriver::ResetPosition()
{
    m_dPos = 0.0;
    m_nPulse = 0;
    return 1;
}
