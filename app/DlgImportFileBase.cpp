#include "app/DlgImportFileBase.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/imbrel/DIB.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/UiScript.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

CDlgImportFileBase::CDlgImportFileBase(const FilterRow* rows, int count, QWidget* parent)
    : QFileDialog(parent), CCtrlHost(this, IDD)
{
    // The widget dialog: the panel needs it, and tests script its loop.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    setNameFilters(QtFilters(rows, count));
    if (const CTolvexCfg* cfg = gf_GetCfg()) {
        m_bShowPreview = cfg->m_bImportPreview ? 1 : 0;
        m_bPutCenter = cfg->m_bImportCenter ? 1 : 0;
    }
    BuildPanel();
    connect(this, &QFileDialog::currentChanged, this, &CDlgImportFileBase::OnSelChange);
}

CDlgImportFileBase::~CDlgImportFileBase() = default;

QStringList CDlgImportFileBase::QtFilters(const FilterRow* rows, int count)
{
    // Qt shows the row as it is and reads the patterns from its last brackets, separated by
    // blanks: the brackets of the text hold the row's patterns, so each is shown once.
    QStringList out;
    for (int i = 0; i < count; ++i) {
        const QStringList patterns = QString::fromLatin1(rows[i].patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QString text = QString::fromLatin1(rows[i].text);
        if (const qsizetype open = text.lastIndexOf(QLatin1Char('(')); open >= 0 && text.endsWith(QLatin1Char(')')))
            text.truncate(open);
        else
            text += QLatin1Char(' ');
        out << text + QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

void CDlgImportFileBase::BuildPanel()
{
    auto* panel = new QWidget(this);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    m_pFrame = new QFrame(panel);
    m_pFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    m_pFrame->setMinimumSize(204, 204);   // a 200 x 200 picture inside the 2-pixel margin
    m_pFrame->installEventFilter(this);
    Bind(IDC_PREVIEW, m_pFrame);
    col->addWidget(m_pFrame);
    col->addWidget(AddCheck(IDC_CHECK_SHOWPRE, QStringLiteral("Show preview picture")));
    col->addWidget(AddCheck(IDC_CHECK_CENTER, QStringLiteral("Center to field")));
    col->addWidget(AddCheck(IDC_CHECK_OPTION, QStringLiteral("dxf file unit is inch")));
    col->addStretch(1);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);
    else if (layout())
        layout()->addWidget(panel);

    HandleClick(IDC_CHECK_SHOWPRE, [this] {
        UpdateData(true);
        if (m_bShowPreview)
            LoadPreview(SelectedPath());
        m_pFrame->update();
    });
}

bool CDlgImportFileBase::OnInitDialog()
{
    SetDlgItemText(IDC_CHECK_SHOWPRE, gf_Str(QStringLiteral("CHECK_SHOWPRE"), QStringLiteral("Show preview")));
    SetDlgItemText(IDC_CHECK_CENTER, gf_Str(QStringLiteral("CENFIELD"), QStringLiteral("Put to center")));
    return CCtrlHost::OnInitDialog();
}

void CDlgImportFileBase::OnDestroy()
{
    UpdateData(true);
    if (CTolvexCfg* cfg = gf_GetCfg()) {
        cfg->m_bImportCenter = m_bPutCenter;
        cfg->m_bImportPreview = m_bShowPreview;
    }
    SaveBoxes();
}

void CDlgImportFileBase::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_CHECK_SHOWPRE, m_bShowPreview);
    DDX_Check(pDX, IDC_CHECK_CENTER, m_bPutCenter);
}

int CDlgImportFileBase::DoModal()
{
    m_strChosen.clear();
    CreateWindow();
    const int result = CUiScript::Exec(this);
    DestroyWindow();
    return result == QDialog::Accepted && !m_strChosen.isEmpty() ? IDOK : IDCANCEL;
}

QString CDlgImportFileBase::GetPathName() const
{
    return m_strChosen;
}

QString CDlgImportFileBase::GetFileName() const
{
    return QFileInfo(m_strChosen).fileName();
}

void CDlgImportFileBase::SetFileName(const QString& name)
{
    if (name.isEmpty())
        return;
    const QFileInfo info(name);
    if (info.isAbsolute())
        setDirectory(info.absolutePath());
    selectFile(info.fileName());
}

QString CDlgImportFileBase::SelectedPath() const
{
    return selectedFiles().value(0);
}

void CDlgImportFileBase::accept()
{
    const QString path = SelectedPath();
    const QFileInfo info(path);
    if (info.isDir()) {
        QFileDialog::accept();   // goes into the folder and stays open
        return;
    }
    if (path.isEmpty() || !info.isFile())
        return;   // a missing name is no choice
    UpdateData(true);
    m_strChosen = info.absoluteFilePath();
    QFileDialog::accept();
}

void CDlgImportFileBase::OnSelChange(const QString& path)
{
    if (m_bShowPreview && QFileInfo(path).isFile())
        LoadPreview(path);
    if (m_pFrame)
        m_pFrame->update();
}

void CDlgImportFileBase::SetPreview(std::unique_ptr<CDIB> preview)
{
    m_pPreview = std::move(preview);
}

QRect CDlgImportFileBase::PreviewRect(const QSize& box, const QSize& image)
{
    const QSize area(qMax(1, box.width()), qMax(1, box.height()));
    QSize size = image;
    if (image.width() > area.width() || image.height() > area.height())
        size = image.scaled(area, Qt::KeepAspectRatio);
    size = size.expandedTo(QSize(1, 1)).boundedTo(area);
    return QRect(QPoint(area.width() / 2 - size.width() / 2, area.height() / 2 - size.height() / 2), size);
}

bool CDlgImportFileBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pFrame && event->type() == QEvent::Paint) {
        const bool handled = QFileDialog::eventFilter(watched, event);
        DrawPreview(m_pFrame);
        return handled;
    }
    return QFileDialog::eventFilter(watched, event);
}

void CDlgImportFileBase::DrawPreview(QFrame* frame)
{
    const QRect r = frame->contentsRect().adjusted(2, 2, -2, -2);
    QPainter painter(frame);
    painter.setClipRect(r);
    painter.fillRect(r, frame->palette().button());
    if (!m_bShowPreview || !m_pPreview || !m_pPreview->IsValid())
        return;
    const QRect target = PreviewRect(r.size(), QSize(m_pPreview->GetWidth(), m_pPreview->GetHeight()));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_pPreview->DrawDIB(&painter, target.translated(r.topLeft()));
}
