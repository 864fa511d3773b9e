#include "app/CmdFile.h"
#include "core/CommandFactory.h"

#include "app/DlgOpenFile.h"
#include "app/TolvexDoc.h"
#include "app/UnitChange.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/ui/MessageBox.h"
#include "platform/zel1/JobLock.h"
#include "platform/zel1/JobSave.h"
#include "platform/zel1/RunRecord.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

REGISTER_TOLVEX_COMMAND("FILE", CCmdFile)

namespace {

// A note held until the main window is shown, then told over it once the start that shows it
// is through.
class CTellWhenShown : public QObject
{
public:
    CTellWhenShown(QWidget* frame, const QString& note) : QObject(frame), m_strNote(note)
    {
        frame->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == parent() && !m_bTold) {
            m_bTold = true;
            QTimer::singleShot(0, parent(), [note = m_strNote] { AfxMessageBox(note); });
            deleteLater();
        }
        return false;
    }

private:
    QString m_strNote;
    bool m_bTold = false;
};

// A record of a run left in another unit brings its job back converted, as opening its file would.
[[maybe_unused]] const bool g_leftRunUnit = (gf_SetLeftRunUnitChange([](CFennix* dm, int unit) { ChangeOpenedDocUnitTo(dm, unit); }), true);

// A start that opens a document does so before its window stands, the splash still up: what
// the operator is to read waits for the window.
void TellOverMainWindow(const QString& note)
{
    QWidget* frame = gf_GetMainFrame();
    if (frame && !frame->isVisible())
        new CTellWhenShown(frame, note);
    else
        AfxMessageBox(note);
}

} // namespace

CCmdFile::CCmdFile(CCmdMgr* mgr) : CCommand(QStringLiteral("FILE"), mgr)
{
    m_nCategory = CMDCAT_FILE;
    m_nClassValue = CMDCLASS_REPEAT;
}

CCmdFile::~CCmdFile() = default;

QString CCmdFile::GetSubCmdName(int nSubCmd) const
{
    if (nSubCmd == 0)
        return gf_Str(QStringLiteral("CMD_OPENFILE"), QStringLiteral("Open File"));
    return QString();
}

bool CCmdFile::IsEnable(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return IsCmdEnable() && gf_GetFennix() != nullptr;
}

void CCmdFile::Run(int /*nSubCmd*/, quintptr dwValue)
{
    ShowNavWindow();
    m_nLastResult = OpenFile(reinterpret_cast<const QString*>(dwValue));
    if (CFennix* dm = GetDM()) {
        // A loaded document keeps its entities picked; otherwise the pick starts afresh.
        if (m_nLastResult != 0)
            dm->ResetPickParam();
        dm->EndPick();
    }
    StopBySelf();
}

QString CCmdFile::GetOpenErrorText(int code)
{
    switch (code) {
    case 1: return gf_Str(QStringLiteral("ERR_READFILE"), QStringLiteral("Read File Error"));
    case 5: return gf_Str(QStringLiteral("ERR_SERIAL_FORMA"), QStringLiteral(" File's format is error,maybe damaged!"));
    case 6: return gf_Str(QStringLiteral("ERR_VERSION"), QStringLiteral("File version Error"));
    case 7: return gf_Str(QStringLiteral("ERR_CRC"), QStringLiteral("File's Data verify error,maybe damaged!"));
    case 13: return gf_Str(QStringLiteral("ERR_MEMORY"), QStringLiteral("No enough memory!"));
    default: return gf_Str(QStringLiteral("ERR_OPENFILE"), QStringLiteral("Open file error"));
    }
}

bool CCmdFile::SaveBeforeOpen()
{
    // The document's own save keeps its information strings and asks for a name when untitled.
    // A save of the picked entities alone leaves the rest unsaved, so the open must not go on.
    if (CTolvexDoc* doc = CTolvexDoc::GetActiveDoc())
        return doc->DoFileSave() && !doc->IsModified();

    QString name = gf_GetCurFileName();
    if (name.isEmpty()) {
        CDlgOpenFile dlg(false);
        dlg.SetTitle(QStringLiteral("Save As"));
        dlg.SetDefExt(QStringLiteral("tlx"));
        if (dlg.DoModal() != IDOK)
            return false;
        name = dlg.GetPathName();
    }
    const QString blank = QStringLiteral(" ");
    const CEntity* refused = nullptr;
    if (const int result =
            gf_SaveJob({JobSaveKind::Operator, name, blank, blank, blank, CTolvexDoc::SAVE_FLAGS_DEFAULT}, &refused)) {
        if (result == JOBSAVE_DECLINED)
            return false;
        AfxMessageBox(CTolvexDoc::SaveErrorText(gf_Str(QStringLiteral("ERR_SAVEFILE"), QStringLiteral("Save file error")),
                                                result, refused),
                      MB_OK);
        return false;
    }
    gf_SetCurFileName(name);
    return true;
}

int CCmdFile::OpenFile(const QString* pPath)
{
    QString path;
    QString suffix;
    if (pPath) {
        path = *pPath;
        suffix = QStringLiteral("tlx");
    } else {
        CDlgOpenFile dlg(true);
        dlg.SetTitle(gf_Str(QStringLiteral("OPEN"), QStringLiteral("Open")));
        // A name typed without a suffix is the document's, as File > Open takes it.
        dlg.SetDefExt(QStringLiteral("tlx"));
        if (dlg.DoModal() != IDOK)
            return OPEN_CANCELLED;
        path = dlg.GetPathName();
        suffix = dlg.GetFileExt();
    }

    CFennix* dm = GetDM();
    CTolvexDoc* doc = CTolvexDoc::GetActiveDoc();
    const bool modified = doc ? doc->IsModified() : (dm && dm->GetModifyFlag());
    if (modified) {
        gf_FollowDocumentFile();
        QString name = gf_GetCurFileName();
        if (name.isEmpty())
            name = gf_Str(QStringLiteral("TIP_NOTITLE"), QStringLiteral("No Title"));
        CCmdMgr* mgr = GetCmdMgr();
        const int answer = MessageBox(mgr ? mgr->GetParantWnd() : nullptr,
                                      gf_Str(QStringLiteral("FILE_ISSAVEAS"),
                                             QStringLiteral("Do you want to save the modified file to")) + name
                                          + CTolvexDoc::RunValuesNote(),
                                      QStringLiteral("Tolvex"), MB_YESNOCANCEL | MB_ICONEXCLAMATION);
        if (answer == IDCANCEL)
            return OPEN_CANCELLED;
        // A failed or cancelled save keeps the work instead of discarding it.
        if (answer == IDYES && !SaveBeforeOpen())
            return OPEN_CANCELLED;
    }

    Reset();
    if (doc)
        doc->SetModifiedFlag(false);   // its work is saved or given up from here on
    if (suffix.isEmpty()) {
        suffix = QStringLiteral("tlx");
        path += QStringLiteral(".tlx");
    }

    QString author, date, comment;
    QStringList notes;
    const int result = OpenTlxFile(path, author, date, comment, &notes);
    if (result != 0) {
        AfxMessageBox(GetOpenErrorText(result));
        // The emptied document must not keep the old name: a later Save would overwrite that
        // file with nothing.
        gf_SetCurFileName(QString());
        if (doc)
            doc->SyncPathName();
    } else {
        // A document written in the other unit holds its lengths in that unit.
        const CTolvexCfg* cfg = gf_GetCfg();
        const int unit = cfg && cfg->m_nUnitType ? 1 : 0;
        if (const int fileUnit = GetTlxFileUnit(path); dm && fileUnit >= 0 && fileUnit != unit)
            ChangeOpenedDocUnitTo(dm, unit);
        if (dm) {
            dm->UpdataBoundBox(0);
            dm->SetModifyFlag(0);
        }
        RedrawView();
        gf_SetCurFileName(path);
        if (doc) {
            doc->SyncPathName();   // names the document and adds it to the recent files
            doc->SetFileInfo(author, date, comment);
        }
        if (!notes.isEmpty())
            AfxMessageBox(gf_Str(QStringLiteral("FILE_OPENNOTES"), QStringLiteral("The document %1 was opened, with these remarks:")).arg(path)
                          + QLatin1Char('\n') + notes.join(QLatin1Char('\n')));
        // Seen on opening: a run here waits for the other program's to end.
        if (CJobLock::IsHeldElsewhere(path))
            AfxMessageBox(CJobLock::HeldElsewhereText(path));
        if (!gf_GetDrawDC())
            return result;
        if (dm) {
            dm->BeginPick();
            for (CEntity* e = dm->GetChildHead(); e; e = e->GetNext()) {
                if (!e->IsHide() && !e->IsLock() && !e->IsPicked())
                    dm->PickEntity(e, 1);
            }
            dm->EndPick();
        }
    }
    if (dm)
        dm->SetModifyFlag(0);
    // A run the program did not finish on this document gives the job back as it ran before
    // anyone marks again, and the job is this program's while it holds it so. The record of a
    // run another program is marking now, or of a job another program holds, is not one left.
    auto chooses = [](const QString& question) {
        return AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
    if (result == 0 && dm && gf_HoldDocumentJob(path)) {
        if (const QString note = gf_SettleLeftRun(dm, path, chooses); !note.isEmpty()) {
            RedrawView();
            TellOverMainWindow(note);
        }
        if (!dm->GetModifyFlag())
            gf_LetGoOfDocumentJob();
    }
    if (CCmdMgr* mgr = GetCmdMgr())
        mgr->OnMessage(CMD_DOCUMENT_OPENED, 0, 0);
    return result;
}

void CCmdFile::RedrawView()
{
    // A repaint alone would show the cached picture of the document that is gone.
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->Invalidate();
    else if (CCmdMgr* mgr = GetCmdMgr(); mgr && mgr->GetParantWnd())
        mgr->GetParantWnd()->update();
}

void CCmdFile::Reset()
{
    if (CUndoMgr* undo = gf_GetUndoMgr())
        undo->Destory();
    CFennix* dm = GetDM();
    if (!dm)
        return;
    if (dm->GetPickCount() > 0)
        dm->ResetPickParam();
    dm->DestoryAll();
    gf_ForgetLeftRuns(dm);
    gf_LetGoOfDocumentJob();
    dm->SetModifyFlag(0);
    dm->CreateDefaultPenbox();
    RedrawView();
    if (CCmdMgr* mgr = GetCmdMgr())
        mgr->OnMessage(CMD_DOCUMENT_OPENED, 0, 0);
}
