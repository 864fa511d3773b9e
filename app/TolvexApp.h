#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLockFile;
class CQIniFile;
class QUser;
class QUserMgr;
class CTolvexCfg;
class CTolvexDoc;
class CMyDocManager;
class CMainFrame;
class CRecentFileList;
class CCommandChannel;

// The application object: the start-up in its fixed order (InitInstance) and the last step of
// shut-down (ExitInstance, also run by the destructor). One per process; the configuration
// record it registers is process-wide.
class CTolvexApp : public QObject
{
    Q_OBJECT
public:
    // args: the command line without the program name; the first argument that is not an option
    // names a document to open. "--command <id>" is for a second start: it hands the command to
    // the program already running on the same work directory (see CCommandChannel) and ends.
    explicit CTolvexApp(const QStringList& args = QStringList(), QObject* parent = nullptr);
    ~CTolvexApp() override;

    // True when start-up completed and the event loop is to run; false ends the program (no
    // window stays open).
    bool InitInstance();
    // Closes the document, the frame and the view, releases the instance lock and deletes the
    // user manager, clearing the registrations. Safe to call twice.
    int ExitInstance();

    // The docking-layout code ("res\param.ini" [PARAM] FACETYPE), 0 when unread.
    static int GetFaceType();
    static QString GetVersionString();
    static QString GetVersionMinor();
    static QString GetVersionBuild();
    // The process-wide configuration record.
    static CTolvexCfg* GetCfgRecord();

    // Starts a command line (program and arguments, quoted as a shell would split them, but never
    // run through a shell) without waiting. False when it could not be started.
    static bool RunProgram(const QString& commandLine);
    // A program path as the quoted first argument of a desktop entry's Exec key.
    static QString DesktopExecQuote(const QString& path);
    // "(y/M/d h:m:s) name Login", without leading zeros.
    static QString FormatLoginLine(const QDateTime& when, const QString& name);

    CMainFrame* GetMainFrame() const { return m_pFrame; }
    CTolvexDoc* GetDocument() const { return m_pDoc; }
    CMyDocManager* GetDocManager() const { return m_pDocMgr; }
    CRecentFileList* GetRecentFileList() const { return m_pRecentFiles.get(); }

    // The clock of the login line (tests set a fixed one).
    void SetClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // The folder the single-instance lock lives in (default: the work directory).
    static QString InstanceLockPath();
    // The local socket a second start hands its command to.
    static QString CommandServerName();

    // Help > About: opens the manual ("Tolvex2_Manual.CHM" in the work directory) when it is
    // there, then shows the About window modally.
    void OnAppAbout();

protected:
    // The login dialog: true when a user logged in (and became current), false when cancelled.
    // While no administrator has a password, the first administrator is asked to set one
    // instead, and setting it logs that administrator in.
    virtual bool DoLogin();
    // Whether messages for the operator are shown in Simplified Chinese.
    virtual bool IsChineseSystem() const;

private:
    bool TakeInstanceLock();
    // The id after "--command", 0 when there is none or it is no number.
    int CommandArgument() const;
    void ReadCfg();
    void AppendLoginLine();
    // Asks the administrator to set a password, hashes and saves it; false when cancelled.
    bool SetAdminPassword(QUser* admin);
    // custom: "custom.ini" as start-up read it.
    // A start without a document of its own gives back the job of a run the program did not
    // finish, as it ran.
    void BringBackLeftJob();
    void ReopenLastFile(const CQIniFile& custom);
    void WriteFileAssociation();

    QStringList m_args;
    std::unique_ptr<QLockFile> m_pLock;
    std::unique_ptr<CCommandChannel> m_pChannel;
    std::unique_ptr<CRecentFileList> m_pRecentFiles;
    QUserMgr* m_pUserMgr = nullptr;
    CMyDocManager* m_pDocMgr = nullptr;
    CTolvexDoc* m_pDoc = nullptr;
    CMainFrame* m_pFrame = nullptr;
    std::function<QDateTime()> m_clock;
};
