#include "platform/fennix/SerialReset.h"

bool gf_IsSerialResetDue(const CSerialResetTime (&resets)[SERIAL_RESET_TIMES], const QDateTime& lastStep,
                         const QDateTime& now)
{
    if (!lastStep.isValid() || !now.isValid() || now <= lastStep)
        return false;
    for (const CSerialResetTime& r : resets) {
        if (!r.m_bEnable)
            continue;
        const QTime at = QDateTime::fromSecsSinceEpoch(r.m_tTime).time();
        // The latest moment at that time of day not after now.
        QDateTime moment(now.date(), at);
        if (moment > now)
            moment = QDateTime(now.date().addDays(-1), at);
        if (moment > lastStep)
            return true;
    }
    return false;
}
