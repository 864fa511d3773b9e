#pragma once

// The single document of the program. It holds no entities: the drawing, its pens and its
// modified state live in the view's data manager (CFennix). The document ties new, open, save
// and the save prompt to the FILE command and SaveTlxFile, and keeps the file information and
// the save flags that the save dialog edits and every save writes.
//
// Seams for the main frame and the application (signals, nothing is required to listen):
// TitleChanged for the title bar, RecentFileAdded and RecentFileGone for the recent-file list,
// PenPanelUpdate for the pen panel to show pen 0 again after New.

#include <QObject>
#include <QString>

class CEntity;

class CCmdUI;
class CMyDocManager;

class CTolvexDoc : public QObject
{
    Q_OBJECT

public:
    // Bits of the save flags.
    static constexpr int SAVE_PREVIEW = 0x1000;
    static constexpr int SAVE_PICKONLY = 0x1;
    static constexpr int SAVE_FLAGS_DEFAULT = 4096;

    explicit CTolvexDoc(QObject* parent = nullptr);
    ~CTolvexDoc() override;

    // The document that the file dialog reads and writes: the last one constructed that still lives.
    static CTolvexDoc* GetActiveDoc();
    // What the save question adds when runs used values since the last save (two line feeds
    // first), else empty.
    static QString RunValuesNote();
    // What the operator is told when SaveTlxFile failed with result: the save error, then the
    // object the file could not hold so that it opens again (refused), or that the document is
    // larger than a file may be. text is the save error's own wording.
    static QString SaveErrorText(const QString& text, int result, const CEntity* refused);

    // --- life cycle
    // File > New and the start-up without a file.
    virtual bool OnNewDocument();
    // Loads through the command "FILE". True when the file was loaded; false when it could not be
    // read, the load failed (the emptied document is then untitled) or the operator cancelled
    // (the document is unchanged).
    virtual bool OnOpenDocument(const QString& path);
    // Writes the document under path; it then is the current file and unmodified. With the
    // pick-only choice it is an export instead (ExportPicked): the document keeps its name and
    // modified state, but is modified once the export was written over its own file. True when
    // the file was written.
    virtual bool OnSaveDocument(const QString& path);
    // Asks to save a modified document. False cancels the close, New or Open that asked.
    virtual bool SaveModified();

    // Saves under path; an empty path asks for a name (Save As). bReplace: the saved name becomes
    // the document's path name (not after an export of the picked entities).
    bool DoSave(const QString& path, bool bReplace = true);
    // File > Save: under the path name, or Save As when untitled or the file is read-only.
    bool DoFileSave();
    void OnFileSave() { DoFileSave(); }
    void OnFileSaveAs() { DoSave(QString()); }
    void OnUpdateFileSave(CCmdUI* pCmdUI);
    void OnUpdateFileSaveAs(CCmdUI* pCmdUI);
    // Whether the current user may save files (no user manager: nothing restricts it).
    static bool CanSaveFiles();

    // Takes the current file name of the registry when it differs from the path name: a file
    // loaded by the FILE command directly (start-up) or a failed load, which leaves it empty.
    void SyncPathName();

    // --- platform document state
    QString GetPathName() const { return m_strPathName; }
    // Also sets the title to the file name; a non-empty path goes to the recent-file list.
    void SetPathName(const QString& path, bool bAddToMRU = true);
    QString GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title);
    // The document's own flag or the data manager's: changes made by commands count.
    bool IsModified() const;
    void SetModifiedFlag(bool bModified = true) { m_bModified = bModified; }
    void AddToRecentFileList(const QString& path);

    // --- what every save writes
    int GetSaveFlags() const { return m_nSaveFlags; }
    void SetSaveFlags(int flags) { m_nSaveFlags = flags; }
    QString GetAuthor() const { return m_strAuthor; }
    QString GetDate() const { return m_strDate; }
    QString GetComment() const { return m_strComment; }
    void SetFileInfo(const QString& author, const QString& date, const QString& comment);

    // The manager that prompts for file names (not owned; set by CMyDocManager::AddDocument).
    void SetDocManager(CMyDocManager* mgr) { m_pDocMgr = mgr; }
    CMyDocManager* GetDocManager() const { return m_pDocMgr; }

signals:
    void TitleChanged(const QString& title);
    void RecentFileAdded(const QString& path);
    // The document's file is no longer at path (renamed, and followed there).
    void RecentFileGone(const QString& path);
    void PenPanelUpdate();

private:
    // Writes only the picked entities to path; refused with a message when nothing is picked.
    bool ExportPicked(const QString& path);
    void SetDefaultPens();
    void SetUntitled();

    // Members in the order every save hands them on.
    int m_nSaveFlags = SAVE_FLAGS_DEFAULT;
    QString m_strAuthor;
    QString m_strDate;
    QString m_strComment;

    QString m_strPathName;
    QString m_strTitle;
    bool m_bModified = false;
    // The save question before an open was answered No: an open that then reads nothing gives
    // the document its edits back as unsaved.
    bool m_bEditsGivenUp = false;
    CMyDocManager* m_pDocMgr = nullptr;
};
