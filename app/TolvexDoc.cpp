#include "app/TolvexDoc.h"

#include "app/CmdFile.h"
#include "app/MyDocManager.h"
#include "core/EntityTypeName.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/CmdUI.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/drawing/MarkParamLib.h"
#include "platform/fennix/drawing/MarkPen.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/ui/MessageBox.h"
#include "platform/zel1/JobLock.h"
#include "platform/zel1/JobSave.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace {

QPointer<CTolvexDoc> g_activeDoc;

const QString CUSTOM_INI = QStringLiteral("custom.ini");

// The clean position of the undo history follows every new, open and save.
void MarkUndoClean()
{
    if (CUndoMgr* undo = gf_GetUndoMgr())
        undo->SetModifyFlag(2);
}

bool BeginWaitCursor()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    return true;
}

} // namespace

CTolvexDoc::CTolvexDoc(QObject* parent) : QObject(parent)
{
    g_activeDoc = this;
}

CTolvexDoc::~CTolvexDoc() = default;

CTolvexDoc* CTolvexDoc::GetActiveDoc()
{
    return g_activeDoc.data();
}

bool CTolvexDoc::CanSaveFiles()
{
    return gf_HasRight(QUser::WORD_SAVEFILE);
}

bool CTolvexDoc::IsModified() const
{
    const CFennix* dm = gf_GetFennix();
    return m_bModified || (dm && dm->GetModifyFlag());
}

void CTolvexDoc::SetTitle(const QString& title)
{
    if (m_strTitle == title)
        return;
    m_strTitle = title;
    emit TitleChanged(m_strTitle);
}

void CTolvexDoc::SetPathName(const QString& path, bool bAddToMRU)
{
    m_strPathName = path;
    if (path.isEmpty())
        return;
    SetTitle(QFileInfo(path).fileName());
    if (bAddToMRU)
        AddToRecentFileList(path);
}

void CTolvexDoc::AddToRecentFileList(const QString& path)
{
    if (!path.isEmpty())
        emit RecentFileAdded(path);
}

void CTolvexDoc::SetFileInfo(const QString& author, const QString& date, const QString& comment)
{
    m_strAuthor = author;
    m_strDate = date;
    m_strComment = comment;
}

void CTolvexDoc::SetUntitled()
{
    m_strPathName.clear();
    SetTitle(gf_Str(QStringLiteral("NOTITLE"), QStringLiteral("No title")));
}

void CTolvexDoc::SyncPathName()
{
    gf_FollowDocumentFile();
    const QString cur = gf_GetCurFileName();
    if (cur == m_strPathName)
        return;
    // The file went to another name (followed there): the old one names nothing any more.
    if (!cur.isEmpty() && !m_strPathName.isEmpty() && !QFileInfo::exists(m_strPathName))
        emit RecentFileGone(m_strPathName);
    if (cur.isEmpty())
        SetUntitled();
    else
        SetPathName(cur);
}

bool CTolvexDoc::OnNewDocument()
{
    m_strPathName.clear();
    m_bModified = false;
    m_strAuthor.clear();
    m_strDate.clear();
    m_strComment.clear();
    if (CCmdMgr* cmds = gf_GetCmdMgr()) {
        cmds->Reset();
        // The command manager's reset leaves the drawing alone: empty it as an open does.
        if (auto* file = dynamic_cast<CCmdFile*>(cmds->GetCmd(QStringLiteral("FILE"))))
            file->Reset();
    }
    gf_SetCurFileName(m_strPathName);
    SetDefaultPens();
    emit PenPanelUpdate();
    MarkUndoClean();
    m_bModified = false;
    SetUntitled();
    return true;
}

void CTolvexDoc::SetDefaultPens()
{
    CQIniFile ini(gf_GetWorkFile(CUSTOM_INI));
    if (!ini.ReadFile())
        return;
    const QString section = QStringLiteral("USEDEFPEN");
    const QString enable = ini.GetValue(section, QStringLiteral("ENABLE"));
    if (enable.isEmpty() || enable.trimmed().toInt() == 0)
        return;
    CFennix* dm = gf_GetFennix();
    CPenBox* pens = dm ? dm->GetPenBox() : nullptr;
    if (!pens)
        return;
    const CMarkParamLib* lib = gf_GetParamLib();
    for (int n = 1; n <= 256; ++n) {
        const QString name = ini.GetValue(section, QStringLiteral("PEN%1").arg(n));
        if (name.isEmpty())
            break;
        const MarkParam* param = lib ? lib->FindParam(name) : nullptr;
        CMarkPen* pen = param ? pens->GetPen(n - 1) : nullptr;
        if (!pen)
            continue;
        pen->SetName(name);
        pen->SetParam(*param);
        pen->SetUseDefault(0);
    }
}

bool CTolvexDoc::OnOpenDocument(const QString& path)
{
    const bool givenUp = std::exchange(m_bEditsGivenUp, false);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        AfxMessageBox(CCmdFile::GetOpenErrorText(TLXF_READ) + QStringLiteral("\n") + path);
        // Nothing was opened: the document holds its edits still, unsaved.
        if (CFennix* dm = gf_GetFennix(); givenUp && dm) {
            dm->SetModifyFlag(1);
            m_bModified = true;
        }
        return false;
    }
    file.close();

    CCmdMgr* cmds = gf_GetCmdMgr();
    CCmdFile* cmd = cmds ? dynamic_cast<CCmdFile*>(cmds->GetCmd(QStringLiteral("FILE"))) : nullptr;
    if (!cmd)
        return false;
    QString value = path;
    cmds->Run(cmd, 0, reinterpret_cast<quintptr>(&value));
    const int result = cmd->GetLastResult();
    if (result == CCmdFile::OPEN_CANCELLED)
        return false;   // nothing was touched
    // A run the program left unfinished, settled by the open, moved the texts on: the file
    // does not hold that yet (FILE clears the flag before it settles).
    const CFennix* dm = gf_GetFennix();
    const bool settled = result == 0 && dm && dm->GetModifyFlag();
    // A job given back is no file on disk: no step undone comes back to it as saved, and a run
    // on it records it whole.
    if (!settled)
        MarkUndoClean();
    m_bModified = settled;
    if (result != 0) {
        // The document was emptied: keeping the old name would let a later Save destroy the old file.
        SetUntitled();
        return false;
    }
    return true;
}

bool CTolvexDoc::OnSaveDocument(const QString& path)
{
    // Saving only the picked entities is the choice of one save, not of the ones after it.
    const bool pickOnly = (m_nSaveFlags & SAVE_PICKONLY) != 0;
    m_nSaveFlags &= ~SAVE_PICKONLY;
    if (pickOnly)
        return ExportPicked(path);

    const bool wait = BeginWaitCursor();
    const CEntity* refused = nullptr;
    const int result = gf_SaveJob(
        {JobSaveKind::Operator, path, m_strAuthor, m_strDate, m_strComment, m_nSaveFlags}, &refused);
    if (wait)
        QGuiApplication::restoreOverrideCursor();
    if (result == JOBSAVE_DECLINED)
        return false;
    if (result != 0) {
        AfxMessageBox(SaveErrorText(gf_Str(QStringLiteral("ERR_SAVEFILE"), QStringLiteral(" Save file error")), result,
                                    refused),
                      MB_OK);
        return false;
    }
    gf_SetCurFileName(path);
    if (QWidget* wnd = gf_GetActiveWnd())
        wnd->update();
    MarkUndoClean();
    if (CFennix* dm = gf_GetFennix()) {
        dm->SetModifyFlag(0);
        dm->GetRunValues().Clear();
    }
    m_bModified = false;

    CQIniFile ini(gf_GetWorkFile(CUSTOM_INI));
    const QString section = QStringLiteral("LOADTLXFILE");
    if (ini.ReadFile() && ini.GetValueI(section, QStringLiteral("ENABLE")) != 0
        && ini.GetValueI(section, QStringLiteral("ALWAYOPENLAST")) != 0) {
        ini.SetValue(section, QStringLiteral("FILE"), path, 1);
        ini.WriteFile();
    }
    return true;
}

bool CTolvexDoc::ExportPicked(const QString& path)
{
    const CFennix* dm = gf_GetFennix();
    if (!dm || dm->GetPickCount() <= 0) {
        AfxMessageBox(gf_Str(QStringLiteral("NOPICKTOSAVE"), QStringLiteral("Nothing is picked to save!")),
                      MB_OK);
        return false;
    }
    const bool wait = BeginWaitCursor();
    const CEntity* refused = nullptr;
    const int result = gf_SaveJob(
        {JobSaveKind::Pick, path, m_strAuthor, m_strDate, m_strComment, m_nSaveFlags}, &refused);
    if (wait)
        QGuiApplication::restoreOverrideCursor();
    if (result == JOBSAVE_DECLINED)
        return false;
    if (result != 0) {
        AfxMessageBox(SaveErrorText(gf_Str(QStringLiteral("ERR_SAVEFILE"), QStringLiteral(" Save file error")), result,
                                    refused),
                      MB_OK);
        return false;
    }
    // Written over the document's own file, the picked objects are all that file holds now: the
    // rest of the document is saved nowhere, so it is asked for at a close and a run records it
    // whole rather than by that file.
    const QString written = QFileInfo(path).canonicalFilePath();
    for (const QString& own : {m_strPathName, gf_GetCurFileName()})
        if (!own.isEmpty() && QFileInfo(own).canonicalFilePath() == written) {
            if (CFennix* changed = gf_GetFennix())
                changed->SetModifyFlag(1);
            m_bModified = true;
            break;
        }
    return true;
}

namespace {

// The object as the operator finds it in the object list: its kind, its name, its place among
// its siblings (from 1), inside what holds it.
QString Describe(const CEntity* e)
{
    QStringList parts;
    for (; e && e->GetParent(); e = e->GetParent()) {
        int place = 1;
        for (const CEntity* c = e->GetParent()->GetChildHead(); c && c != e; c = c->GetNext())
            ++place;
        QString kind = GetEntityTypeName(e);
        if (kind.isEmpty())
            kind = gf_Str(QStringLiteral("OBJECT"), QStringLiteral("Object"));
        QString part = kind + QStringLiteral(" ") + QString::number(place);
        if (!e->GetName().isEmpty())
            part += QStringLiteral(" \"%1\"").arg(e->GetName());
        parts.prepend(part);
    }
    return parts.join(QStringLiteral(" > "));
}

QString SaveFailure(int result, const CEntity* refused)
{
    if (result == TLXF_MEMORY)
        return gf_Str(QStringLiteral("SAVETOOLARGE"),
                      QStringLiteral("The document is larger than a document file may be (%1 MB): it was not saved, "
                                     "and the file on disk is as it was."))
            .arg(GetTlxMaxFileSize() >> 20);
    if (result != TLXF_OK && refused)
        return gf_Str(QStringLiteral("SAVEREFUSED"),
                      QStringLiteral("%1 cannot be written so that the file opens again: it was not saved, and the "
                                     "file on disk is as it was."))
            .arg(Describe(refused));
    return QString();
}

} // namespace

QString CTolvexDoc::SaveErrorText(const QString& text, int result, const CEntity* refused)
{
    const QString more = SaveFailure(result, refused);
    return more.isEmpty() ? text : text + QStringLiteral("\n") + more;
}

QString CTolvexDoc::RunValuesNote()
{
    // No gives back the values runs used since the last save: the operator is told which.
    const CFennix* dm = gf_GetFennix();
    const QString used = dm ? dm->GetRunValues().DescribeForSave() : QString();
    return used.isEmpty() ? QString() : QStringLiteral("\n\n") + used;
}

bool CTolvexDoc::SaveModified()
{
    m_bEditsGivenUp = false;
    if (!IsModified() || !CanSaveFiles())
        return true;
    SyncPathName();
    QString name = m_strPathName;
    if (name.isEmpty())
        name = m_strTitle;
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    const int answer = AfxMessageBox(
        gf_Str(QStringLiteral("SAVECHANGETOFILE"), QStringLiteral("Save change to file ")) + QStringLiteral(" ") + name
            + RunValuesNote(),
        MB_YESNOCANCEL);
    if (answer == IDCANCEL)
        return false;
    // A save of the picked entities alone leaves the rest unsaved: the caller must not drop it.
    if (answer == IDYES)
        return DoFileSave() && !IsModified();
    // Both flags: the document's own would make the next New or Open ask again.
    if (CFennix* dm = gf_GetFennix())
        dm->SetModifyFlag(0);
    m_bModified = false;
    m_bEditsGivenUp = true;
    return true;
}

bool CTolvexDoc::DoSave(const QString& path, bool bReplace)
{
    QString name = path;
    if (name.isEmpty()) {
        name = m_strPathName;
        CMyDocManager fallback;
        CMyDocManager* mgr = m_pDocMgr ? m_pDocMgr : &fallback;
        if (!mgr->DoPromptFileName(name, QStringLiteral("Save As"), false))
            return false;
    }
    // The pick-only choice is read before the save clears it: an export names nothing.
    const bool exported = (m_nSaveFlags & SAVE_PICKONLY) != 0;
    if (!OnSaveDocument(name))
        return false;
    if (bReplace && !exported)
        SetPathName(name);
    return true;
}

bool CTolvexDoc::DoFileSave()
{
    SyncPathName();
    const QFileInfo info(m_strPathName);
    if (m_strPathName.isEmpty() || (info.exists() && !info.isWritable()))
        return DoSave(QString());
    return DoSave(m_strPathName);
}

void CTolvexDoc::OnUpdateFileSave(CCmdUI* pCmdUI)
{
    const QString cur = gf_GetCurFileName();
    if (!cur.isEmpty() && cur != m_strPathName)
        SetPathName(cur);
    if (pCmdUI)
        pCmdUI->Enable(CanSaveFiles());
}

void CTolvexDoc::OnUpdateFileSaveAs(CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->Enable(CanSaveFiles());
}
