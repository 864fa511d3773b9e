#include "app/MyDocManager.h"

#include "app/DlgOpenFile.h"
#include "app/TolvexDoc.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/ui/UiDefs.h"

#include <QFileInfo>

const char* const CMyDocManager::FILTER_NAME = "Tolvex File(*.tlx)";
const char* const CMyDocManager::FILTER_EXT = ".tlx";

CMyDocManager::CMyDocManager(QObject* parent) : QObject(parent) {}

CMyDocManager::~CMyDocManager() = default;

void CMyDocManager::AddDocument(CTolvexDoc* doc)
{
    m_pDoc = doc;
    if (doc)
        doc->SetDocManager(this);
}

bool CMyDocManager::DoPromptFileName(QString& fileName, const QString& title, bool bOpenFileDialog)
{
    CDlgOpenFile dlg(bOpenFileDialog);
    dlg.SetTitle(title);

    QString filter = QString::fromLatin1(FILTER_NAME);
    QString defExt = QString::fromLatin1(FILTER_EXT).mid(1);
    // Only the name's own suffix follows a configured one; folders and the base name stay.
    const QFileInfo given(fileName);
    const QString givenSuffix = given.suffix();
    QString nameSuffix = givenSuffix;
    const auto applySuffix = [&](const QString& suffix) {
        defExt = suffix;
        filter.replace(QStringLiteral("Tolvex"), suffix);
        filter.replace(QStringLiteral("tlx"), suffix);
        nameSuffix.replace(QStringLiteral("tlx"), suffix);
    };
    const QString langSuffix = gf_Str(QStringLiteral("FILESUFFIX"), QString());
    if (!langSuffix.isEmpty())
        applySuffix(langSuffix);
    CQIniFile ini(gf_GetWorkFile(QStringLiteral("Custom.ini")));
    if (ini.ReadFile() && ini.GetValueI(QStringLiteral("USERBC"), QStringLiteral("ENABLE")) > 0) {
        const QString suffix = ini.GetValue(QStringLiteral("USERBC"), QStringLiteral("SUFFIX"));
        if (!suffix.isEmpty())
            applySuffix(suffix);
    }

    // A suffix that differs in case only is the same on some systems, another file on this one:
    // the name keeps its own spelling.
    QString name = fileName;
    if (!givenSuffix.isEmpty() && nameSuffix.compare(givenSuffix, Qt::CaseInsensitive) != 0)
        name = fileName.left(fileName.size() - givenSuffix.size()) + nameSuffix;
    dlg.SetFilter(filter);
    dlg.SetDefExt(defExt);
    dlg.SetFileName(name);
    if (dlg.DoModal() != IDOK)
        return false;
    fileName = dlg.GetPathName();
    return true;
}

bool CMyDocManager::OnFileNew()
{
    if (!m_pDoc || !m_pDoc->SaveModified())
        return false;
    return m_pDoc->OnNewDocument();
}

bool CMyDocManager::OnFileOpen()
{
    QString name;
    if (!DoPromptFileName(name, gf_Str(QStringLiteral("OPEN"), QStringLiteral("Open")), true))
        return false;
    return OpenDocumentFile(name) != nullptr;
}

CTolvexDoc* CMyDocManager::OpenDocumentFile(const QString& path)
{
    if (!m_pDoc || !m_pDoc->SaveModified())
        return nullptr;
    if (!m_pDoc->OnOpenDocument(path))
        return nullptr;
    // The FILE command has normally named the document already (and added it to the recent files).
    if (m_pDoc->GetPathName() != path)
        m_pDoc->SetPathName(path);
    return m_pDoc;
}

bool CMyDocManager::SaveAllModified()
{
    return !m_pDoc || m_pDoc->SaveModified();
}
