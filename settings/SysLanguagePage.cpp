#include "settings/SysLanguagePage.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <QDir>
#include <QVBoxLayout>

namespace {
const QString DEFENGLISH = QStringLiteral("DEFENGLISH");

QString ReadTolvexKey(const QString& path, const char* key)
{
    CQIniFile ini(path);
    QString value;
    if (ini.ReadFile() && ini.HasKey(QStringLiteral("TOLVEX"), QLatin1String(key)))
        value = ini.GetValue(QStringLiteral("TOLVEX"), QLatin1String(key));
    else
        value = QStringLiteral("NULL");
    return gf_ExpandLineFeeds(value.left(999));
}
} // namespace

CSysLanguagePage::CSysLanguagePage() : CSysPage(IDD)
{
    auto* v = new QVBoxLayout(this);
    v->addWidget(AddCombo(IDC_LANG));
    v->addWidget(AddStatic(IDC_NOTE, QString()));
    v->addStretch(1);
}

void CSysLanguagePage::LangIdPair(const QString& language, quint8& primary, quint8& sub)
{
    primary = 9;
    sub = 1;
    if (language == QLatin1String("CHINESE_SIMPLIFIED")) {
        primary = 4;
        sub = 2;
    } else if (language == QLatin1String("CHINESE_TRADITIONAL")) {
        primary = 4;
        sub = 1;
    }
}

bool CSysLanguagePage::OnInitDialog()
{
    CSysPage::OnInitDialog();
    SetDlgItemText(IDC_NOTE, gf_Str(QStringLiteral("NEXTVALID"), QStringLiteral("The change will be valid at next start")));
    ResetContent(IDC_LANG);
    m_files.clear();
    const QString folder = gf_GetLangPath();
    QStringList found;
    if (!folder.isEmpty()) {
        // The extension in any case: files copied from elsewhere keep theirs.
        const QFileInfoList infos = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo& fi : infos)
            if (fi.suffix().compare(QLatin1String("ini"), Qt::CaseInsensitive) == 0 && found.size() < MAX_FILES)
                found.append(fi.fileName());
    }
    const QString stored = m_pCfg ? m_pCfg->m_strLangFile : QString();
    for (const QString& name : found) {
        const QString path = QDir(folder).filePath(name);
        if (!gf_IsValidLangFile(path))
            continue;
        m_files.append(name);
        const int i = AddString(IDC_LANG, ReadTolvexKey(path, "DESCRIBABLE"));
        if (name == stored)
            SetCurSel(IDC_LANG, i);
    }
    const int english = AddString(IDC_LANG, QStringLiteral("English"));
    if (stored == DEFENGLISH)
        SetCurSel(IDC_LANG, english);
    return !m_files.isEmpty();
}

void CSysLanguagePage::Apply()
{
    if (!m_pCfg)
        return;
    const int s = GetCurSel(IDC_LANG);
    if (s < 0)
        return;
    if (s >= m_files.size()) {
        m_pCfg->m_nLangPrimary = 9;
        m_pCfg->m_nLangSub = 1;
        m_pCfg->m_strLangFile = DEFENGLISH;
        return;
    }
    const QString& name = m_files[s];
    if (name == m_pCfg->m_strLangFile)
        return;
    m_pCfg->m_strLangFile = name.left(CTolvexCfg::MAX_TEXT_LEN);
    LangIdPair(ReadTolvexKey(QDir(gf_GetLangPath()).filePath(name), "LANGUAGE"), m_pCfg->m_nLangPrimary,
               m_pCfg->m_nLangSub);
}
