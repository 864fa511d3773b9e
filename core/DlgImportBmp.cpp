#include "core/DlgImportBmp.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiScript.h"

#include <QEvent>

#include <algorithm>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

CDlgImportBmp::CDlgImportBmp(bool bOpenFileDialog, const QString&, const QString&, unsigned, const QString&,
                             QWidget* parent)
    : QFileDialog(parent), CCtrlHost(this, IDD), m_bOpen(bOpenFileDialog)
{
    // Never the platform's dialog: the panel needs the widget one, and tests script its loop.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(m_bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(m_bOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    setNameFilters(Filters());
    if (const CTolvexCfg* cfg = gf_GetCfg()) {
        m_bShowPreview = cfg->m_bImportPreview ? 1 : 0;
        m_bPutToCenter = cfg->m_bImportCenter ? 1 : 0;
    }

    auto* panel = new QWidget(this);
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    m_pFrame = new QFrame(panel);
    m_pFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    m_pFrame->setMinimumSize(204, 154);
    m_pFrame->installEventFilter(this);
    Bind(IDC_PREVIEW, m_pFrame);
    box->addWidget(m_pFrame);
    box->addWidget(AddCheck(IDC_SHOWPREVIEW, QStringLiteral("Show preview picture")));
    box->addWidget(AddCheck(IDC_CENTER, QStringLiteral("Center to field")));
    box->addWidget(AddCheck(IDC_DXFINCH, QStringLiteral("dxf file unit is inch")));
    box->addStretch(1);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);
    else if (layout())
        layout()->addWidget(panel);

    HandleClick(IDC_SHOWPREVIEW, [this] {
        UpdateData(true);
        // Turning the preview off paints nothing now; the frame clears at its next repaint.
        if (m_bShowPreview)
            OnSelChange(m_strSelected);
    });
    connect(this, &QFileDialog::currentChanged, this, &CDlgImportBmp::OnSelChange);
}

CDlgImportBmp::~CDlgImportBmp() = default;

QStringList CDlgImportBmp::Filters()
{
    // Qt reads the patterns from the brackets, separated by blanks.
    return {
        QStringLiteral("All Image Files (*.bmp *.jpg *.jpeg *.gif *.tga *.png *.tif *.tiff)"),
        QStringLiteral("Bmp Files (*.bmp)"),
        QStringLiteral("Jpg Files (*.jpg)"),
        QStringLiteral("Jpeg Files (*.jpeg)"),
        QStringLiteral("Gif Files(*.gif)"),
        QStringLiteral("Tga (*.tga)"),
        QStringLiteral("Png (*.png)"),
        QStringLiteral("Tif (*.tif)"),
        QStringLiteral("Tiff (*.tiff)"),
    };
}

bool CDlgImportBmp::OnInitDialog()
{
    SetDlgItemText(IDC_SHOWPREVIEW, gf_Str(QStringLiteral("CHECK_SHOWPRE"), QStringLiteral("Show preview")));
    SetDlgItemText(IDC_CENTER, gf_Str(QStringLiteral("CENFIELD"), QStringLiteral("Put to center")));
    ShowDlgItem(IDC_DXFINCH, false);
    UpdateData(false);
    return true;
}

void CDlgImportBmp::OnDestroy()
{
    UpdateData(true);
    if (CTolvexCfg* cfg = gf_GetCfg()) {
        cfg->m_bImportCenter = m_bPutToCenter;
        cfg->m_bImportPreview = m_bShowPreview;
    }
}

void CDlgImportBmp::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_SHOWPREVIEW, m_bShowPreview);
    DDX_Check(pDX, IDC_CENTER, m_bPutToCenter);
}

int CDlgImportBmp::DoModal()
{
    m_strChosen.clear();
    CreateWindow();
    const int result = CUiScript::Exec(this);
    DestroyWindow();
    return result == QDialog::Accepted ? IDOK : IDCANCEL;
}

QString CDlgImportBmp::GetPathName() const
{
    return m_strChosen.isEmpty() ? selectedFiles().value(0) : m_strChosen;
}

QString CDlgImportBmp::GetFileName() const
{
    return QFileInfo(GetPathName()).fileName();
}

void CDlgImportBmp::accept()
{
    const QString path = selectedFiles().value(0);
    const QFileInfo info(path);
    if (!path.isEmpty() && !info.isDir()) {
        if (m_bOpen && !info.exists()) {
            ::MessageBox(this, gf_Str(QStringLiteral("FILENOTFOUND"), QStringLiteral("%1\nFile not found.")).arg(path),
                         windowTitle(), MB_OK | MB_ICONWARNING);
            return;
        }
        m_strChosen = path;
    }
    QFileDialog::accept();
}

void CDlgImportBmp::OnSelChange(const QString& path)
{
    m_strSelected = path;
    if (!m_bShowPreview)
        return;
    // A picture that cannot be read leaves an empty preview: only the frame's colour.
    m_preview.LoadImageFile(path);
    if (m_pFrame)
        m_pFrame->update();
}

QRect CDlgImportBmp::PreviewRect(const QRect& r, const QSize& image)
{
    const int W = std::max(1, r.width()), H = std::max(1, r.height());
    int w = image.width(), h = image.height();
    if (w > r.width() || h > r.height()) {
        const double boxRatio = double(W) / H;
        const double imageRatio = double(image.width()) / std::max(1, image.height());
        if (boxRatio > imageRatio) {
            w = int(H * imageRatio);
            h = H;
        } else {
            w = W;
            h = int(W / imageRatio);
        }
        w = std::max(w, 1);
        h = std::max(h, 1);
    }
    w = std::min(w, r.width());
    h = std::min(h, r.height());
    return QRect(r.left() + r.width() / 2 - w / 2, r.top() + r.height() / 2 - h / 2, w, h);
}

bool CDlgImportBmp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pFrame && event->type() == QEvent::Paint) {
        const bool handled = QFileDialog::eventFilter(watched, event);
        DrawPreview();
        return handled;
    }
    return QFileDialog::eventFilter(watched, event);
}

void CDlgImportBmp::DrawPreview()
{
    if (!m_bOpen || !m_pFrame)
        return;
    const QRect r = m_pFrame->contentsRect().adjusted(2, 2, -2, -2);
    QPainter painter(m_pFrame);
    painter.fillRect(r, m_pFrame->palette().button());
    if (!m_bShowPreview || !m_preview.IsValid())
        return;
    m_preview.DrawDIB(&painter, PreviewRect(r, QSize(m_preview.GetWidth(), m_preview.GetHeight())));
}
