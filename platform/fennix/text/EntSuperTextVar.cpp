// The marking side of a text with elements: taking each part's values, exporting, stepping.

#include "platform/fennix/text/BarCode.h"
#include "platform/fennix/text/DateCode.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/text/VarText.h"
#include "platform/fennix/text/SuperTextSplit.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

namespace {

// Slices of the wait for an answer that comes after SendAskCmd returned.
constexpr int WAIT_SLICE_MS = 20;

struct KindName
{
    int type;
    const char* key;
    const char* text;
};
// The element dialog's captions, so a message names the element as the operator chose it.
const KindName KIND_NAMES[] = {
    {TEXTELEM_FIXED, "FIXEDTEXT", "Fixed text"},  {TEXTELEM_SERIAL, "SERIAL", "Serial number"},
    {TEXTELEM_DATE, "DATE", "Date"},              {TEXTELEM_TIME, "TIME", "Time"},
    {TEXTELEM_TCP, "TCPIPCOM", "TCP/IP communication"}, {TEXTELEM_COMPORT, "SERIALCOM", "Serial communication"},
    {TEXTELEM_FILE, "FILE", "File"},              {TEXTELEM_KEYBOARD, "KEYBOARD", "Keyboard"},
    {TEXTELEM_SQL, "SQLDB", "SQL database"},
};

QString ElementName(int type)
{
    for (const KindName& k : KIND_NAMES)
        if (k.type == type)
            return gf_Str(QString::fromLatin1(k.key), QString::fromLatin1(k.text));
    return QString::number(type);
}

// Whether a file element has a value for the part; else why its file cannot be read (in
// unreadable, empty when there is no reason beyond the file itself) or which line (record) is
// missing or empty (in missing). The line is the one GetStr gives.
bool FileValueThere(const CTextElementFile& f, QString& unreadable, QString& missing)
{
    QStringList lines;
    if (!f.ReadLines(lines, &unreadable))
        return false;
    const bool excel = f.m_nFileKind == TEXTFILE_EXCEL;
    if (f.m_bReadAllLines && !excel) {
        if (lines.join(QString()).isEmpty())
            missing = QStringLiteral("no text");
        return missing.isEmpty();
    }
    int line = f.m_nCurLine;
    if (line >= lines.size() && f.m_bAutoReset && !lines.isEmpty())
        line %= int(lines.size());
    const QString number = QString::number(qint64(line) + 1);
    if (line < 0 || line >= lines.size())
        missing = excel ? QStringLiteral("no record %1").arg(number) : QStringLiteral("no line %1").arg(number);
    else if (lines[line].isEmpty())
        missing = excel ? QStringLiteral("%1 of record %2 is empty").arg(f.m_strFieldName, number)
                        : QStringLiteral("line %1 is empty").arg(number);
    return missing.isEmpty();
}

} // namespace

int CSuperTextVar::TakeElementValue(CTextElement& e)
{
    const auto fail = [&](const QString& why) {
        // A wait ended by Stop is the operator's stop, not a fault of the source.
        if (gf_IsHostWaitCancelled())
            return int(VARTEXT_USERSTOP);
        m_strError = ElementName(e.GetType()) + QLatin1Char(' ') + why;
        return 1;
    };
    if (e.GetType() == TEXTELEM_SERIAL) {
        auto* sn = dynamic_cast<CTextElementSerialNo*>(&e);
        if (sn && sn->PrepareValue(gf_DateNow().toSecsSinceEpoch(), m_strMessage))
            return 1;
        return 0;
    }
    if (e.GetType() == TEXTELEM_FILE) {
        const auto* f = dynamic_cast<const CTextElementFile*>(&e);
        QString why, missing;
        // Past the last line nothing stale is marked, as with a plain text's file, and an empty
        // line is no value.
        if (!f || FileValueThere(*f, why, missing))
            return 0;
        if (!missing.isEmpty())
            return fail(f->m_strPath + QStringLiteral(": ") + missing);
        if (why.isEmpty())
            return fail(f->m_strPath);
        m_strMessage = ElementName(e.GetType()) + QStringLiteral(": ") + why;
        return 1;
    }
    if (!e.IsMustConnectHost())
        return 0;
    if (e.GetType() == TEXTELEM_KEYBOARD) {
        if (e.SendAskCmd())
            return 0;
        const auto* k = dynamic_cast<const CTextElementKeyboard*>(&e);
        if (!k || k->m_bCancelled)
            return VARTEXT_USERSTOP;
        return fail(k->GetError());
    }
    if (!e.Connect() || !e.SendAskCmd())
        return fail(e.GetError());
    QDeadlineTimer deadline(std::max(0, e.GetTimeoutMs()));
    while (!e.IsAnswered()) {
        if (gf_IsHostWaitCancelled())
            return VARTEXT_USERSTOP;
        if (deadline.hasExpired())
            return fail(e.GetError());
        QCoreApplication::processEvents();
        QThread::msleep(WAIT_SLICE_MS);
    }
    return 0;
}

int CEntSuperText::StepArraySerial(int nSteps, int nTotal)
{
    if (!m_bVarElements)
        return 0;
    int stepped = 0;
    for (const auto& e : m_elements)
        if (auto* sn = e && e->GetType() == TEXTELEM_SERIAL ? dynamic_cast<CTextElementSerialNo*>(e.get()) : nullptr)
            stepped = sn->StepArrayCopy(nSteps, nTotal);
    if (stepped)
        m_var.RebuildAllStrCurve(0, 0);
    return stepped;
}

bool CSuperTextVar::IsVariableText() const
{
    return m_pText->m_bVarElements != 0;
}

bool CSuperTextVar::WillChange() const
{
    if (!m_pText->m_bVarElements)
        return false;
    for (const auto& e : m_pText->m_elements)
        if (e && e->GetType() != TEXTELEM_FIXED)
            return true;
    return false;
}

bool CSuperTextVar::TakesOwnValues() const
{
    if (!m_pText->m_bVarElements)
        return false;
    for (const auto& e : m_pText->m_elements)
        if (e && e->GetType() != TEXTELEM_FIXED && e->GetType() != TEXTELEM_DATE && e->GetType() != TEXTELEM_TIME)
            return true;
    return false;
}

int CSuperTextVar::NextValue()
{
    m_strError.clear();
    m_strMessage.clear();
    if (m_pText->m_bVarElements)
        for (const auto& e : m_pText->m_elements)
            if (e)
                if (const int r = TakeElementValue(*e))
                    return r;
    RebuildAllStrCurve(0, 0);
    return 0;
}

QString CSuperTextVar::GetCurString() const
{
    return m_pText->GetLayoutText();
}

int CSuperTextVar::GetArrayColumns() const
{
    return (m_pText->m_nTextArray & TEXTARRAY_ON) ? std::max(1, m_pText->m_nArrayCntX) : 1;
}

int CSuperTextVar::GetArrayRows() const
{
    return (m_pText->m_nTextArray & TEXTARRAY_ON) ? std::max(1, m_pText->m_nArrayCntY) : 1;
}

std::vector<CTextElement*> CSuperTextVar::GetElements() const
{
    std::vector<CTextElement*> out;
    for (const auto& e : m_pText->m_elements)
        if (e)
            out.push_back(e.get());
    return out;
}

bool CSuperTextVar::ExportsText() const { return (m_pText->m_nExportFlag & TEXTEXPORT_TEXT) != 0; }
bool CSuperTextVar::ExportsTime() const { return (m_pText->m_nExportFlag & TEXTEXPORT_TIME) != 0; }
bool CSuperTextVar::ChecksMarked() const { return (m_pText->m_nExportFlag & TEXTEXPORT_CHECKMARKED) != 0; }
QString CSuperTextVar::GetExportFile() const { return m_pText->m_strExportPath; }

void CSuperTextVar::RebuildAllStrCurve(int mode, int flag)
{
    m_pText->RebuildAllStrCurve(mode, flag);
    m_pText->UpdateBox(UPDATEBOX_SELF);
}

void CSuperTextVar::SplitToChars(std::vector<std::unique_ptr<CEntity>>& out) const
{
    gf_SplitSuperTextToChar(m_pText, out);
}

int CSuperTextVar::StepValue()
{
    if (!m_pText->m_bVarElements)
        return 0;
    for (const auto& e : m_pText->m_elements)
        if (e)
            e->StepNext();
    RebuildAllStrCurve(0, 0);
    return 0;
}

int CSuperTextVar::StepValueBack()
{
    if (!m_pText->m_bVarElements)
        return 0;
    for (const auto& e : m_pText->m_elements)
        if (e)
            e->StepBack();
    RebuildAllStrCurve(0, 0);
    return 0;
}

bool CSuperTextVar::IsBarCodeText() const
{
    const CFontMgr* fm = gf_GetFontMgr();
    return fm && fm->IsBarCodeFont(m_pText->m_font.m_nFontID);
}

bool CSuperTextVar::IsBarCodePointMode() const
{
    if (!IsBarCodeText())
        return false;
    CBarCodeFont rec;
    BarCodeFromText(m_pText->m_strBarCodeFont, rec);
    return rec.Flag(BCF_POINTMODE);
}
