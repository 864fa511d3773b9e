#include "app/DlgImgLib.h"

#include "app/ImgPrev.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QScrollBar>

#include <algorithm>
#include <numeric>

namespace {
constexpr int IDC_STATIC_NAME = 2004;
constexpr int IDC_STATIC_PREVIEW = 2006;
constexpr int IDC_PROMPT = 1239;
constexpr int IDC_EXPORT = 1446;
constexpr int IDC_STATIC_WIDTH = 1444;
constexpr int IDC_STATIC_HEIGHT = 1445;

QString Str(const char* key, const char* english)
{
    return gf_Str(QString::fromLatin1(key), QString::fromLatin1(english));
}
} // namespace

CDlgImgLib::CDlgImgLib(QWidget* parent) : CDialog(IDD, parent), m_dlgNewLib(this), m_dlgNewImg(this)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddStatic(IDC_STATIC_NAME, QStringLiteral("Lib name")), 0, 0);
    grid->addWidget(AddCombo(IDC_COMBO), 0, 1);
    grid->addWidget(AddList(IDC_LIBLIST), 1, 0, 6, 2);
    grid->addWidget(AddStatic(IDC_STATIC_PREVIEW, QStringLiteral("Image preview")), 0, 2);
    grid->addWidget(AddStatic(IDC_TOTAL, QStringLiteral("Image number:")), 0, 3, 1, 3, Qt::AlignRight);
    grid->addWidget(AddStatic(IDC_PROMPT, QStringLiteral("Drag the image to workspace")), 1, 2, 1, 4);
    m_pPreview = new CImgPrev(this, this);
    Bind(IDC_PREVIEW, m_pPreview);
    grid->addWidget(m_pPreview, 2, 2, 1, 4);
    m_pScroll = new QScrollBar(Qt::Vertical, this);
    Bind(IDC_SCROLL, m_pScroll);
    grid->addWidget(m_pScroll, 2, 6);
    grid->addWidget(AddButton(IDC_NEWLIB, QStringLiteral("New Lib")), 3, 2);
    grid->addWidget(AddButton(IDC_DELLIB, QStringLiteral("Del Lib")), 3, 3);
    grid->addWidget(AddButton(IDC_NEWIMG, QStringLiteral("New Image")), 3, 4);
    grid->addWidget(AddButton(IDC_DELIMG, QStringLiteral("Del Image")), 3, 5);
    QGroupBox* group = AddGroup(IDC_EXPORT, QStringLiteral("Export option"));
    auto* g = new QGridLayout(group);
    g->addWidget(AddCheck(IDC_ORIGSIZE, QStringLiteral("Original size")), 0, 0);
    g->addWidget(AddCheck(IDC_LOCKSCALE, QStringLiteral("Lock scale")), 1, 0);
    g->addWidget(AddStatic(IDC_STATIC_WIDTH, QStringLiteral("Width")), 0, 1, Qt::AlignRight);
    g->addWidget(AddEdit(IDC_WIDTH), 0, 2);
    g->addWidget(AddStatic(IDC_STATIC_HEIGHT, QStringLiteral("Height")), 1, 1, Qt::AlignRight);
    g->addWidget(AddEdit(IDC_HEIGHT), 1, 2);
    grid->addWidget(group, 4, 2, 1, 4);

    m_pScroll->setRange(1, 1);
    connect(m_pScroll, &QScrollBar::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: OnVScroll(0); break;
        case QAbstractSlider::SliderSingleStepAdd: OnVScroll(1); break;
        case QAbstractSlider::SliderPageStepSub: OnVScroll(2); break;
        case QAbstractSlider::SliderPageStepAdd: OnVScroll(3); break;
        case QAbstractSlider::SliderMove: OnVScroll(5, m_pScroll->sliderPosition()); break;
        default: break;
        }
    });
    HandleClick(IDC_NEWLIB, [this] { OnNewLib(); });
    HandleClick(IDC_DELLIB, [this] { OnDeleteLib(); });
    HandleClick(IDC_NEWIMG, [this] { OnAddImage(); });
    HandleClick(IDC_DELIMG, [this] { OnDeleteImage(); });
    HandleClick(IDC_ORIGSIZE, [this] { OnOriginalSize(); });
    HandleClick(IDC_LOCKSCALE, [this] { OnLockScale(); });
    HandleControl(IDC_WIDTH, EN_CHANGE, [this] { OnChangeWidth(); });
    HandleControl(IDC_HEIGHT, EN_CHANGE, [this] { OnChangeHeight(); });
    HandleControl(IDC_LIBLIST, LBN_SELCHANGE, [this] { OnSelChangeLibList(); });

    m_pPreview->m_opt = ImgExportOptions{m_bOriginalSize, m_bLockScale, m_fWidth, m_fHeight};
}

CDlgImgLib::~CDlgImgLib() = default;

QString CDlgImgLib::GetLibFolder()
{
    QString folder = gf_GetWorkFile(QStringLiteral("ImgLib/"));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

bool CDlgImgLib::IsEnglish()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    return cfg && cfg->m_nLangPrimary == 9 && cfg->m_nLangSub == 1;
}

void CDlgImgLib::SortLibList(LibList& list)
{
    std::vector<size_t> idx(list.size());
    std::iota(idx.begin(), idx.end(), size_t(0));
    // QString's < compares UTF-16 code units; ties go to the later entry.
    std::sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
        if (list[a].first != list[b].first)
            return list[a].first < list[b].first;
        return a > b;
    });
    LibList sorted;
    sorted.reserve(list.size());
    for (size_t i : idx)
        sorted.push_back(list[i]);
    list = std::move(sorted);
}

bool CDlgImgLib::OnInitDialog()
{
    CDialog::OnInitDialog();
    EnableDlgItem(IDC_COMBO, false);
    ShowDlgItem(IDC_COMBO, false);
    SetDlgItemText(IDC_STATIC_NAME, Str("TOLVEXSTR_IMGDLG_STATIC_NAME", "Lib name"));
    SetDlgItemText(IDC_STATIC_PREVIEW, Str("TOLVEXSTR_IMGDLG_STATIC_PREVIEW", "Image preview"));
    SetDlgItemText(IDC_NEWLIB, Str("TOLVEXSTR_IMGDLG_BUTTON_NEWLIB", "New Lib"));
    SetDlgItemText(IDC_DELLIB, Str("TOLVEXSTR_IMGDLG_BUTTON_DELLIB", "Del Lib"));
    SetDlgItemText(IDC_NEWIMG, Str("TOLVEXSTR_IMGDLG_BUTTON_NEWIMG", "New Image"));
    SetDlgItemText(IDC_DELIMG, Str("TOLVEXSTR_IMGDLG_BUTTON_DELIMG", "Del Image"));
    SetDlgItemText(IDC_EXPORT, Str("TOLVEXSTR_IMGDLG_STATIC_EXPORT", "Export option"));
    SetDlgItemText(IDC_ORIGSIZE, Str("TOLVEXSTR_IMGGLD_ORIGSIZE", "Original size"));
    SetDlgItemText(IDC_LOCKSCALE, Str("TOLVEXSTR_IMGDLG_KEEPSIZE", "Lock scale"));
    SetDlgItemText(IDC_STATIC_WIDTH, Str("TOLVEXSTR_IMGDLG_STATIC_WIDTH", "Width"));
    SetDlgItemText(IDC_STATIC_HEIGHT, Str("TOLVEXSTR_IMGDLG_STATIC_HEIGHT", "Height"));
    SetDlgItemText(IDC_TOTAL, Str("TOLVEXSTR_IMGLIB_TOTALNUMBER", "Image number:"));
    EnableDlgItem(IDC_LOCKSCALE, false);
    EnableDlgItem(IDC_WIDTH, false);
    EnableDlgItem(IDC_HEIGHT, false);
    SetWindowText(Str("TOLVEXSTR_IMGDLG", "Image Library"));
    SetDlgItemText(IDC_PROMPT, Str("IMGLIB_PROMPT", "Drag the image to workspace"));
    ReloadLibraries();
    return true;
}

void CDlgImgLib::DoDataExchange(CDataExchange* pDX)
{
    double h = m_fHeight, w = m_fWidth;
    DDX_Text(pDX, IDC_HEIGHT, h);
    DDX_Text(pDX, IDC_WIDTH, w);
    DDX_Check(pDX, IDC_LOCKSCALE, m_bLockScale);
    DDX_Check(pDX, IDC_ORIGSIZE, m_bOriginalSize);
    m_fHeight = float(h);
    m_fWidth = float(w);
}

void CDlgImgLib::OnIdleUpdateCmdUI()
{
    if (!IsWindowVisible())
        return;
    OnUpdateAddImage();
    // Uncovering a window shows what was drawn without painting it again, so a language
    // changed meanwhile would leave the rows of the old one.
    if (m_shown != GetLibArray())
        update();
}

bool CDlgImgLib::OnCommand(int id, int code)
{
    const bool handled = CDialog::OnCommand(id, code);
    if (handled)
        OnIdleUpdateCmdUI();
    return handled;
}

void CDlgImgLib::ReloadLibraries()
{
    const int n = ListLibraries(QStringLiteral("*.glb"), GetLibFolder());
    EnableDlgItem(IDC_NEWIMG, false);
    EnableDlgItem(IDC_DELLIB, false);
    EnableDlgItem(IDC_DELIMG, false);
    if (n == 0) {
        ShowLibrary(QString(), 0, 0);
        SetScrollRows(0);
        ShowImageCount(0);
        return;
    }
    SetCurSel(IDC_LIBLIST, 0);
    const QString path = GetLibArray().front().second;
    const int count = std::max(0, CImgLibFile::ReadImageCount(path));
    ShowLibrary(path, count, 1);
    EnableLibButtons(CImgLibFile::IsSystemLib(path) != 0);
    SetScrollRows(count);
    ShowImageCount(count);
}

void CDlgImgLib::EnableLibButtons(bool system)
{
    if (system) {
        EnableDlgItem(IDC_NEWIMG, false);
        EnableDlgItem(IDC_DELLIB, false);
        EnableDlgItem(IDC_DELIMG, false);
    } else {
        EnableDlgItem(IDC_NEWIMG, true);
        EnableDlgItem(IDC_DELLIB, true);
    }
}

int CDlgImgLib::ListLibraries(const QString& pattern, const QString& folder)
{
    m_native.clear();
    m_english.clear();
    m_bNativeSorted = m_bEnglishSorted = false;
    int n = 0;
    const QDir dir(folder);
    if (dir.exists()) {
        for (const QString& file : dir.entryList({pattern}, QDir::Files, QDir::Name)) {
            const QString path = folder + file;
            QString name, eng;
            if (CImgLibFile::ReadLibName(path, name, eng)) {
                m_native.emplace_back(name, path);
                m_english.emplace_back(eng, path);
                ++n;
            }
        }
    }
    if (n == 1)
        m_pPreview->SetLibPath(m_native.front().second);
    FillLibList();
    return n;
}

void CDlgImgLib::FillLibList()
{
    const bool eng = IsEnglish();
    LibList& list = eng ? m_english : m_native;
    bool& sorted = eng ? m_bEnglishSorted : m_bNativeSorted;
    if (!sorted) {
        SortLibList(list);
        sorted = true;
    }
    ResetContent(IDC_LIBLIST);
    m_shown = list;
    int sel = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        AddString(IDC_LIBLIST, list[i].first);
        if (sel < 0 && list[i].second == m_pPreview->GetLibPath())
            sel = int(i);
    }
    SetCurSel(IDC_LIBLIST, sel);
}

void CDlgImgLib::paintEvent(QPaintEvent* event)
{
    // Refilled only when it differs: a refill repaints the list, which must not paint us again.
    const bool sorted = IsEnglish() ? m_bEnglishSorted : m_bNativeSorted;
    if (!sorted || m_shown != GetLibArray() || GetCount(IDC_LIBLIST) != int(m_shown.size()))
        FillLibList();
    CDialog::paintEvent(event);
}

void CDlgImgLib::ShowLibrary(const QString& path, int count, int first)
{
    m_pPreview->SetLibPath(path);
    m_pPreview->SetImageCount(count);
    m_pPreview->SetFirstImage(first);
    m_pPreview->SetSelected(-1);
    m_pPreview->Invalidate();
}

QString CDlgImgLib::SelectedPath() const
{
    const int sel = GetCurSel(IDC_LIBLIST);
    return sel >= 0 && size_t(sel) < m_shown.size() ? m_shown[size_t(sel)].second : QString();
}

void CDlgImgLib::OnSelChangeLibList()
{
    const QString path = SelectedPath();
    m_pPreview->SetLibPath(path);
    const int count = std::max(0, CImgLibFile::ReadImageCount(path));
    SetScrollRows(count);
    m_pScroll->setValue(1);
    m_pPreview->SetImageCount(count);
    m_pPreview->SetFirstImage(count > 0 ? 1 : 0);
    m_pPreview->SetSelected(-1);
    m_pPreview->Invalidate();
    if (CImgLibFile::IsSystemLib(path))
        EnableLibButtons(true);
    else
        EnableDlgItem(IDC_DELLIB, true);
    ShowImageCount(count);
}

void CDlgImgLib::ShowImageCount(int count)
{
    SetDlgItemText(IDC_TOTAL, Str("TOLVEXSTR_IMGLIB_TOTALNUMBER", "Image number:") + QString::number(count));
}

void CDlgImgLib::SetScrollRows(int count)
{
    const QSignalBlocker block(m_pScroll);
    if (count > 0) {
        m_pScroll->setRange(1, (count + 2) / 3);
    } else {
        m_pScroll->setRange(1, 1);
        m_pScroll->setValue(1);
    }
}

void CDlgImgLib::OnVScroll(int code, int pos)
{
    int p = m_pScroll->value();
    switch (code) {
    case 0: p -= 1; break;
    case 1: p += 1; break;
    case 2: p -= 3; break;
    case 3: p += 3; break;
    case 5: p = pos; break;
    default: return;
    }
    {
        const QSignalBlocker block(m_pScroll);
        m_pScroll->setValue(p);
    }
    p = m_pScroll->value();
    if (p != 0) {
        m_pPreview->SetFirstImage(p * 3 - 2);
        m_pPreview->Invalidate();
    }
}

void CDlgImgLib::ShowFileError(int result)
{
    switch (result) {
    case ImgLib::LIB_OK:
        return;
    case ImgLib::LIB_FULL:
        MessageBox(Str("TOLVEXSTR_IMGLIB_MAXIMG", "Max image number has been reached,please create new library"));
        return;
    case ImgLib::LIB_BAD_INDEX:
        MessageBox(QStringLiteral("Delete Img Error!"));
        return;
    case ImgLib::LIB_TOO_LARGE:
        MessageBox(Str("TOLVEXSTR_IMGLIB_TOOLARGE", "The library is full, please create new library"));
        return;
    case ImgLib::LIB_OPEN_ERROR:
        MessageBox(QStringLiteral("File Open Error!"));
        return;
    default:
        MessageBox(Str("TOLVEXSTR_IMGLIB_WRITEERROR", "The library could not be written; it is unchanged."));
        return;
    }
}

void CDlgImgLib::OnNewLib()
{
    if (m_dlgNewLib.DoModal() != IDOK || m_dlgNewLib.m_strLibName.isEmpty())
        return;
    const QString folder = GetLibFolder();
    const QString path = folder + m_dlgNewLib.GetLibFileName();
    if (CImgLibFile::CreateLib(path, m_dlgNewLib.m_strLibName, m_dlgNewLib.m_strEngName, m_dlgNewLib.m_nSysFlag)
        != ImgLib::LIB_OK) {
        MessageBox(QStringLiteral("Create or Open file ERROR!"));
        return;
    }
    QString name, eng;
    CImgLibFile::ReadLibName(path, name, eng);
    m_native.emplace_back(m_dlgNewLib.m_strLibName, path);
    m_english.emplace_back(eng.isEmpty() ? m_dlgNewLib.m_strLibName : eng, path);
    SetScrollRows(0);
    m_pPreview->SetLibPath(path);
    m_pPreview->SetImageCount(0);
    m_pPreview->SetFirstImage(0);
    m_pPreview->SetSelected(-1);
    m_bNativeSorted = m_bEnglishSorted = false;
    FillLibList();
    EnableDlgItem(IDC_DELLIB, true);
    EnableDlgItem(IDC_NEWIMG, true);
    EnableDlgItem(IDC_DELIMG, false);
    m_pPreview->update();
    ShowImageCount(0);
}

void CDlgImgLib::OnDeleteLib()
{
    const int answer = MessageBox(Str("TOLVEXSTR_MSG_DELETELIB", "Are you sure to delete the library?"), QString(),
                                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer == IDYES) {
        const int sel = GetCurSel(IDC_LIBLIST);
        const QString path = SelectedPath();
        if (!path.isEmpty() && QFile::remove(path)) {
            DeleteString(IDC_LIBLIST, sel);
            ReloadLibraries();
        } else {
            MessageBox(QStringLiteral("Delete File Error!"));
        }
    }
    update();
}

void CDlgImgLib::OnAddImage()
{
    if (m_dlgNewImg.DoModal() != IDOK)
        return;
    const QString path = SelectedPath();
    CFennix* dm = gf_GetFennix();
    if (!dm)
        return;
    if (CImgLibFile::ReadImageCount(path) >= m_nMaxImages) {
        ShowFileError(ImgLib::LIB_FULL);
        return;
    }
    const Box2d box = dm->GetPickBox();
    quint32 records = 0;
    const QByteArray data = CImgLibFile::EncodePicked(dm, records);
    const QByteArray thumb = CImgLibFile::EncodeThumbnail(CImgLibFile::RenderThumbnail(dm));
    int n = 0;
    const int r = CImgLibFile::AppendImage(path, m_dlgNewImg.m_strName, float(box.Width()), float(box.Height()),
                                           thumb, data, records, &n);
    if (r != ImgLib::LIB_OK) {
        ShowFileError(r);
        return;
    }
    SetScrollRows(n);
    ShowImageCount(n);
    m_pPreview->SetImageCount(n);
    if (m_pPreview->GetFirstImage() == 0)
        m_pPreview->SetFirstImage(1);
    else if (n - m_pPreview->GetFirstImage() > 8)
        m_pPreview->SetFirstImage(n);
    m_pPreview->SetSelected(n - 1);
    m_pPreview->setFocus();
    m_pPreview->Invalidate();
}

void CDlgImgLib::OnDeleteImage()
{
    const int answer = MessageBox(Str("TOLVEXSTR_MSG_DELETEIMG", "Are you sure to delete the image?"), QString(),
                                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer != IDYES)
        return;
    int n = 0;
    const int r = CImgLibFile::RemoveImage(SelectedPath(), m_pPreview->GetSelected(), &n);
    if (r != ImgLib::LIB_OK) {
        ShowFileError(r);
        return;
    }
    SetScrollRows(n);
    ShowImageCount(n);
    m_pPreview->SetSelected(-1);
    m_pPreview->SetImageCount(n);
    m_pPreview->SetFirstImage(n > 0 ? m_pPreview->GetFirstImage() : 0);
    m_pPreview->Invalidate();
}

void CDlgImgLib::OnOriginalSize()
{
    UpdateData(true);
    if (m_bOriginalSize) {
        EnableDlgItem(IDC_LOCKSCALE, false);
        EnableDlgItem(IDC_WIDTH, false);
        EnableDlgItem(IDC_HEIGHT, false);
    } else {
        EnableDlgItem(IDC_LOCKSCALE, true);
        EnableDlgItem(IDC_WIDTH, true);
        EnableDlgItem(IDC_HEIGHT, !m_bLockScale);
    }
    m_pPreview->m_opt.bOriginalSize = m_bOriginalSize;
}

void CDlgImgLib::OnLockScale()
{
    UpdateData(true);
    EnableDlgItem(IDC_HEIGHT, !m_bLockScale);
    m_pPreview->m_opt.bLockScale = m_bLockScale;
}

// A text being typed that is not a number yet keeps the last number, without a message.
void CDlgImgLib::OnChangeWidth()
{
    bool ok = false;
    const double v = GetDlgItemDouble(IDC_WIDTH, &ok);
    if (ok)
        m_pPreview->m_opt.fWidth = m_fWidth = float(v);
}

void CDlgImgLib::OnChangeHeight()
{
    bool ok = false;
    const double v = GetDlgItemDouble(IDC_HEIGHT, &ok);
    if (ok)
        m_pPreview->m_opt.fHeight = m_fHeight = float(v);
}

void CDlgImgLib::OnUpdateAddImage()
{
    CFennix* dm = gf_GetFennix();
    if (!dm || dm->GetPickCount() < 1 || GetCount(IDC_LIBLIST) == 0)
        EnableDlgItem(IDC_NEWIMG, false);
    else if (!CImgLibFile::IsSystemLib(m_pPreview->GetLibPath()))
        EnableDlgItem(IDC_NEWIMG, true);
}
