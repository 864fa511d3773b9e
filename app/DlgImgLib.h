#pragma once

// The image-library dialog: the libraries of the folder "ImgLib" of the work directory, the
// thumbnails of the chosen one, New Lib / Del Lib / New Image / Del Image and the export options
// that an insertion applies. Modeless; closing only hides it. The file operations live in
// CImgLibFile; the static members here are their names as the dialog's users call them.

#include "app/DlgNewImg.h"
#include "app/DlgNewImgLib.h"
#include "app/ImgLibFile.h"
#include "platform/ui/Dialog.h"

#include <utility>
#include <vector>

class CImgPrev;
class QScrollBar;

class CDlgImgLib : public CDialog
{
    Q_OBJECT

public:
    enum { IDD = 2002 };
    enum {
        IDC_NEWLIB = 2008,
        IDC_DELLIB = 2010,
        IDC_NEWIMG = 1512,
        IDC_DELIMG = 2014,
        IDC_PREVIEW = 1007,
        IDC_LIBLIST = 1422,
        IDC_SCROLL = 1433,
        IDC_HEIGHT = 1443,
        IDC_WIDTH = 1442,
        IDC_LOCKSCALE = 1126,
        IDC_ORIGSIZE = 1440,
        IDC_TOTAL = 1447,
        IDC_COMBO = 2000,
    };
    using LibList = std::vector<std::pair<QString, QString>>;   // (name, full path)

    explicit CDlgImgLib(QWidget* parent = nullptr);
    ~CDlgImgLib() override;

    static int ReadLibFile(const QString& path, char* buf, int mode, int index)
    {
        return CImgLibFile::ReadLibFile(path, buf, mode, index);
    }
    static int ReadLibName(const QString& path, QString& name, QString& engName)
    {
        return CImgLibFile::ReadLibName(path, name, engName);
    }
    static int IsSystemLib(const QString& path) { return CImgLibFile::IsSystemLib(path); }
    // Work directory + "ImgLib/", through the path service.
    static QString GetLibFolder();
    static bool IsEnglish();
    // Sorts pairs by name in code-unit order; of equal names the later one comes first.
    static void SortLibList(LibList& list);

    CImgPrev* GetPreview() const { return m_pPreview; }
    QScrollBar* GetScrollBar() const { return m_pScroll; }
    const LibList& GetLibArray() const { return IsEnglish() ? m_english : m_native; }

    // The idle update while the dialog is shown.
    void OnIdleUpdateCmdUI();

    void ReloadLibraries();
    int ListLibraries(const QString& pattern, const QString& folder);
    void FillLibList();
    void ShowLibrary(const QString& path, int count, int first);
    void SetScrollRows(int count);
    void ShowImageCount(int count);
    // Scroll bar notifications: SB_LINEUP 0, SB_LINEDOWN 1, SB_PAGEUP 2, SB_PAGEDOWN 3,
    // SB_THUMBTRACK 5 with pos.
    void OnVScroll(int code, int pos = 0);

    void OnNewLib();
    void OnDeleteLib();
    void OnAddImage();
    void OnDeleteImage();
    void OnSelChangeLibList();
    void OnOriginalSize();
    void OnLockScale();
    void OnChangeWidth();
    void OnChangeHeight();
    void OnUpdateAddImage();

    float m_fHeight = 60.0f;
    float m_fWidth = 60.0f;
    int m_bLockScale = 1;
    int m_bOriginalSize = 1;
    int m_nMaxImages = ImgLib::MAX_IMAGES;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Every paint shows the list of the language in force (it may have changed since).
    void paintEvent(QPaintEvent* event) override;
    // Each command of the dialog is followed by the idle update, as the frame's are.
    bool OnCommand(int id, int code) override;

private:
    QString SelectedPath() const;
    void EnableLibButtons(bool system);
    void ShowFileError(int result);

    CImgPrev* m_pPreview = nullptr;
    QScrollBar* m_pScroll = nullptr;
    CDlgNewImgLib m_dlgNewLib;
    CDlgNewImg m_dlgNewImg;
    LibList m_native;
    bool m_bNativeSorted = false;
    LibList m_english;
    bool m_bEnglishSorted = false;
    // The pairs of the rows as the list box shows them, so a row always stands for its own
    // library even before a paint shows the list of a new language.
    LibList m_shown;
};
