#include "settings/SysPage.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/records/TextHelpers.h"

#include <algorithm>
#include <climits>

QString SysUnitText(int unitFlag)
{
    return unitFlag ? gf_Str(QStringLiteral("INCH"), QStringLiteral("inch"))
                    : gf_Str(QStringLiteral("MM"), QStringLiteral("mm"));
}

void CSysPage::ShowNumber(int id, double value, int decimals)
{
    SetDlgItemDouble(id, value, decimals);
}

double CSysPage::ReadNumber(int id) const
{
    double value = 0.0;
    if (ShownValue(id, value))
        return value;
    return GetDlgItemNumber(id);
}

int SysAtoi(const QString& text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    long long v = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        v = v * 10 + (text[i].unicode() - u'0');
        if (v > 2147483648LL)
            v = 2147483648LL;
    }
    if (negative)
        v = -v;
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}
