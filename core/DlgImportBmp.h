#pragma once

// The bitmap import file dialog: a non-native file dialog with a preview panel beside it, used by
// the bitmap import command and by the bitmap page to choose a picture. Whatever flags and filter
// a caller passes, it uses its own picture filter. Its two boxes start from the configuration
// (show preview, put to centre) and are written back there when it closes, on OK and Cancel alike
// (the file is not saved). While "show preview" is set, the selected picture is previewed: at its
// own size when it fits, else scaled into the frame keeping its proportions, centred.

#include "platform/imbrel/DIB.h"
#include "platform/ui/CtrlHost.h"

#include <QFileDialog>
#include <QRect>
#include <QSize>

class QFrame;

class CDlgImportBmp : public QFileDialog, public CCtrlHost
{
    Q_OBJECT

public:
    enum { IDD = 134 };
    enum { IDC_PREVIEW = 1007, IDC_SHOWPREVIEW = 1010, IDC_CENTER = 1052, IDC_DXFINCH = 3161 };

    // The platform's six arguments; only open mode and the parent are used.
    explicit CDlgImportBmp(bool bOpenFileDialog = true, const QString& defExt = QString(),
                           const QString& fileName = QString(), unsigned flags = 0,
                           const QString& filter = QString(), QWidget* parent = nullptr);
    ~CDlgImportBmp() override;

    // Runs through the kit's modal scripts; IDOK when a file was chosen.
    int DoModal();
    // After IDOK: the full path and the name without folder.
    QString GetPathName() const;
    QString GetFileName() const;

    int m_bShowPreview = 1;
    int m_bPutToCenter = 0;

    const CDIB& GetPreview() const { return m_preview; }
    // The selection moved to path: the preview follows while it is shown.
    void OnSelChange(const QString& path);
    // Where a w x h picture is drawn in the frame rectangle r (already shrunk by the margin).
    static QRect PreviewRect(const QRect& r, const QSize& image);
    // The name filters of the dialog.
    static QStringList Filters();

    void accept() override;

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DrawPreview();

    bool m_bOpen;
    QFrame* m_pFrame = nullptr;
    QString m_strChosen;
    QString m_strSelected;
    CDIB m_preview;
};
