#include "core/SizingControlBarCF.h"

#include <QFontDatabase>

CSizingControlBarCF::CSizingControlBarCF()
    : m_strCaptionFont(QFontDatabase::families().contains(QStringLiteral("Tahoma"))
                           ? QStringLiteral("Tahoma")
                           : QStringLiteral("Arial"))
{
}
