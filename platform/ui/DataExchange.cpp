#include "platform/ui/DataExchange.h"

#include "platform/ui/CtrlHost.h"
#include "platform/ui/UiScript.h"

#include <QtDebug>

#include <cmath>

namespace {

// Range ends as people wrote them: 0.001f shows as "0.001", not as its widened double.
QString NumberText(double v)
{
    if (std::fabs(v) < 1e15 && v == std::floor(v))
        return QString::number(qint64(v));
    const bool isFloat = double(float(v)) == v;
    for (int digits = 1; digits < 17; ++digits) {
        const QString text = QString::number(v, 'g', digits);
        const double back = text.toDouble();
        if (isFloat ? float(back) == float(v) : back == v)
            return text;
    }
    return QString::number(v, 'g', 17);
}

} // namespace

CDataExchange::CDataExchange(CCtrlHost* host, bool saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(host)
{
}

bool CDataExchange::Skip(int id)
{
    if (m_bFailed)
        return true;
    if (!m_pDlgWnd->GetDlgItem(id)) {
        const QString what = QString("data exchange with control %1, which window %2 does not have")
                                 .arg(id)
                                 .arg(m_pDlgWnd->GetDlgId());
        qWarning().noquote() << what;
        CUiScript::AddProblem(what);
        return true;
    }
    m_idLastControl = id;
    return false;
}

void CDataExchange::Fail(int id, const QString& text)
{
    m_bFailed = true;
    m_idFailed = id;
    m_pDlgWnd->MessageBox(text, QString(), MB_OK | MB_ICONEXCLAMATION);
}

void DDX_Text(CDataExchange* pDX, int id, QString& value)
{
    if (pDX->Skip(id))
        return;
    if (pDX->m_bSaveAndValidate)
        value = pDX->m_pDlgWnd->GetDlgItemText(id);
    else
        pDX->m_pDlgWnd->SetDlgItemText(id, value);
}

void DDX_Text(CDataExchange* pDX, int id, int& value)
{
    if (pDX->Skip(id))
        return;
    if (!pDX->m_bSaveAndValidate) {
        pDX->m_pDlgWnd->SetDlgItemInt(id, value);
        return;
    }
    bool ok = false;
    const int v = pDX->m_pDlgWnd->GetDlgItemInt(id, &ok);
    if (!ok)
        pDX->Fail(id, QStringLiteral("Please enter an integer."));
    else
        value = v;
}

namespace {

// A real number: shown by show, read back by read, refused when the text is no number.
template <class Show, class Read>
void ExchangeReal(CDataExchange* pDX, int id, double& value, Show show, Read read)
{
    if (pDX->Skip(id))
        return;
    if (!pDX->m_bSaveAndValidate) {
        show(value);
        return;
    }
    bool ok = false;
    const double v = read(&ok);
    if (!ok)
        pDX->Fail(id, QStringLiteral("Please enter a number."));
    else
        value = v;
}

} // namespace

void DDX_Text(CDataExchange* pDX, int id, double& value)
{
    CCtrlHost* host = pDX->m_pDlgWnd;
    ExchangeReal(pDX, id, value, [&](double v) { host->SetDlgItemDouble(id, v); },
                 [&](bool* ok) { return host->GetDlgItemDouble(id, ok); });
}

void DDX_Length(CDataExchange* pDX, int id, double& value, int decimals)
{
    CCtrlHost* host = pDX->m_pDlgWnd;
    ExchangeReal(pDX, id, value, [&](double v) { host->SetDlgItemLength(id, v, decimals); },
                 [&](bool* ok) { return host->GetDlgItemLength(id, ok); });
}

void DDX_Check(CDataExchange* pDX, int id, int& value)
{
    if (pDX->Skip(id))
        return;
    if (pDX->m_bSaveAndValidate)
        value = pDX->m_pDlgWnd->GetCheck(id);
    else
        pDX->m_pDlgWnd->SetCheck(id, value);
}

void DDX_Radio(CDataExchange* pDX, int firstId, int& value)
{
    if (pDX->Skip(firstId))
        return;
    if (pDX->m_bSaveAndValidate)
        value = pDX->m_pDlgWnd->GetRadioIndex(firstId);
    else
        pDX->m_pDlgWnd->SetRadioIndex(firstId, value);
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index)
{
    if (pDX->Skip(id))
        return;
    if (pDX->m_bSaveAndValidate)
        index = pDX->m_pDlgWnd->GetCurSel(id);
    else
        pDX->m_pDlgWnd->SetCurSel(id, index);
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int min, int max)
{
    if (!pDX->m_bSaveAndValidate || pDX->Failed())
        return;
    if (value < min || value > max)
        pDX->Fail(pDX->m_idLastControl,
                  QString("Please enter an integer between %1 and %2.").arg(min).arg(max));
}

void DDV_MinMaxDouble(CDataExchange* pDX, double value, double min, double max)
{
    if (!pDX->m_bSaveAndValidate || pDX->Failed())
        return;
    if (!(value >= min && value <= max))
        pDX->Fail(pDX->m_idLastControl,
                  QString("Please enter a number between %1 and %2.").arg(NumberText(min), NumberText(max)));
}
