#include "app/TolvexApp.h"

#include "app/RecentFileList.h"

#include "app/CommandChannel.h"

#include "app/DlgAbout.h"
#include "app/DlgLogin.h"
#include "app/DlgSplash.h"
#include "app/MainFrame.h"
#include "app/MenuRouter.h"
#include "app/MyDocManager.h"
#include "app/ShellOpen.h"
#include "app/TolvexDoc.h"
#include "app/UnitChange.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/drawing/MarkParamLib.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/vector/VecPostScript.h"
#include "platform/ui/MessageBox.h"
#include "platform/zel1/JobLock.h"
#include "platform/zel1/RunRecord.h"
#include "settings/DlgPassword.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

const char* const kVersionMajor = "2";
const char* const kVersionMinor = "14";
const char* const kVersionBuild = "10";

const char* const kMimeType = "application/x-tolvex2-document";

// Entries of the File menu's recent-file list.
constexpr int RECENT_FILE_COUNT = 6;

// Never destroyed: plug-ins and late shut-down code may still read it.
CTolvexCfg* cfgRecord()
{
    static CTolvexCfg* s_cfg = new CTolvexCfg;
    return s_cfg;
}

int s_nFaceType = 0;

// Writes data to path unless the file already holds exactly that. True when it was written.
bool writeIfDifferent(const QString& path, const QByteArray& data)
{
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == data)
        return false;
    old.close();
    return QDir().mkpath(QFileInfo(path).absolutePath()) && gf_SaveFileSafely(path, data);
}

// Desktops read the compiled MIME database, not the packages: compile it again. Bounded, so a
// hanging tool cannot hold up start-up; whatever goes wrong is ignored.
void updateMimeDatabase(const QString& mimeDir)
{
    constexpr int UPDATE_WAIT_MS = 10000;
    QProcess update;
    update.start(QStringLiteral("update-mime-database"), {mimeDir});
    if (update.waitForStarted())
        update.waitForFinished(UPDATE_WAIT_MS);
}

}  // namespace

CTolvexApp::CTolvexApp(const QStringList& args, QObject* parent)
    : QObject(parent), m_args(args), m_clock([] { return QDateTime::currentDateTime(); })
{
}

CTolvexApp::~CTolvexApp()
{
    ExitInstance();
}

int CTolvexApp::GetFaceType()
{
    return s_nFaceType;
}

QString CTolvexApp::GetVersionString()
{
    return QStringLiteral("%1.%2.%3").arg(kVersionMajor, kVersionMinor, kVersionBuild);
}

QString CTolvexApp::GetVersionMinor()
{
    return QString::fromLatin1(kVersionMinor);
}

QString CTolvexApp::GetVersionBuild()
{
    return QString::fromLatin1(kVersionBuild);
}

CTolvexCfg* CTolvexApp::GetCfgRecord()
{
    return cfgRecord();
}

QString CTolvexApp::InstanceLockPath()
{
    QString dir = gf_GetWorkPath();
    if (dir.isEmpty())
        dir = gf_GetDefaultWorkPath();
    // An installed program's folder may take no file; the session's runtime folder does.
    if (!QFileInfo(dir).isWritable()) {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!runtime.isEmpty())
            dir = runtime + '/';
    }
    return dir + QStringLiteral("TolvexV1Instance.lock");
}

QString CTolvexApp::CommandServerName()
{
    return CCommandChannel::ServerName();
}

namespace {
const QString kCommandOption = QStringLiteral("--command");
} // namespace

int CTolvexApp::CommandArgument() const
{
    const qsizetype at = m_args.indexOf(kCommandOption);
    return at >= 0 && at + 1 < m_args.size() ? m_args[at + 1].toInt() : 0;
}

bool CTolvexApp::TakeInstanceLock()
{
    m_pLock = std::make_unique<QLockFile>(InstanceLockPath());
    m_pLock->setStaleLockTime(0);
    if (m_pLock->tryLock(0))
        return true;
    m_pLock.reset();
    return false;
}

bool CTolvexApp::IsChineseSystem() const
{
    const QLocale loc = QLocale::system();
    return loc.language() == QLocale::Chinese && loc.script() == QLocale::SimplifiedHanScript;
}

bool CTolvexApp::InitInstance()
{
    gf_SetWinApp(this);

    // Paths first: the instance lock lives in the work directory.
    gf_InitPaths();

    if (!TakeInstanceLock()) {
        // The running program takes the command; without one the operator is told, as ever.
        if (const int id = CommandArgument(); id != 0 && CCommandChannel::Send(id))
            return false;
        AfxMessageBox(IsChineseSystem() ? QStringLiteral("软件已经有一个实例在运行!")
                                        : QStringLiteral("Software is open !"));
        return false;
    }

    // What an import left when the program died during it: a copy of the file it read.
    CVecPostScript::SweepLeftRuns();

    m_pRecentFiles = std::make_unique<CRecentFileList>(RECENT_FILE_COUNT);
    m_pRecentFiles->ReadList();

    s_nFaceType = 0;
    CQIniFile param(gf_GetWorkFile(QStringLiteral("res/param.ini")));
    if (param.ReadFile())
        s_nFaceType = param.GetValueI(QStringLiteral("PARAM"), QStringLiteral("FACETYPE"));

    CQIniFile custom(gf_GetWorkFile(QStringLiteral("custom.ini")));
    custom.ReadFile();   // a missing file reads as empty
    const QString cfgName = custom.GetValue(QStringLiteral("CFG"), QStringLiteral("NAME"));
    if (!cfgName.isEmpty())
        gf_SetCfgFileName(cfgName);

    ReadCfg();
    // Before anything reads them: the length files of a switch cut short by the program's end.
    FinishUnitFiles(cfgRecord()->m_nUnitType);

    gf_InitLanguage();
    SetAppCaption(gf_Str(QStringLiteral("TOLVEX"), QStringLiteral("Tolvex")));

    m_pUserMgr = new QUserMgr;
    gf_SetUserMgr(m_pUserMgr);
    if (!gf_ReadUserParamFile())
        gf_SaveUserParamFile();

    if (cfgRecord()->m_bUserLogin) {
        if (!DoLogin())
            return false;
        AppendLoginLine();
    }

    gf_InitMarkParamLib();

    // The single document, its manager, the frame and the view.
    m_pDocMgr = new CMyDocManager;
    m_pDoc = new CTolvexDoc;
    m_pDocMgr->AddDocument(m_pDoc);
    connect(m_pDoc, &CTolvexDoc::RecentFileAdded, this,
            [this](const QString& path) { m_pRecentFiles->Add(path); });
    connect(m_pDoc, &CTolvexDoc::RecentFileGone, this,
            [this](const QString& path) { m_pRecentFiles->Remove(path); });
    m_pFrame = new CMainFrame;
    m_pFrame->SetDocument(m_pDoc);
    m_pFrame->SetDocManager(m_pDocMgr);
    m_pFrame->SetRecentFileList(m_pRecentFiles.get());
    if (m_pFrame->OnCreate() != 0)
        return false;
    // Without the socket a second start's command is not taken; the program runs as ever.
    m_pChannel = std::make_unique<CCommandChannel>(
        [this](int id) {
            if (CMenuRouter* router = m_pFrame ? m_pFrame->GetMenuRouter() : nullptr)
                router->Execute(id);
        },
        [this] { return m_pFrame && m_pFrame->CanTakeCommand(); });
    m_pChannel->Listen();

    QString file;
    for (qsizetype i = 0; i < m_args.size() && file.isEmpty(); ++i) {
        if (m_args[i] == kCommandOption)
            ++i;   // its value is no file
        else if (!m_args[i].startsWith('-'))
            file = m_args[i];
    }
    if (file.isEmpty()) {
        if (!m_pDoc->OnNewDocument())
            return false;
    } else if (!m_pDocMgr->OpenDocumentFile(file)) {
        // The document has told why. Only a file that is not there ends start-up; one that
        // failed to load leaves the program with an empty, untitled document.
        if (!QFileInfo::exists(file) || !m_pDoc->OnNewDocument())
            return false;
    }

    m_pFrame->showMaximized();
    if (CDrawDC* dc = gf_GetDrawDC(); dc && dc->GetDC(1)) {
        if (CCmdMgr* cmds = gf_GetCmdMgr())
            cmds->Run(QStringLiteral("ZOOM"), 10, 0);
    }

    ReopenLastFile(custom);
    BringBackLeftJob();
    if (auto* frame = qobject_cast<CMainFrame*>(gf_GetMainFrame()); frame && frame->GetSplash())
        frame->GetSplash()->Close();
    WriteFileAssociation();
    if (!cfgRecord()->m_strStartProgram.isEmpty())
        RunProgram(cfgRecord()->m_strStartProgram);
    // No board driver files are installed: the board driver is not part of the program here.
    return true;
}

void CTolvexApp::ReadCfg()
{
    CTolvexCfg* cfg = cfgRecord();
    *cfg = CTolvexCfg();
    gf_SetCfg(cfg);
    const QString path = gf_GetWorkFile(gf_GetCfgFileName());
    if (ReadTolvexCfg(path, cfg))
        return;
    if (QFileInfo::exists(path))
        gf_SetFileAside(path);
    SaveTolvexCfg(path, cfg);
}

void CTolvexApp::OnAppAbout()
{
    const QString manual = gf_GetWorkFile(QStringLiteral("Tolvex2_Manual.CHM"));
    if (QFileInfo(manual).isFile())
        CShellOpen::Open(QUrl::fromLocalFile(manual));
    // Owned by the frame, as every dialog of the program: it centres on it.
    CDlgAbout dlg(gf_GetMainFrame());
    dlg.DoModal();
}

bool CTolvexApp::DoLogin()
{
    // Empty passwords cannot log in, so without an administrator's password nobody could
    // administer the users: a start with login on asks for one (a user file from before the
    // user page asked for it when login was switched on).
    if (QUser* admin = m_pUserMgr ? m_pUserMgr->AdminWithoutPassword() : nullptr)
        return SetAdminPassword(admin);
    CDlgLogin dlg;
    return dlg.DoModal() == IDOK;
}

bool CTolvexApp::SetAdminPassword(QUser* admin)
{
    if (!CDlgPassword::SetAdminPassword(admin))
        return false;
    m_pUserMgr->SetCurUser(admin);
    return true;
}

QString CTolvexApp::FormatLoginLine(const QDateTime& when, const QString& name)
{
    const QDate d = when.date();
    const QTime t = when.time();
    return QStringLiteral("(%1/%2/%3 %4:%5:%6) %7 Login")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second())
        .arg(name);
}

void CTolvexApp::AppendLoginLine()
{
    QFile f(gf_GetWorkFile(QStringLiteral("login.txt")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    f.write((FormatLoginLine(m_clock(), gf_GetCurUserName()) + '\n').toUtf8());
}

void CTolvexApp::BringBackLeftJob()
{
    // A start with a document of its own leaves it alone: opening the job gives it back.
    CFennix* dm = gf_GetFennix();
    if (!dm || !gf_GetCurFileName().isEmpty() || dm->GetChildHead() || !m_pDoc)
        return;
    QString path;
    bool fromFile = false;
    if (!gf_FindLeftJob(path, fromFile))
        return;
    if (fromFile) {
        if (CCmdMgr* cmds = gf_GetCmdMgr())
            cmds->Run(QStringLiteral("FILE"), 0, reinterpret_cast<quintptr>(&path));
        m_pDoc->SyncPathName();
        return;
    }
    // The job's file, where it stands, is this program's while the job is back here.
    if (!path.isEmpty() && !gf_HoldDocumentJob(path))
        return;
    const QString note = gf_BringBackLeftJob(dm, path);
    if (note.isEmpty()) {
        gf_LetGoOfDocumentJob();
        return;
    }
    gf_SetCurFileName(path);
    m_pDoc->SyncPathName();
    m_pDoc->SetModifiedFlag(true);
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->Invalidate();
    AfxMessageBox(note);
}

void CTolvexApp::ReopenLastFile(const CQIniFile& custom)
{
    const QString section = QStringLiteral("LOADTLXFILE");
    QString file = custom.GetValue(section, QStringLiteral("FILE"));
    if (custom.GetValueI(section, QStringLiteral("ENABLE")) == 0 || file.isEmpty())
        return;
    CCmdMgr* cmds = gf_GetCmdMgr();
    if (!cmds)
        return;
    cmds->Run(QStringLiteral("FILE"), 0, reinterpret_cast<quintptr>(&file));
    if (m_pDoc)
        m_pDoc->SyncPathName();
}

void CTolvexApp::WriteFileAssociation()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return;
    const QByteArray mime =
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                   "  <mime-type type=\"")
        + kMimeType
        + "\">\n"
          "    <comment>Tolvex2.0 Document</comment>\n"
          "    <glob pattern=\"*.tlx\"/>\n"
          "  </mime-type>\n"
          "</mime-info>\n";
    const QString mimeDir = data + QStringLiteral("/mime");
    const QString package = mimeDir + QStringLiteral("/packages/Tolvex2.Document.xml");
    // Also when an earlier start could not compile it (the tool was missing then).
    if (writeIfDifferent(package, mime)
        || (QFileInfo::exists(package) && !QFileInfo::exists(mimeDir + QStringLiteral("/mime.cache"))))
        updateMimeDatabase(mimeDir);

    const QString program = QCoreApplication::applicationFilePath();
    const QByteArray desktop = QByteArray("[Desktop Entry]\n"
                                          "Type=Application\n"
                                          "Name=Tolvex2\n"
                                          "Exec=")
                               + DesktopExecQuote(program).toUtf8()
                               + " %f\n"
                                 "MimeType="
                               + kMimeType + ";\n" + "NoDisplay=true\n";
    writeIfDifferent(data + QStringLiteral("/applications/Tolvex2.Document.desktop"), desktop);
}

QString CTolvexApp::DesktopExecQuote(const QString& path)
{
    QString quoted;
    for (QChar c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    // The key's value is itself an escaped string: backslashes are doubled once more.
    quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    // A lone '%' would start a field code.
    quoted.replace(QStringLiteral("%"), QStringLiteral("%%"));
    return '"' + quoted + '"';
}

bool CTolvexApp::RunProgram(const QString& commandLine)
{
    QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty())
        return false;
    const QString program = parts.takeFirst();
    return QProcess::startDetached(program, parts);
}

int CTolvexApp::ExitInstance()
{
    m_pChannel.reset();
    // The frame takes the view and its services with it; the document goes after it.
    delete m_pFrame;
    m_pFrame = nullptr;
    delete m_pDoc;
    m_pDoc = nullptr;
    delete m_pDocMgr;
    m_pDocMgr = nullptr;
    if (m_pLock) {
        m_pLock->unlock();
        m_pLock.reset();
    }
    if (m_pUserMgr) {
        gf_SetUserMgr(nullptr);
        delete m_pUserMgr;
        m_pUserMgr = nullptr;
    }
    if (gf_GetWinApp() == this)
        gf_SetWinApp(nullptr);
    return 0;
}
