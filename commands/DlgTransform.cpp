#include "commands/DlgTransform.h"

#include "commands/EditIcons.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/config/Language.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

struct PageButton
{
    int id;
    int icon;
};

const PageButton BUTTONS[] = {
    {CDlgTransform::IDC_POSITION, 206}, {CDlgTransform::IDC_ROTATE, 279}, {CDlgTransform::IDC_SCALE, 282},
    {CDlgTransform::IDC_SIZE, 280},     {CDlgTransform::IDC_SHEAR, 281},
};

} // namespace

CDlgTransform::CDlgTransform(QWidget* parent) : CDialog(IDD, parent), m_pFrame(new QWidget(this))
{
    auto* row = new QHBoxLayout;
    for (const PageButton& b : BUTTONS) {
        // Push-like: one of the five stays down.
        QPushButton* r = AddButton(b.id, QString());
        r->setCheckable(true);
        r->setAutoExclusive(true);
        r->setAutoDefault(false);
        r->setIconSize(QSize(16, 16));
        row->addWidget(r);
        HandleClick(b.id, [this, page = int(&b - BUTTONS)] { OnPageButton(page); });
    }
    row->addStretch();
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    Bind(IDC_FRAME, m_pFrame);
    auto* inFrame = new QVBoxLayout(m_pFrame);
    inFrame->setContentsMargins(0, 0, 0, 0);
    for (int p = PAGE_POSITION; p <= PAGE_SHEAR; ++p)
        inFrame->addWidget(GetPage(p));
    auto* top = new QVBoxLayout(this);
    top->addLayout(row);
    top->addWidget(line);
    top->addWidget(m_pFrame);
}

CDlgTransform::~CDlgTransform()
{
    gf_RemoveEntityWnd(this);
}

CTransPage* CDlgTransform::GetPage(int page)
{
    switch (page) {
    case PAGE_POSITION: return &m_pagePosition;
    case PAGE_ROTATE: return &m_pageRotate;
    case PAGE_SCALE: return &m_pageScale;
    case PAGE_SIZE: return &m_pageSize;
    default: return &m_pageShear;
    }
}

bool CDlgTransform::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(gf_Str(QStringLiteral("TRANSFORM"), QStringLiteral("Transform")));
    for (const PageButton& b : BUTTONS)
        gf_SetEditButtonIcon(GetDlgItem<QPushButton>(b.id), b.icon);
    SetCheck(IDC_POSITION, BST_CHECKED);
    for (int p = PAGE_POSITION; p <= PAGE_SHEAR; ++p)
        GetPage(p)->Create(m_pFrame, true);
    // The pages take turns in one place: it holds the largest, so the panel opens at a size
    // that shows every page whole and keeps it when the page changes.
    QSize largest(0, 0);
    for (int p = PAGE_POSITION; p <= PAGE_SHEAR; ++p)
        largest = largest.expandedTo(GetPage(p)->sizeHint()).expandedTo(GetPage(p)->minimumSizeHint());
    m_pFrame->setMinimumSize(largest);
    for (int p = PAGE_POSITION; p <= PAGE_SHEAR; ++p)
        GetPage(p)->ShowWindow(p == PAGE_POSITION ? SW_SHOW : SW_HIDE);
    return true;
}

void CDlgTransform::OnPageButton(int page)
{
    m_nPage = page;
    const int shown = m_nPage >= PAGE_POSITION && m_nPage < PAGE_SHEAR ? m_nPage : PAGE_SHEAR;
    for (int p = PAGE_POSITION; p <= PAGE_SHEAR; ++p)
        GetPage(p)->ShowWindow(p == shown ? SW_SHOW : SW_HIDE);
}

void CDlgTransform::OnEntityMessage(int msg, quintptr wParam, quintptr lParam)
{
    // Hidden pages too: each shows the current pick when it is chosen.
    for (int p = PAGE_POSITION; p <= PAGE_SHEAR; ++p)
        GetPage(p)->OnEntityMessage(msg, wParam, lParam);
}

void CDlgTransform::closeEvent(QCloseEvent* event)
{
    // The close box hides the panel; it keeps its pages and its registration.
    event->ignore();
    hide();
}

void CDlgTransform::OnDestroy()
{
    for (int p = PAGE_POSITION; p <= PAGE_SHEAR; ++p)
        GetPage(p)->DestroyWindow();
    CDialog::OnDestroy();
}
