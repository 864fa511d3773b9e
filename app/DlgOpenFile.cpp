#include "app/DlgOpenFile.h"

#include "app/TolvexDoc.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/imbrel/DIB.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiScript.h"

#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const QString OWN_FILTER = QStringLiteral("Tolvex files (*.tlx)");

} // namespace

CDlgOpenFile::CDlgOpenFile(bool bOpenFileDialog, const QString& defExt, const QString& fileName,
                           const QString& filter, QWidget* parent)
    : QFileDialog(parent), CCtrlHost(this, IDD), m_bOpen(bOpenFileDialog)
{
    // Never the platform's dialog: the panel needs the widget one, and tests script its loop.
    setOption(QFileDialog::DontUseNativeDialog, true);
    // The overwrite question is asked through the kit's message box.
    setOption(QFileDialog::DontConfirmOverwrite, true);
    setAcceptMode(m_bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(m_bOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    SetFilter(filter.isEmpty() ? OWN_FILTER : filter);
    SetDefExt(defExt);
    if (!fileName.isEmpty())
        SetFileName(fileName);
    BuildPanel();
    connect(this, &QFileDialog::currentChanged, this, &CDlgOpenFile::OnSelChange);
}

CDlgOpenFile::~CDlgOpenFile() = default;

void CDlgOpenFile::SetFilter(const QString& filter)
{
    setNameFilter(filter);
}

void CDlgOpenFile::SetFileName(const QString& name)
{
    if (name.isEmpty())
        return;
    const QFileInfo info(name);
    if (info.isAbsolute())
        setDirectory(info.absolutePath());
    selectFile(info.fileName());
}

void CDlgOpenFile::BuildPanel()
{
    auto* panel = new QWidget(this);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);

    auto* left = new QVBoxLayout;
    left->addWidget(AddCheck(IDC_CHECK_SHOWPRE, QStringLiteral("Show preview")));
    m_pFrame = new QFrame(panel);
    m_pFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    m_pFrame->setMinimumSize(200, 165);
    m_pFrame->installEventFilter(this);
    Bind(IDC_PREVIEW, m_pFrame);
    left->addWidget(m_pFrame);
    left->addWidget(AddCheck(IDC_CHECK_SAVEPRE, QStringLiteral("Save preview")));
    QGroupBox* type = AddGroup(IDC_STATIC_SAVETYPE, QStringLiteral("Save type"));
    auto* typeBox = new QVBoxLayout(type);
    typeBox->addWidget(AddRadio(IDC_RADIO_SAVEALL, QStringLiteral("Save all"), true));
    typeBox->addWidget(AddRadio(IDC_RADIO_SAVEPICK, QStringLiteral("Save pick")));
    left->addWidget(type);
    left->addStretch(1);
    row->addLayout(left);

    QGroupBox* info = AddGroup(IDC_FILEINFO, QStringLiteral("File information"));
    auto* form = new QFormLayout(info);
    const auto addRow = [&](int labelId, const QString& text, QWidget* edit) {
        form->addRow(AddStatic(labelId, text), edit);
    };
    QLineEdit* size = AddEdit(IDC_EDIT_SIZE);
    size->setReadOnly(true);
    addRow(IDC_STATIC_SIZE, QStringLiteral("Size"), size);
    QLineEdit* version = AddEdit(IDC_EDIT_VERSION);
    version->setReadOnly(true);
    addRow(IDC_STATIC_VERSION, QStringLiteral("Version"), version);
    addRow(IDC_STATIC_AUTHOR, QStringLiteral("Author"), AddEdit(IDC_EDIT_AUTHOR));
    addRow(IDC_STATIC_DATE, QStringLiteral("Date"), AddEdit(IDC_EDIT_DATE));
    addRow(IDC_STATIC_COMMENT, QStringLiteral("Comment"), AddMultiEdit(IDC_EDIT_COMMENT));
    row->addWidget(info, 1);

    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);
    else if (layout())
        layout()->addWidget(panel);

    HandleClick(IDC_RADIO_SAVEALL, [this] {
        if (!m_bOpen) {
            m_nSaveType = 0;
            UpdateData(true);
        }
    });
    HandleClick(IDC_RADIO_SAVEPICK, [this] {
        if (!m_bOpen) {
            m_nSaveType = 1;
            UpdateData(true);
        }
    });
    HandleClick(IDC_CHECK_SHOWPRE, [this] {
        UpdateData(true);
        update();
        PaintPreview();
    });
}

bool CDlgOpenFile::OnInitDialog()
{
    const struct { int id; const char* key; const char* text; } captions[] = {
        {IDC_CHECK_SHOWPRE, "CHECK_SHOWPRE", "Show preview"},
        {IDC_CHECK_SAVEPRE, "CHECK_SAVEPRE", "Save preview"},
        {IDC_STATIC_SAVETYPE, "STATIC_SAVETYPE", "Save type"},
        {IDC_RADIO_SAVEALL, "RADIO_SAVEALL", "Save all"},
        {IDC_RADIO_SAVEPICK, "RADIO_SAVEPICK", "Save pick"},
        {IDC_FILEINFO, "FILEINFO", "File information"},
        {IDC_STATIC_SIZE, "SIZE", "Size"},
        {IDC_STATIC_VERSION, "VERSION", "Version"},
        {IDC_STATIC_AUTHOR, "AUTHOR", "Author"},
        {IDC_STATIC_DATE, "DATE", "Date"},
        {IDC_STATIC_COMMENT, "COMMENT", "Comment"},
    };
    for (const auto& c : captions)
        SetDlgItemText(c.id, gf_Str(QString::fromLatin1(c.key), QString::fromLatin1(c.text)));

    ShowDlgItem(IDC_CHECK_SHOWPRE, m_bOpen);
    ShowDlgItem(IDC_CHECK_SAVEPRE, !m_bOpen);
    EnableDlgItem(IDC_EDIT_AUTHOR, !m_bOpen);
    EnableDlgItem(IDC_EDIT_DATE, !m_bOpen);
    EnableDlgItem(IDC_EDIT_COMMENT, !m_bOpen);
    ShowDlgItem(IDC_STATIC_SAVETYPE, !m_bOpen);
    ShowDlgItem(IDC_RADIO_SAVEALL, !m_bOpen);
    ShowDlgItem(IDC_RADIO_SAVEPICK, !m_bOpen);

    if (const CTolvexDoc* doc = CTolvexDoc::GetActiveDoc()) {
        m_strAuthor = doc->GetAuthor();
        m_strDate = doc->GetDate();
        m_strComment = doc->GetComment();
        m_bSavePreview = (doc->GetSaveFlags() & CTolvexDoc::SAVE_PREVIEW) ? 1 : 0;
        m_nSaveType = (doc->GetSaveFlags() & CTolvexDoc::SAVE_PICKONLY) ? 1 : 0;
    }
    UpdateData(false);
    return true;
}

void CDlgOpenFile::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_CHECK_SHOWPRE, m_bShowPreview);
    DDX_Check(pDX, IDC_CHECK_SAVEPRE, m_bSavePreview);
    DDX_Text(pDX, IDC_EDIT_SIZE, m_strSize);
    DDX_Text(pDX, IDC_EDIT_VERSION, m_strVersion);
    DDX_Text(pDX, IDC_EDIT_AUTHOR, m_strAuthor);
    DDX_Text(pDX, IDC_EDIT_DATE, m_strDate);
    DDX_Text(pDX, IDC_EDIT_COMMENT, m_strComment);
    DDX_Radio(pDX, IDC_RADIO_SAVEALL, m_nSaveType);
}

int CDlgOpenFile::DoModal()
{
    m_strChosen.clear();
    CreateWindow();
    const int result = CUiScript::Exec(this);
    DestroyWindow();
    return result == QDialog::Accepted ? IDOK : IDCANCEL;
}

QString CDlgOpenFile::GetPathName() const
{
    return m_strChosen.isEmpty() ? selectedFiles().value(0) : m_strChosen;
}

QString CDlgOpenFile::GetFileExt() const
{
    return QFileInfo(GetPathName()).suffix();
}

QString CDlgOpenFile::FormatFileSize(qint64 bytes)
{
    const qint64 k = bytes / 1024;
    if (k <= 0)
        return QStringLiteral("%1B").arg(bytes);
    const double m = double(k) / 1024.0;
    if (m > 1.0)
        return QString::asprintf("%.2fMB", m);
    return QStringLiteral("%1K").arg(k);
}

QRect CDlgOpenFile::PreviewRect(const QSize& box, const QSize& image)
{
    const QSize area(qMax(1, box.width()), qMax(1, box.height()));
    QSize size = image;
    if (image.width() > area.width() || image.height() > area.height())
        size = image.scaled(area, Qt::KeepAspectRatio);
    size = size.expandedTo(QSize(1, 1)).boundedTo(area);
    return QRect(QPoint(area.width() / 2 - size.width() / 2, area.height() / 2 - size.height() / 2), size);
}

void CDlgOpenFile::OnSelChange(const QString& path)
{
    if (!m_bOpen)
        return;
    m_pPreview.reset();
    const QFileInfo info(path);
    m_strSize = info.isFile() ? FormatFileSize(info.size()) : QString();
    quint32 version = 0;
    m_strVersion = GetTlxFileVersion(path, version) == 0 ? QString::number(version) : QString();
    UpdateData(false);
    QString author, date, comment;
    if (GetTlxFileInfo(path, author, date, comment) == 0) {
        m_strAuthor = author;
        m_strDate = date;
        m_strComment = comment;
        UpdateData(false);
    }
    if (m_bShowPreview)
        m_pPreview.reset(GetDibPreview(path));
    PaintPreview();
}

void CDlgOpenFile::OnFileOK()
{
    UpdateData(true);
    // The strings shown in open mode are the chosen file's: they reach the document only once
    // that file has opened, never the document still open, whose save may follow.
    CTolvexDoc* doc = CTolvexDoc::GetActiveDoc();
    if (!doc || m_bOpen)
        return;
    doc->SetFileInfo(m_strAuthor, m_strDate, m_strComment);
    int flags = doc->GetSaveFlags() & ~(CTolvexDoc::SAVE_PREVIEW | CTolvexDoc::SAVE_PICKONLY);
    if (m_bSavePreview)
        flags |= CTolvexDoc::SAVE_PREVIEW;
    if (m_nSaveType == 1)
        flags |= CTolvexDoc::SAVE_PICKONLY;
    doc->SetSaveFlags(flags);
}

void CDlgOpenFile::accept()
{
    const QString path = selectedFiles().value(0);
    const QFileInfo info(path);
    if (!path.isEmpty() && !info.isDir()) {
        // The checks the widget dialog would make with boxes of its own, through the kit's boxes.
        if (m_bOpen && !info.exists()) {
            ::MessageBox(this, gf_Str(QStringLiteral("FILENOTFOUND"), QStringLiteral("%1\nFile not found.")).arg(path),
                       windowTitle(), MB_OK | MB_ICONWARNING);
            return;
        }
        if (!m_bOpen && info.exists()
            && ::MessageBox(this,
                          gf_Str(QStringLiteral("FILEREPLACE"),
                                 QStringLiteral("%1 already exists.\nDo you want to replace it?")).arg(path),
                          windowTitle(), MB_YESNO | MB_ICONWARNING) != IDYES)
            return;
        m_strChosen = path;
        OnFileOK();
    }
    QFileDialog::accept();
}

void CDlgOpenFile::PaintPreview()
{
    if (m_pFrame)
        m_pFrame->update();
}

bool CDlgOpenFile::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pFrame && event->type() == QEvent::Paint) {
        const bool handled = QFileDialog::eventFilter(watched, event);
        DrawPreview(m_pFrame);
        return handled;
    }
    return QFileDialog::eventFilter(watched, event);
}

void CDlgOpenFile::DrawPreview(QFrame* frame)
{
    if (!m_bOpen)
        return;
    const QRect r = frame->contentsRect().adjusted(2, 2, -2, -2);
    QPainter painter(frame);
    painter.setClipRect(r);
    painter.fillRect(r, frame->palette().button());
    if (!m_bShowPreview || !m_pPreview)
        return;
    const QRect target = PreviewRect(r.size(), QSize(m_pPreview->GetWidth(), m_pPreview->GetHeight()));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_pPreview->DrawDIB(&painter, target.translated(r.topLeft()));
}
