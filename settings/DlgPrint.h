#pragma once

// The print dialog: printer (the system's printers, or a PDF file), copies and collation, the
// range (all or picked entities) and the page setup over the printer's paper. On OK the range is
// read again, so extent, natural size and placed box follow the radio the operator left; the
// chosen printer is then ready in GetPrinter(). The layout is not owned and outlives the dialog.

#include "platform/ui/Dialog.h"

#include <QString>

#include <memory>

class CDlgPageSetup;
class CPrintLayout;
class QPrinter;

class CDlgPrint : public CDialog
{
    Q_OBJECT

public:
    enum { IDD = 2050 };
    enum Ctrl {
        IDC_PRINT_GROUP = 1075, IDC_NAME_LABEL = 1093, IDC_PRINTER = 1139, IDC_ATTRIB = 1025,
        IDC_STYLE_LABEL = 1094, IDC_STATUS_LABEL = 1095, IDC_WHERE_LABEL = 1097, IDC_REMARK_LABEL = 1096,
        IDC_STYLE = 1098, IDC_STATUS = 1099, IDC_WHERE = 1101, IDC_REMARK = 1100,
        IDC_COPY_GROUP = 1073, IDC_COPIES_LABEL = 1092, IDC_COPIES = 1154, IDC_COLLATE = 1041,
        IDC_RANGE_GROUP = 1072, IDC_PRINTALL = 1056, IDC_PRINTSEL = 1057, IDC_PAGESETUP = 1288,
    };

    CDlgPrint(CPrintLayout* layout, QWidget* parent = nullptr);
    ~CDlgPrint() override;

    // The printer as chosen (the default printer, or a PDF file when the system has none).
    QPrinter* GetPrinter() const { return m_pPrinter.get(); }
    CDlgPageSetup* GetPageSetup() const { return m_pPageSetup.get(); }
    // The PDF file written when "PDF file" is chosen; asked for on OK when empty.
    QString m_strPdfFile;

    // Takes the range into the layout and places the picture: the extent, the natural size
    // (1 x 1 when nothing is printed) and the placed box follow it.
    void SyncRange(bool all);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnPrinterChanged();
    void OnAttrib();
    void OnPageSetup();
    // Points the printer at the combo's choice: a named printer or PDF output.
    void ApplyPrinterChoice();
    bool IsPdfChosen() const;

    CPrintLayout* m_pLayout;
    std::unique_ptr<CDlgPageSetup> m_pPageSetup;
    std::unique_ptr<QPrinter> m_pPrinter;
    int m_bPrintAll = 1;
};
