#include "platform/fennix/EntText.h"

#include "platform/fennix/DlgInputText.h"
#include "platform/fennix/ExcelReader.h"
#include "platform/fennix/LegacyCodePage.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <climits>

namespace {

constexpr qint64 MAX_FILE = 64 << 20;
constexpr int MAX_ARRAY_SERIAL_STEPS = 1000000;

int Base(int mode)
{
    return mode == SN_MODE_DEC ? 10 : 16;
}

} // namespace

QString CEntText::GetSerialFullString(const QString& cur) const
{
    bool ok = false;
    const qlonglong v = cur.toLongLong(&ok, Base(m_nSnMode));
    QString digits = ok ? QString::number(v, Base(m_nSnMode)) : cur;
    if (m_nSnMode == SN_MODE_HEX)
        digits = digits.toUpper();
    if (!(m_nSnFlag & SN_FLAG_NOLEADZERO) && ok && v >= 0)
        digits = digits.rightJustified(m_strSnStart.size(), QLatin1Char('0'));
    return m_strSnPrefix + digits + m_strSnSuffix;
}

bool CEntText::UpdateValue()
{
    if (!m_bVarText)
        return true;
    QString value;
    switch (m_nVarKind) {
    case VARTEXT_KEYBOARD:
        return true;
    case VARTEXT_DATE:
        value = m_dateCode.GetDateText(m_nDateOffsetKind, m_nDateOffset);
        break;
    case VARTEXT_SERIAL:
        value = GetSerialFullString(m_strSnCur);
        break;
    case VARTEXT_LISTFILE:
        if (m_nListKind != LISTFILE_TXT) {
            if (!ReadExcelValue(value)) {
                m_strError = m_strFileName;
                return false;
            }
            break;
        }
        [[fallthrough]];
    case VARTEXT_DYNFILE: {
        QString text;
        if (!gf_ReadTextFile(m_strFileName, text, MAX_FILE)) {
            m_strError = m_strFileName;
            return false;
        }
        if (m_nVarKind == VARTEXT_DYNFILE || (m_nFileFlag & FILE_FLAG_READALL)) {
            value = gf_TextLines(text).join(QLatin1Char('\n'));
            break;
        }
        const QStringList lines = gf_TextLines(text);
        if (m_nLineNo >= lines.size() && (m_nFileFlag & FILE_FLAG_AUTORESET) && !lines.isEmpty())
            m_nLineNo = 0;
        if (m_nLineNo < 0 || m_nLineNo >= lines.size()) {
            // Past the last line nothing stale is marked.
            m_strError = m_strFileName;
            return false;
        }
        value = lines[m_nLineNo];
        break;
    }
    default:
        return true;
    }
    m_strText = value;
    return true;
}

bool CEntText::StepsLines() const
{
    return m_nListKind != LISTFILE_TXT || !(m_nFileFlag & FILE_FLAG_READALL);
}

bool CEntText::ReadExcelValue(QString& value)
{
    CExcelReader xls;
    if (!xls.Open(m_strFileName))
        return false;
    const int rows = xls.GetRowCount();
    if (m_nLineNo >= rows && (m_nFileFlag & FILE_FLAG_AUTORESET) && rows > 0)
        m_nLineNo = 0;
    return xls.GetValue(m_nLineNo, m_strFieldName, value);
}

int CEntText::TakeValue()
{
    if (m_bVarText && m_nVarKind == VARTEXT_KEYBOARD && m_nPromptMode == 1) {
        QString value = m_strText;
        if (!gf_AskOperatorText(value, m_strPrompt))
            return VARTEXT_USERSTOP;
        m_strText = value;
    }
    if (!UpdateValue())
        return 1;
    RebuildAllStrCurve();
    return 0;
}

void CEntText::StepValue()
{
    if (!m_bVarText)
        return;
    if (m_nVarKind == VARTEXT_LISTFILE && StepsLines()) {
        ++m_nLineNo;
        return;
    }
    if (m_nVarKind != VARTEXT_SERIAL)
        return;
    if (++m_nSnMarkCount < std::max(1, m_nSnMarksPer))
        return;
    m_nSnMarkCount = 0;
    m_strSnCur = NextSerial(m_strSnCur);
}

QString CEntText::NextSerial(const QString& cur) const
{
    const int base = Base(m_nSnMode);
    const qlonglong start = m_strSnStart.toLongLong(nullptr, base);
    bool hasLimit = false;
    const qlonglong limit = m_strSnLimit.toLongLong(&hasLimit, base);
    hasLimit = hasLimit && (m_nSnFlag & SN_FLAG_RESETLIMIT);
    qlonglong v = cur.toLongLong(nullptr, base);
    // A bounded search: a filter that matches every value leaves the plain next value.
    for (int tries = 0; tries < 10000; ++tries) {
        v += m_nSnIncrement;
        if (hasLimit && (m_nSnIncrement >= 0 ? v > limit : v < limit))
            v = start;
        if (!(m_nSnFlag & SN_FLAG_FILTER))
            break;
        const QString full = GetSerialFullString(QString::number(v, base));
        bool filtered = false;
        for (const QString& f : m_strSnFilter)
            if (!f.isEmpty() && full.contains(f))
                filtered = true;
        if (!filtered)
            break;
    }
    return QString::number(v, base);
}

int CEntText::StepArraySerial(int nSteps, int nTotal)
{
    if (!m_bVarText || m_nVarKind != VARTEXT_SERIAL)
        return 0;
    // Copy k of an array starts k values on; every copy then steps over the whole array.
    for (int k = 0; k < nSteps && k < MAX_ARRAY_SERIAL_STEPS; ++k)
        m_strSnCur = NextSerial(m_strSnCur);
    const qlonglong inc = qlonglong(m_nSnIncrement) * std::max(nTotal, 1);
    m_nSnIncrement = int(std::clamp<qlonglong>(inc, INT_MIN, INT_MAX));
    m_nSnMarkCount = 0;
    if (UpdateValue())
        RebuildAllStrCurve();
    return 1;
}

void CEntText::StepValueBack()
{
    if (!m_bVarText)
        return;
    if (m_nVarKind == VARTEXT_LISTFILE && StepsLines()) {
        m_nLineNo = std::max(0, m_nLineNo - 1);
        return;
    }
    if (m_nVarKind != VARTEXT_SERIAL)
        return;
    if (m_nSnMarkCount > 0) {
        --m_nSnMarkCount;
        return;
    }
    const int base = Base(m_nSnMode);
    qlonglong v = m_strSnCur.toLongLong(nullptr, base) - m_nSnIncrement;
    bool hasLimit = false;
    const qlonglong limit = m_strSnLimit.toLongLong(&hasLimit, base);
    const qlonglong start = m_strSnStart.toLongLong(nullptr, base);
    // Back over the start goes to the limit the series wrapped from.
    if (hasLimit && (m_nSnFlag & SN_FLAG_RESETLIMIT) && (m_nSnIncrement >= 0 ? v < start : v > start))
        v = limit;
    m_strSnCur = QString::number(v, base);
    m_nSnMarkCount = std::max(1, m_nSnMarksPer) - 1;
}

int CEntText::ExportValue()
{
    if (!m_bVarText || !m_bExport || m_strExportFile.isEmpty())
        return 1;
    return gf_ExportTextValue(m_strExportFile, m_strText, m_bCheckMarked != 0, m_bExportTime != 0);
}

bool gf_AskOperatorText(QString& value, const QString& prompt)
{
    QString typed = value;
    if (gf_DlgInputOne(typed, prompt.isEmpty() ? QStringLiteral("Input") : prompt, prompt, QString()) != IDOK)
        return false;
    value = typed;
    return true;
}

int gf_ExportTextValue(const QString& path, const QString& text, bool checkMarked, bool withTime)
{
    QString value = text;
    value.remove(QLatin1Char('\r'));
    QString key = value;
    key.remove(QLatin1Char('\n'));
    QString old;
    if (QFile::exists(path) && !gf_ReadTextFile(path, old, MAX_FILE))
        return 1;
    // Plain: a line per value. With the marked check: a block per value between "&[" and "&]"
    // lines, its lines joined being the value; the rollback of unmarked parts reads the same.
    QString add;
    if (checkMarked) {
        bool open = false;
        QString entry;
        for (const QString& l : gf_TextLines(old)) {
            if (l.startsWith(QLatin1String("&["))) {
                open = true;
                entry.clear();
            } else if (l.startsWith(QLatin1String("&]"))) {
                if (open && entry == key)
                    return 0;
                open = false;
            } else if (open) {
                entry += l;
            }
        }
        add = QStringLiteral("&[\n") + value + QStringLiteral("\n&]\n");
    } else {
        add = key + QLatin1Char('\n');
    }
    if (withTime)
        add += gf_DateNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\n');
    if (!old.isEmpty() && !old.endsWith(QLatin1Char('\n')))
        old += QLatin1Char('\n');
    QSaveFile f(path);
    const QByteArray data = (old + add).toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        return 1;
    f.commit();
    return 1;
}

// ---------------------------------------------------------------- the run's view

bool CTextVar::IsVariableText() const { return m_pText->m_bVarText != 0; }

bool CTextVar::HasHostElement() const
{
    return m_pText->m_bVarText && m_pText->m_nVarKind == VARTEXT_KEYBOARD && m_pText->m_nPromptMode == 1;
}

bool CTextVar::WillChange() const
{
    if (!m_pText->m_bVarText)
        return false;
    return m_pText->m_nVarKind != VARTEXT_KEYBOARD || m_pText->m_nPromptMode == 1;
}

int CTextVar::NextValue() { return m_pText->TakeValue(); }
QString CTextVar::GetLastError() const { return m_pText->GetLastError(); }
int CTextVar::ExportTextToFile() { return m_pText->ExportValue(); }
QString CTextVar::GetCurString() const { return m_pText->m_strText; }
bool CTextVar::ExportsText() const { return m_pText->m_bExport != 0; }
bool CTextVar::ExportsTime() const { return m_pText->m_bExportTime != 0; }
bool CTextVar::ChecksMarked() const { return m_pText->m_bCheckMarked != 0; }
QString CTextVar::GetExportFile() const { return m_pText->m_strExportFile; }

void CTextVar::RebuildAllStrCurve(int, int)
{
    m_pText->UpdateValue();
    m_pText->RebuildAllStrCurve();
}

void CTextVar::SplitToChars(std::vector<std::unique_ptr<CEntity>>& out) const
{
    if (CEntity* g = m_pText->GetFirstCopyGroup())
        for (const CEntity* c = g->GetChildHead(); c; c = c->GetNext())
            out.emplace_back(c->GetTreeCopy());
}

int CTextVar::StepValue()
{
    m_pText->StepValue();
    return 0;
}

int CTextVar::StepValueBack()
{
    m_pText->StepValueBack();
    return 0;
}
