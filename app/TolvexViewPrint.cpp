// The view's printing: File > Print, print direct and print preview.

#include "app/TolvexView.h"

#include "settings/DlgPrint.h"
#include "settings/PrintLayout.h"

#include "platform/fennix/config/Language.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiScript.h"

#include <QDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QVBoxLayout>

namespace {

void ReportNothing(QWidget* parent)
{
    MessageBox(parent, gf_Str("PRINT_NOTHING", QStringLiteral("There is nothing to print.")), QString(), MB_OK);
}

void ReportFailure(QWidget* parent, const QPrinter* printer)
{
    const QString where = printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName()
                                                                        : printer->printerName();
    MessageBox(parent, gf_Str("PRINT_FAILED", QStringLiteral("Printing to %1 failed.")).arg(where), QString(), MB_OK);
}

} // namespace

int CTolvexView::OnPrint(QPrinter* printer)
{
    if (!m_pDrawDC || !m_pPrintLayout || !printer)
        return 0;
    s_bDrawing = 1;
    const int r = m_pPrintLayout->PrintTo(printer);
    s_bDrawing = 0;
    return r;
}

void CTolvexView::OnFilePrint()
{
    CDlgPrint dlg(m_pPrintLayout.get(), this);
    if (dlg.DoModal() != IDOK)
        return;
    switch (OnPrint(dlg.GetPrinter())) {
    case CPrintLayout::PRINT_NOTHING: ReportNothing(this); break;
    case CPrintLayout::PRINT_FAILED: ReportFailure(this, dlg.GetPrinter()); break;
    default: break;
    }
}

void CTolvexView::OnFilePrintDirect()
{
    // The printer and page setup a new print dialog starts with, without showing it.
    CDlgPrint dlg(m_pPrintLayout.get(), this);
    QPrinter* printer = dlg.GetPrinter();
    if (printer->outputFormat() == QPrinter::PdfFormat && printer->outputFileName().isEmpty()) {
        // Without a printer there is nowhere to print directly: the dialog asks for a file.
        OnFilePrint();
        return;
    }
    switch (OnPrint(printer)) {
    case CPrintLayout::PRINT_NOTHING: ReportNothing(this); break;
    case CPrintLayout::PRINT_FAILED: ReportFailure(this, printer); break;
    default: break;
    }
}

void CTolvexView::OnFilePrintPreview()
{
    CDlgPrint setup(m_pPrintLayout.get(), this);
    if (!m_pPrintLayout->HasSomethingToPrint()) {
        ReportNothing(this);
        return;
    }
    QDialog dlg(this);
    dlg.setWindowTitle(gf_Str("PRINTPREVIEW", QStringLiteral("Print preview")));
    auto* preview = new QPrintPreviewWidget(setup.GetPrinter(), &dlg);
    preview->setObjectName(QStringLiteral("PrintPreview"));
    connect(preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) { OnPrint(p); });
    auto* box = new QVBoxLayout(&dlg);
    box->addWidget(preview);
    dlg.resize(700, 800);
    preview->updatePreview();
    CUiScript::Exec(&dlg);
}
