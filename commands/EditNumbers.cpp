#include "commands/EditNumbers.h"

#include "platform/fennix/command/CmdDefs.h"
#include "platform/gometa/UnitScale.h"

#include "platform/fennix/config/Language.h"
#include "platform/ui/CtrlHost.h"
#include "platform/ui/DataExchange.h"

#include <cmath>

double gf_NumberAtLeast(const CCtrlHost* host, int id, double min)
{
    const double v = host->GetDlgItemNumber(id);
    return std::isfinite(v) && v >= min ? v : min;
}

namespace {

void Refuse(CDataExchange* pDX, int id, const QString& caption)
{
    QString name = caption;
    name.remove(QLatin1Char('&'));
    pDX->Fail(id, gf_Str(QStringLiteral("NOTANUMBER"), QStringLiteral("%1: please enter a number.")).arg(name));
}

} // namespace

void DDX_StrictText(CDataExchange* pDX, int id, const QString& caption, double& value)
{
    if (pDX->Skip(id))
        return;
    if (!pDX->m_bSaveAndValidate) {
        pDX->m_pDlgWnd->SetDlgItemDouble(id, value);
        return;
    }
    bool ok = false;
    const double v = pDX->m_pDlgWnd->GetDlgItemDouble(id, &ok);
    if (!ok)
        Refuse(pDX, id, caption);
    else
        value = v;
}

void DDX_StrictText(CDataExchange* pDX, int id, const QString& caption, int& value)
{
    if (pDX->Skip(id))
        return;
    if (!pDX->m_bSaveAndValidate) {
        pDX->m_pDlgWnd->SetDlgItemInt(id, value);
        return;
    }
    bool ok = false;
    const int v = pDX->m_pDlgWnd->GetDlgItemText(id).trimmed().toInt(&ok);
    if (!ok)
        Refuse(pDX, id, caption);
    else
        value = v;
}

double gf_UnitNoticeFactor(int nMsg, std::uintptr_t oldUnit, std::uintptr_t newUnit)
{
    if (nMsg != CMD_UNIT_CHANGED || (oldUnit != 0) == (newUnit != 0))
        return 0.0;
    return gb_UnitFactor(newUnit != 0 ? 1 : 0);
}

void gf_ScaleShownLength(CCtrlHost* host, int id, double& value, double f)
{
    value = gb_ScaleLength(value, f);
    bool ok = false;
    const double shown = host->GetDlgItemDouble(id, &ok);
    if (ok)
        host->SetDlgItemDouble(id, gb_ScaleLength(shown, f));
}
