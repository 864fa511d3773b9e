#pragma once

// Base of the import file dialogs (bitmaps and vector files): a non-native open-file dialog
// with a panel beside it holding the preview frame (1007) and the boxes "Show preview" (1010),
// "Put to center" (1052) and a third box (3161) a derived dialog may use or hide.
//
// - The boxes start from the configuration and are written back to it when the dialog closes,
//   on OK and on Cancel alike (OnDestroy; the configuration file itself is not saved).
// - With "Show preview" on, choosing a file (the selection moving to it, or ticking the box)
//   asks the derived dialog for the picture (LoadPreview); the frame paints it centred, at its
//   own size when it fits, else scaled down keeping its proportions.
// - The filter is the derived dialog's table of rows (display text, patterns separated by ';').
//
// A derived dialog: the filter rows, LoadPreview, and OnInitDialog / SaveBoxes for a box of its
// own (the bitmap dialog hides 3161 in OnInitDialog and saves nothing more).

#include "platform/ui/CtrlHost.h"

#include <QFileDialog>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <memory>

class CDIB;
class QFrame;

class CDlgImportFileBase : public QFileDialog, public CCtrlHost
{
    Q_OBJECT

public:
    enum { IDD = 134 };
    enum {
        IDC_PREVIEW = 1007,
        IDC_CHECK_SHOWPRE = 1010,
        IDC_CHECK_CENTER = 1052,
        IDC_CHECK_OPTION = 3161,
    };
    // One row of the filter: the text shown and its patterns ("*.a;*.b").
    struct FilterRow
    {
        const char* text;
        const char* patterns;
    };

    CDlgImportFileBase(const FilterRow* rows, int count, QWidget* parent = nullptr);
    ~CDlgImportFileBase() override;

    // Runs through the kit's modal scripts; IDOK when a file was chosen, else IDCANCEL.
    int DoModal();
    // After OK: the chosen file's full path and its name without the folder.
    QString GetPathName() const;
    QString GetFileName() const;
    // A name or a path; a path also sets the folder.
    void SetFileName(const QString& name);

    bool IsShowPreview() const { return m_bShowPreview != 0; }
    bool IsPutToCenter() const { return m_bPutCenter != 0; }
    const CDIB* GetPreview() const { return m_pPreview.get(); }
    // The Qt name filters the rows give (text, then the patterns in brackets).
    static QStringList QtFilters(const FilterRow* rows, int count);
    // Where a picture of size image is drawn in a box of size box: its own size when it fits,
    // else scaled down keeping its proportions; centred.
    static QRect PreviewRect(const QSize& box, const QSize& image);

    // The selection moved to path: the preview when "Show preview" is on.
    void OnSelChange(const QString& path);
    void accept() override;

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The picture of the file at path into the preview (SetPreview), or nothing.
    virtual void LoadPreview(const QString& path) = 0;
    // Writes the derived dialog's own boxes into the configuration; the base's are written.
    virtual void SaveBoxes() {}
    void SetPreview(std::unique_ptr<CDIB> preview);
    QString SelectedPath() const;

    int m_bShowPreview = 1;
    int m_bPutCenter = 0;

private:
    void BuildPanel();
    void DrawPreview(QFrame* frame);

    QFrame* m_pFrame = nullptr;
    QString m_strChosen;
    std::unique_ptr<CDIB> m_pPreview;
};
