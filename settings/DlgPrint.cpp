#include "settings/DlgPrint.h"

#include "settings/DlgPageSetup.h"
#include "settings/PagePreviewWnd.h"
#include "settings/PrintLayout.h"

#include "platform/fennix/config/Language.h"
#include "platform/ui/UiScript.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QVBoxLayout>

namespace {

// Item data of the printer list: the PDF entry has no printer behind it.
constexpr qintptr PDF_ITEM = -1;
// PDF pages are drawn at this resolution: fine enough for marking drawings, small buffers.
constexpr int PDF_DPI = 300;

QString StateText(QPrinter::PrinterState s)
{
    switch (s) {
    case QPrinter::Idle: return gf_Str("PRINTER_IDLE", QStringLiteral("Ready"));
    case QPrinter::Active: return gf_Str("PRINTER_ACTIVE", QStringLiteral("Printing"));
    case QPrinter::Aborted: return gf_Str("PRINTER_ABORTED", QStringLiteral("Aborted"));
    case QPrinter::Error: return gf_Str("PRINTER_ERROR", QStringLiteral("Error"));
    }
    return QString();
}

} // namespace

CDlgPrint::CDlgPrint(CPrintLayout* layout, QWidget* parent)
    : CDialog(IDD, parent), m_pLayout(layout), m_pPageSetup(std::make_unique<CDlgPageSetup>()),
      m_pPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    auto* pg = new QGridLayout(AddGroup(IDC_PRINT_GROUP, QString()));
    pg->addWidget(AddStatic(IDC_NAME_LABEL, QString()), 0, 0);
    pg->addWidget(AddCombo(IDC_PRINTER), 0, 1);
    pg->addWidget(AddButton(IDC_ATTRIB, QString()), 0, 2);
    const int labels[][2] = {{IDC_STYLE_LABEL, IDC_STYLE}, {IDC_STATUS_LABEL, IDC_STATUS},
                             {IDC_WHERE_LABEL, IDC_WHERE}, {IDC_REMARK_LABEL, IDC_REMARK}};
    int row = 1;
    for (const auto& l : labels) {
        pg->addWidget(AddStatic(l[0], QString()), row, 0);
        pg->addWidget(AddStatic(l[1], QString()), row, 1, 1, 2);
        ++row;
    }
    auto* cg = new QGridLayout(AddGroup(IDC_COPY_GROUP, QString()));
    cg->addWidget(AddStatic(IDC_COPIES_LABEL, QString()), 0, 0);
    cg->addWidget(AddEdit(IDC_COPIES), 0, 1);
    cg->addWidget(AddCheck(IDC_COLLATE, QString()), 1, 0, 1, 2);
    auto* rg = new QVBoxLayout(AddGroup(IDC_RANGE_GROUP, QString()));
    rg->addWidget(AddRadio(IDC_PRINTALL, QString(), true));
    rg->addWidget(AddRadio(IDC_PRINTSEL, QString()));
    auto* lower = new QHBoxLayout;
    lower->addWidget(GetDlgItem<QGroupBox>(IDC_RANGE_GROUP));
    lower->addWidget(GetDlgItem<QGroupBox>(IDC_COPY_GROUP));
    auto* box = new QVBoxLayout(this);
    box->addWidget(GetDlgItem<QGroupBox>(IDC_PRINT_GROUP));
    box->addLayout(lower);
    auto* buttons = AddOkCancelRow(QStringLiteral("&OK"), QStringLiteral("&Cancel"));
    buttons->insertWidget(0, AddButton(IDC_PAGESETUP, QString()));
    box->addLayout(buttons);

    HandleControl(IDC_PRINTER, CBN_SELCHANGE, [this] { OnPrinterChanged(); });
    HandleClick(IDC_ATTRIB, [this] { OnAttrib(); });
    HandleClick(IDC_PAGESETUP, [this] { OnPageSetup(); });

    // The printer starts as the system's default one, or PDF output when there is none.
    const QPrinterInfo def = QPrinterInfo::defaultPrinter();
    if (def.isNull()) {
        m_pPrinter->setOutputFormat(QPrinter::PdfFormat);
        m_pPrinter->setResolution(PDF_DPI);
    } else {
        m_pPrinter->setPrinterName(def.printerName());
    }
    m_pPageSetup->SetPageLayout(m_pPrinter->pageLayout());
    if (m_pLayout)
        SyncRange(m_pLayout->IsPrintAll());
}

CDlgPrint::~CDlgPrint() = default;

void CDlgPrint::SyncRange(bool all)
{
    if (!m_pLayout)
        return;
    m_bPrintAll = all ? 1 : 0;
    m_pLayout->SetPrintAll(all);
    m_pLayout->UpdateExtent();
    Box2d copy = m_pLayout->GetExtentMm();
    if (copy.IsEmpty())
        copy.SetBox(1, 1, 1, 1);
    CDlgPageSetup& ps = *m_pPageSetup;
    ps.m_dNaturalWidth = copy.Width();
    ps.m_dNaturalHeight = copy.Height();
    // A chosen position places the new picture again; free placement keeps its offsets.
    ps.GetPreview()->m_dPicWidth = ps.m_dNaturalWidth * ps.m_dScaleX;
    ps.GetPreview()->m_dPicHeight = ps.m_dNaturalHeight * ps.m_dScaleY;
    ps.ApplyPosition(ps.m_nPosition);
    ps.GetPlacedBox(copy);
    // Nothing to print leaves no place on the paper, so nothing can be sent.
    if (m_pLayout->GetExtent().IsEmpty())
        copy.EmptyBox();
    m_pLayout->SetPlacedBox(copy);
}

bool CDlgPrint::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(gf_Str("PRINTER", QStringLiteral("Printer")));
    SetDlgItemText(IDC_PRINT_GROUP, gf_Str("PRINT", QStringLiteral("Print")));
    SetDlgItemText(IDC_NAME_LABEL, gf_Str("NAME", QStringLiteral("Name")) + QStringLiteral("(&N)"));
    SetDlgItemText(IDC_ATTRIB, gf_Str("ATTRIB", QStringLiteral("Attrib")) + QStringLiteral("(&P)"));
    SetDlgItemText(IDC_STYLE_LABEL, gf_Str("STYLE", QStringLiteral("Style")) + QStringLiteral(":"));
    SetDlgItemText(IDC_STATUS_LABEL, gf_Str("STATUS", QStringLiteral("Status")) + QStringLiteral(":"));
    SetDlgItemText(IDC_WHERE_LABEL, gf_Str("POSITION", QStringLiteral("Position")) + QStringLiteral(":"));
    SetDlgItemText(IDC_REMARK_LABEL, gf_Str("REMARK", QStringLiteral("Remark")) + QStringLiteral(":"));
    SetDlgItemText(IDC_COPY_GROUP, gf_Str("COPYNUM", QStringLiteral("Copy num")));
    SetDlgItemText(IDC_COPIES_LABEL, gf_Str("PRINTCOPYNUM", QStringLiteral("Print copy num")) + QStringLiteral("(&C):"));
    SetDlgItemText(IDC_COLLATE, gf_Str("AUTOPAGE", QStringLiteral("Auto page")) + QStringLiteral("(&O)"));
    SetDlgItemText(IDC_RANGE_GROUP, gf_Str("PRINTRANGE", QStringLiteral("Print range")));
    SetDlgItemText(IDC_PRINTALL, gf_Str("PRINTALL", QStringLiteral("Print all")) + QStringLiteral("(&A)"));
    SetDlgItemText(IDC_PRINTSEL, gf_Str("PRINTSEL", QStringLiteral("Print select")) + QStringLiteral("(&S)"));
    SetDlgItemText(IDC_PAGESETUP, gf_Str("PAGESETUP", QStringLiteral("Page setup")));
    SetDlgItemText(IDOK, gf_Str("IDOK", "&OK"));
    SetDlgItemText(IDCANCEL, gf_Str("IDCANCEL", "&Cancel"));

    ResetContent(IDC_PRINTER);
    int sel = -1;
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    for (int i = 0; i < printers.size(); ++i) {
        AddString(IDC_PRINTER, printers[i].printerName());
        SetItemData(IDC_PRINTER, i, i);
        if (m_pPrinter->outputFormat() == QPrinter::NativeFormat &&
            printers[i].printerName() == m_pPrinter->printerName())
            sel = i;
    }
    const int pdf = AddString(IDC_PRINTER, gf_Str("PDFFILE", QStringLiteral("PDF file")));
    SetItemData(IDC_PRINTER, pdf, PDF_ITEM);
    SetCurSel(IDC_PRINTER, sel >= 0 ? sel : pdf);
    OnPrinterChanged();
    SetDlgItemInt(IDC_COPIES, std::max(1, m_pPrinter->copyCount()));
    SetCheck(IDC_COLLATE, m_pPrinter->collateCopies() ? BST_CHECKED : BST_UNCHECKED);
    SetRadioIndex(IDC_PRINTALL, m_bPrintAll ? 0 : 1);
    return true;
}

bool CDlgPrint::IsPdfChosen() const
{
    return GetItemData(IDC_PRINTER, GetCurSel(IDC_PRINTER)) == PDF_ITEM;
}

void CDlgPrint::ApplyPrinterChoice()
{
    if (IsPdfChosen()) {
        m_pPrinter->setOutputFormat(QPrinter::PdfFormat);
        m_pPrinter->setResolution(PDF_DPI);
        return;
    }
    m_pPrinter->setOutputFormat(QPrinter::NativeFormat);
    m_pPrinter->setPrinterName(GetItemText(IDC_PRINTER, GetCurSel(IDC_PRINTER)));
}

void CDlgPrint::OnPrinterChanged()
{
    ApplyPrinterChoice();
    QString style, status, where, remark;
    if (IsPdfChosen()) {
        style = QStringLiteral("PDF");
        status = StateText(QPrinter::Idle);
    } else {
        const QPrinterInfo info = QPrinterInfo::printerInfo(m_pPrinter->printerName());
        style = info.makeAndModel();
        status = StateText(info.state());
        where = info.location();
        remark = info.description();
    }
    SetDlgItemText(IDC_STYLE, style);
    SetDlgItemText(IDC_STATUS, status);
    SetDlgItemText(IDC_WHERE, where);
    SetDlgItemText(IDC_REMARK, remark);
    m_pPageSetup->SetPageLayout(m_pPrinter->pageLayout());
}

void CDlgPrint::OnAttrib()
{
    ApplyPrinterChoice();
    QPageSetupDialog dlg(m_pPrinter.get(), this);
    if (CUiScript::Exec(&dlg) == QDialog::Accepted)
        m_pPageSetup->SetPageLayout(m_pPrinter->pageLayout());
}

void CDlgPrint::OnPageSetup()
{
    SyncRange(GetCheck(IDC_PRINTALL) == BST_CHECKED);
    CDlgPageSetup& ps = *m_pPageSetup;
    ps.SetPicture(m_pLayout ? m_pLayout->RenderPreview() : QImage());
    ps.SetPageLayout(m_pPrinter->pageLayout());
    if (ps.DoModal() != IDOK)
        return;
    Box2d placed;
    ps.GetPlacedBox(placed);
    if (m_pLayout && !m_pLayout->GetExtent().IsEmpty())
        m_pLayout->SetPlacedBox(placed);
}

void CDlgPrint::OnOK()
{
    ApplyPrinterChoice();
    bool ok = false;
    const int copies = GetDlgItemInt(IDC_COPIES, &ok);
    m_pPrinter->setCopyCount(ok && copies > 0 ? copies : 1);
    m_pPrinter->setCollateCopies(GetCheck(IDC_COLLATE) == BST_CHECKED);
    // The range as the operator left it, whether Page Setup was pressed or not.
    SyncRange(GetCheck(IDC_PRINTALL) == BST_CHECKED);
    if (IsPdfChosen()) {
        if (m_strPdfFile.isEmpty()) {
            QFileDialog fd(this, gf_Str("PDFFILE", QStringLiteral("PDF file")), QString(),
                           QStringLiteral("PDF (*.pdf)"));
            fd.setAcceptMode(QFileDialog::AcceptSave);
            fd.setDefaultSuffix(QStringLiteral("pdf"));
            if (CUiScript::Exec(&fd) != QDialog::Accepted || fd.selectedFiles().isEmpty())
                return;
            m_strPdfFile = fd.selectedFiles().constFirst();
        }
        m_pPrinter->setOutputFileName(m_strPdfFile);
    }
    EndDialog(IDOK);
}
