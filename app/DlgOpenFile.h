#pragma once

// The file dialog for document files: a non-native file dialog with a panel beside it. Open
// mode shows the selected file's size, its format version, its stored author, date and comment
// and its preview; save mode lets the operator edit the author, date and comment and choose whether a preview
// is stored and whether all or only the picked entities are saved. On OK the save mode writes
// the three strings and the two save choices into the active document; the open mode leaves it
// alone (the document takes a file's strings when that file has opened).

#include "platform/ui/CtrlHost.h"

#include <QFileDialog>
#include <QRect>
#include <QSize>

#include <memory>

class CDIB;
class QFrame;

class CDlgOpenFile : public QFileDialog, public CCtrlHost
{
    Q_OBJECT

public:
    enum { IDD = 152 };
    enum {
        IDC_CHECK_SHOWPRE = 1010,
        IDC_PREVIEW = 1007,
        IDC_CHECK_SAVEPRE = 1028,
        IDC_STATIC_SAVETYPE = 1043,
        IDC_RADIO_SAVEALL = 1033,
        IDC_RADIO_SAVEPICK = 1038,
        IDC_FILEINFO = 1441,
        IDC_STATIC_SIZE = 1129,
        IDC_EDIT_SIZE = 1051,
        IDC_STATIC_VERSION = 1138,
        IDC_EDIT_VERSION = 1029,
        IDC_STATIC_AUTHOR = 1139,
        IDC_EDIT_AUTHOR = 1003,
        IDC_STATIC_DATE = 1140,
        IDC_EDIT_DATE = 1006,
        IDC_STATIC_COMMENT = 1141,
        IDC_EDIT_COMMENT = 1027,
    };

    // defExt: suffix without the point given to names typed without one (empty: none).
    // filter: Qt name filters separated by ";;" (empty: the dialog's own document filter).
    explicit CDlgOpenFile(bool bOpenFileDialog, const QString& defExt = QString(),
                          const QString& fileName = QString(), const QString& filter = QString(),
                          QWidget* parent = nullptr);
    ~CDlgOpenFile() override;

    // Runs through the kit's modal scripts; IDOK or IDCANCEL.
    int DoModal();

    void SetTitle(const QString& title) { setWindowTitle(title); }
    void SetFilter(const QString& filter);
    void SetDefExt(const QString& ext) { setDefaultSuffix(ext); }
    // A name or a path; a path also sets the folder.
    void SetFileName(const QString& name);
    bool IsOpenMode() const { return m_bOpen; }

    // After OK: the chosen path and its suffix (without the point).
    QString GetPathName() const;
    QString GetFileExt() const;

    // What the panel holds.
    QString GetSizeText() const { return m_strSize; }
    QString GetVersionText() const { return m_strVersion; }
    QString GetAuthor() const { return m_strAuthor; }
    QString GetDate() const { return m_strDate; }
    QString GetComment() const { return m_strComment; }
    const CDIB* GetPreview() const { return m_pPreview.get(); }

    // "700B", "4K", "2.86MB".
    static QString FormatFileSize(qint64 bytes);
    // Where a picture of size image is drawn in a box of size box: its own size when it fits,
    // else scaled down keeping its proportions; centred.
    static QRect PreviewRect(const QSize& box, const QSize& image);

    // The selection moved to path (open mode): file information and preview.
    void OnSelChange(const QString& path);
    // The operator confirmed: in save mode the document takes the strings and the save choices.
    void OnFileOK();
    // Paints the preview again.
    void PaintPreview();

    void accept() override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPanel();
    void DrawPreview(QFrame* frame);

    bool m_bOpen;
    QFrame* m_pFrame = nullptr;
    QString m_strChosen;

    std::unique_ptr<CDIB> m_pPreview;
    int m_bShowPreview = 1;
    int m_bSavePreview = 1;
    int m_nSaveType = 0;
    QString m_strSize;
    QString m_strVersion;
    QString m_strAuthor;
    QString m_strDate;
    QString m_strComment;
};
