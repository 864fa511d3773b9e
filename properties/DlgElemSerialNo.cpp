#include "properties/DlgElemSerialNo.h"

#include "platform/fennix/text/DateCode.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "properties/DlgNumberSystem.h"

#include <QDir>
#include <QGridLayout>
#include <QTimeEdit>

#include <algorithm>

namespace {

constexpr int MODE_OF_ENTRY[] = {SNMODE_DEC, SNMODE_HEX, SNMODE_HEXLOWER, SNMODE_USER};
constexpr int ENTRY_USER = 3;

QTimeEdit* NewPicker(QWidget* parent)
{
    auto* t = new QTimeEdit(parent);
    t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return t;
}

} // namespace

CDlgElemSerialNo::CDlgElemSerialNo(QWidget* parent) : CDlgElemBase(IDD, parent)
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    auto pair = [&](int label, const QString& text, int edit) {
        grid->addWidget(AddStatic(label, text), row, 0);
        grid->addWidget(AddEdit(edit), row++, 1, 1, 2);
    };
    pair(IDC_LSTART, QString(), IDC_START);
    pair(IDC_LCUR, QString(), IDC_CUR);
    pair(IDC_LLIMIT, QString(), IDC_LIMIT);
    pair(IDC_LINC, QString(), IDC_INC);
    pair(IDC_LMARKPER, QString(), IDC_MARKPER);
    pair(IDC_LCURNUM, QString(), IDC_CURNUM);
    grid->addWidget(AddStatic(IDC_LMODE, QString()), row, 0);
    grid->addWidget(AddCombo(IDC_MODE, true), row, 1);
    grid->addWidget(AddButton(IDC_SET, QString()), row++, 2);
    grid->addWidget(AddCheck(IDC_FILTER, QString()), row++, 0, 1, 3);
    grid->addWidget(AddMultiEdit(IDC_FILTERTEXT), row++, 0, 1, 3);
    QGroupBox* group = AddGroup(IDC_RESETGROUP, QString());
    auto* resets = new QGridLayout(group);
    for (int i = 0; i < 3; ++i) {
        resets->addWidget(AddCheck(IDC_RESETCHECK[i], QString()), i, 0);
        resets->addWidget(Bind(IDC_RESETTIME[i], NewPicker(group)), i, 1);
    }
    grid->addWidget(group, row++, 0, 1, 3);
    HandleControl(IDC_MODE, CBN_SELCHANGE, [this] { ShowSetButton(); });
    HandleClick(IDC_FILTER, [this] {
        UpdateData(true);
        EnableDlgItem(IDC_FILTERTEXT, m_bFilter != 0);
    });
    HandleClick(IDC_SET, [this] { OnSetDigits(); });
}

bool CDlgElemSerialNo::OnInitDialog()
{
    SetDlgItemText(IDC_LSTART, gf_Str("STARTSN", "Start"));
    SetDlgItemText(IDC_LCUR, gf_Str("CURSN", "Current"));
    SetDlgItemText(IDC_LLIMIT, gf_Str("LIMILTSN", "Limit"));
    SetDlgItemText(IDC_LINC, gf_Str("INCSN", "Increment"));
    SetDlgItemText(IDC_LMARKPER, gf_Str("MARKPER", "Marks per"));
    SetDlgItemText(IDC_LCURNUM, gf_Str("CURNUM", "Current Num"));
    SetDlgItemText(IDC_LMODE, gf_Str("MODE", "Mode"));
    SetDlgItemText(IDC_SET, gf_Str("SET", "Set"));
    SetDlgItemText(IDC_FILTER, gf_Str("SNDLG_FILTER", "Filter belows:"));
    SetDlgItemText(IDC_RESETGROUP, gf_Str("RESET", "Reset"));

    const CTolvexCfg* cfg = gf_GetCfg();
    const bool chinese = cfg && cfg->m_nLangPrimary == 4 && cfg->m_nLangSub == 2;
    ResetContent(IDC_MODE);
    const QStringList modes = chinese ? QStringList{QStringLiteral("Dec十进制"), QStringLiteral("HEX十六进制"),
                                                    QStringLiteral("hex十六进制"), QStringLiteral("自定义")}
                                      : QStringList{QStringLiteral("Dec"), QStringLiteral("HEX"), QStringLiteral("hex"),
                                                    QStringLiteral("User define")};
    for (const QString& m : modes)
        AddString(IDC_MODE, m);
    const int* found = std::find(std::begin(MODE_OF_ENTRY), std::end(MODE_OF_ENTRY), m_elem.m_nMode);
    SetCurSel(IDC_MODE, found == std::end(MODE_OF_ENTRY) ? -1 : int(found - std::begin(MODE_OF_ENTRY)));
    ShowDlgItem(IDC_SET, m_elem.m_nMode == SNMODE_USER);

    m_strStart = m_elem.m_strStart;
    m_strCur = m_elem.m_strCur;
    m_strLimit = m_elem.m_strLimit;
    m_nIncrement = m_elem.m_nIncrement;
    m_nMarksPer = m_elem.m_nMarksPerNumber;
    m_nCurCount = m_elem.m_nCurMarkCount;
    m_bFilter = m_elem.m_bFilter ? 1 : 0;
    m_strFilterText.clear();
    for (const QString& f : m_elem.m_strFilter)
        if (!f.isEmpty())
            m_strFilterText += f + QStringLiteral("\r\n");
    for (int i = 0; i < 3; ++i) {
        m_bReset[i] = m_elem.m_resets[i].m_bOn ? 1 : 0;
        const qint64 t = m_elem.m_resets[i].m_tTime;
        GetDlgItem<QTimeEdit>(IDC_RESETTIME[i])->setTime(t > 0 ? QDateTime::fromSecsSinceEpoch(t).time() : QTime(0, 0));
    }
    CDlgElemBase::OnInitDialog();
    EnableDlgItem(IDC_FILTERTEXT, m_bFilter != 0);

    CQIniFile ini(QDir(gf_GetWorkPath()).filePath(QStringLiteral("custom.ini")));
    ini.ReadFile();
    const QString reset = ini.GetValue(QStringLiteral("TEXTPARAM"), QStringLiteral("ENABLERESTSN"));
    if (!reset.isEmpty())
        m_bResetOnSave = reset.trimmed().toInt();
    return true;
}

void CDlgElemSerialNo::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_START, m_strStart);
    DDX_Text(pDX, IDC_CUR, m_strCur);
    DDX_Text(pDX, IDC_LIMIT, m_strLimit);
    DDX_Text(pDX, IDC_INC, m_nIncrement);
    DDX_Text(pDX, IDC_MARKPER, m_nMarksPer);
    DDV_MinMaxInt(pDX, m_nMarksPer, 1, SN_MAX_MARKSPER);
    DDX_Text(pDX, IDC_CURNUM, m_nCurCount);
    DDX_Check(pDX, IDC_FILTER, m_bFilter);
    DDX_Text(pDX, IDC_FILTERTEXT, m_strFilterText);
    for (int i = 0; i < 3; ++i)
        DDX_Check(pDX, IDC_RESETCHECK[i], m_bReset[i]);
}

void CDlgElemSerialNo::ShowSetButton()
{
    ShowDlgItem(IDC_SET, GetCurSel(IDC_MODE) == ENTRY_USER);
}

bool CDlgElemSerialNo::SaveToElement()
{
    if (!UpdateData(true))
        return false;
    m_elem.m_strStart = m_strStart;
    m_elem.m_strCur = m_strCur;
    m_elem.m_strLimit = m_strLimit;
    m_elem.m_nIncrement = m_nIncrement;
    m_elem.m_nMarksPerNumber = m_nMarksPer;
    m_elem.m_nCurMarkCount = m_nCurCount;
    const int entry = GetCurSel(IDC_MODE);
    if (entry >= 0 && entry < ENTRY_USER) {
        m_elem.m_nMode = MODE_OF_ENTRY[entry];
        m_elem.Destroy();
    } else if (entry == ENTRY_USER) {
        m_elem.m_nMode = SNMODE_USER;
    }
    // Checked in the new mode, so a number refused in one system may pass in another.
    if (!gf_CheckSerialNumbers(this, m_elem, m_elem.m_strStart, m_elem.m_strCur))
        return false;
    const QDateTime now = gf_DateNow();
    m_elem.m_tSaveTime = now.toSecsSinceEpoch();
    for (int i = 0; i < 3; ++i) {
        CTextElementSerialNo::ResetEntry& e = m_elem.m_resets[i];
        e.m_bOn = m_bReset[i];
        const QTime t = GetDlgItem<QTimeEdit>(IDC_RESETTIME[i])->time();
        QDateTime at(now.date(), QTime(t.hour(), t.minute(), t.second()));
        if (at <= now)
            at = at.addDays(1);
        e.m_tTime = at.toSecsSinceEpoch();
        e.m_nReserved = 0;
    }
    m_elem.m_bFilter = m_bFilter;
    for (QString& f : m_elem.m_strFilter)
        f.clear();
    // CR LF, CR or LF (the edit's own line break) end a line; empty lines are dropped.
    QString text = m_strFilterText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    int stored = 0;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (stored >= 5)
            break;
        m_elem.m_strFilter[stored++] = line;
    }
    if (m_bResetOnSave)
        m_elem.m_nCurMarkCount = 0;
    return true;
}

void CDlgElemSerialNo::OnSetDigits()
{
    CDlgNumberSystem dlg(this);
    const int n = int(m_elem.m_strUserDigits.size());
    if (n > 1 && n <= CDlgNumberSystem::MAX_DIGITS) {
        dlg.m_nMaxNumber = n;
        for (int i = 0; i < n; ++i)
            dlg.m_strDigits[i] = m_elem.m_strUserDigits[i];
    }
    if (dlg.DoModal() != IDOK)
        return;
    QStringList digits;
    for (int i = 0; i < dlg.m_nMaxNumber; ++i)
        digits << dlg.m_strDigits[i];
    m_elem.m_strUserDigits = digits;
}

bool gf_CheckSerialNumbers(QWidget* owner, const CTextElementSerialNo& sn, const QString& start, const QString& cur)
{
    // Shown as they stand, whatever the language.
    if (!sn.IsStrValid(start)) {
        MessageBox(owner, QStringLiteral("Start sn is unvalid!"));
        return false;
    }
    if (!sn.IsStrValid(cur)) {
        MessageBox(owner, QStringLiteral("Current sn is unvalid!"));
        return false;
    }
    return true;
}
