#include "app/DlgAbout.h"

#include "app/ShellOpen.h"
#include "app/TolvexApp.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/PathService.h"
#include "platform/plarn/QStaticBmp.h"

#include <QFrame>
#include <QGridLayout>
#include <QMouseEvent>
#include <QUrl>

CDlgAbout::CDlgAbout(QWidget* parent) : CDialog(IDD, parent)
{
    setWindowTitle(QStringLiteral("About"));
    setMouseTracking(true);
    auto* grid = new QGridLayout(this);
    m_pCompanyBmp = new CQStaticBmp(this);
    Bind(IDC_COMPANY_BMP, m_pCompanyBmp);
    grid->addWidget(m_pCompanyBmp, 0, 0, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    // Texts come from the language file: shown as they are, never as markup.
    const auto text = [this](int id) {
        QLabel* label = AddStatic(id, QString());
        label->setTextFormat(Qt::PlainText);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        return label;
    };
    grid->addWidget(text(IDC_PRODUCT), 0, 1);
    grid->addWidget(AddButton(IDOK, QStringLiteral("OK")), 0, 2, Qt::AlignTop);
    QLabel* legal = text(IDC_LEGAL);
    legal->setText(QStringLiteral("All rights reserved."));
    grid->addWidget(legal, 1, 1, 1, 2);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 2, 0, 1, 3);
    grid->addWidget(text(IDC_COMPANY), 3, 0, 1, 3);
    m_pWebSite = text(IDC_WEBSITE);
    grid->addWidget(m_pWebSite, 4, 0, 1, 3);
}

QString CDlgAbout::GetProductLine()
{
    const QString product = gf_Str(QStringLiteral("TOLVEX"), QStringLiteral("TOLVEX"));
    const QString title = gf_Str(QStringLiteral("TITLE"), QString());
    if (title.isEmpty())
        return product + CTolvexApp::GetVersionString();
    return product + ' ' + title;
}

bool CDlgAbout::IsWebAddress(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    return scheme.compare(QStringLiteral("http"), Qt::CaseInsensitive) == 0
           || scheme.compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0;
}

bool CDlgAbout::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_linkColor = QColor::fromRgb(LINK_COLOR);
    m_bLinkHover = false;
    OnCtlColor();
    SetWindowText(gf_Str(QStringLiteral("ABOUT"), QStringLiteral("About"))
                  + gf_Str(QStringLiteral("TOLVEX"), QStringLiteral("TOLVEX")));
    SetDlgItemText(IDOK, gf_Str(QStringLiteral("IDOK"), QStringLiteral("&OK")));
    SetDlgItemText(IDC_COMPANY, gf_Str(QStringLiteral("COMPANY"), QString()));
    SetDlgItemText(IDC_PRODUCT, GetProductLine());
    m_pCompanyBmp->m_nSizeMode = CQStaticBmp::SIZE_TO_BITMAP;
    if (!m_pCompanyBmp->LoadBitmapsFile(gf_GetWorkFile(QStringLiteral("res/Company.bmp"))))
        m_pCompanyBmp->LoadBitmapsFile(gf_GetWorkFile(QStringLiteral("Company.bmp")));
    SetDlgItemText(IDC_WEBSITE, gf_Str(QStringLiteral("WEBSIBE"), QString()));
    unsetCursor();
    return true;
}

void CDlgAbout::OnCtlColor()
{
    QPalette pal = m_pWebSite->palette();
    pal.setColor(QPalette::WindowText, m_linkColor);
    m_pWebSite->setPalette(pal);
}

void CDlgAbout::OnMouseMove(const QPoint& point)
{
    const QRect link(m_pWebSite->mapToGlobal(QPoint(0, 0)), m_pWebSite->size());
    const bool inside = link.contains(mapToGlobal(point));
    const bool changed = inside != m_bLinkHover;
    m_bLinkHover = inside;
    m_linkColor = QColor::fromRgb(inside ? LINK_HOVER_COLOR : LINK_COLOR);
    if (!inside)
        setCursor(Qt::ArrowCursor);
    if (changed) {
        OnCtlColor();
        m_pWebSite->update();
    }
}

void CDlgAbout::OnLButtonUp(const QPoint&)
{
    if (!m_bLinkHover)
        return;
    const QString address = gf_Str(QStringLiteral("WEBSIBE"), QString()).trimmed();
    if (IsWebAddress(address))
        CShellOpen::Open(QUrl(address, QUrl::StrictMode));
}

void CDlgAbout::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event->position().toPoint());
    CDialog::mouseMoveEvent(event);
}

void CDlgAbout::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->position().toPoint());
    CDialog::mouseReleaseEvent(event);
}
