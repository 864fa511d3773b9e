// Every file of the corpus (data/corpus: real files of every format the import reads, and files
// shaped as operators' are) imports and hatches within a generous bound, the real ones at the
// size their producers drew them. The bound is a watchdog, not a timing: a change that makes a
// real file take minutes fails here instead of hanging the suite.

#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/vector/EntVectorFile.h"

#include "tests/support/TestWorkDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Far beyond what any file here takes on a loaded machine, far below a hang.
constexpr auto BOUND = std::chrono::minutes(4);

// Ends the program (the test fails) when not let go within BOUND.
class Watchdog
{
public:
    explicit Watchdog(QString what) : m_what(std::move(what))
    {
        m_thread = std::thread([this] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, BOUND, [this] { return m_over; })) {
                std::fprintf(stderr, "%s still busy after %d minutes\n", qPrintable(m_what), int(BOUND.count()));
                std::abort();
            }
        });
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_over = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    QString m_what;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_over = false;
    std::thread m_thread;
};

// Tk's two logos and what converters made of them (the corpus README says which), in mm: the
// size each logo's own box gives, as the converter scales it.
constexpr double LOGO_W = (370.5213 - 251.3386) * 25.4 / 72, LOGO_H = (511.775 - 331.5616) * 25.4 / 72;
constexpr double PWRD_W = (376.3322 - 242.0523) * 25.4 / 72, PWRD_H = (512.5323 - 302.5199) * 25.4 / 72;
// Cairo draws the logo anew, a little smaller: the size Ghostscript finds in its PDF.
constexpr double CAIRO_W = 41.7629, CAIRO_H = 63.1507;
// The G code's factor from points to inches, 0.0139 for 1/72.
constexpr double GCODE_SCALE = 0.0139 * 72;
// libplot fits the letter page's 11 inches into its 8-inch square.
constexpr double LIBPLOT_SCALE = 8.0 / 11.0;
// Within a fiftieth of a millimetre: the place's rounding in the coarsest file (HPGL's plotter units).
constexpr double SIZE_TOLERANCE = 0.02;

struct RealFile
{
    const char* name;
    double width, height;
    unsigned flags;   // as an operator would set them: lines and splines apart are joined
};

const RealFile REAL_FILES[] = {
    {"tk-logo.eps", LOGO_W, LOGO_H, 0},
    {"tk-logo-ps2pdf.pdf", LOGO_W, LOGO_H, 0},
    {"tk-logo-pdf2ps.ps", LOGO_W, LOGO_H, 0},
    {"tk-logo-pdftops.eps", LOGO_W, LOGO_H, 0},
    {"tk-logo-pdftops.ps", LOGO_W, LOGO_H, 0},
    {"tk-logo-cairo.eps", CAIRO_W, CAIRO_H, 0},
    {"tk-logo-cairo.pdf", CAIRO_W, CAIRO_H, 0},
    {"tk-logo-cairo.svg", CAIRO_W, CAIRO_H, 0},
    {"tk-logo-ps2ai.ai", LOGO_W, LOGO_H, 0},
    {"tk-logo-pstoedit.gcode", LOGO_W * GCODE_SCALE, LOGO_H * GCODE_SCALE, 0},
    {"tk-logo-libplot.plt", LOGO_W * LIBPLOT_SCALE, LOGO_H * LIBPLOT_SCALE, 0},
    {"tk-pwrdlogo.eps", PWRD_W, PWRD_H, 0},
    {"tk-pwrdlogo-eps2eps.eps", PWRD_W, PWRD_H, 0},
    {"tk-pwrdlogo-libplot.ai", PWRD_W, PWRD_H, 0},
    {"tk-pwrdlogo-pstoedit.hpgl", PWRD_W, PWRD_H, 0},
    {"tk-pwrdlogo-pstoedit.dxf", PWRD_W, PWRD_H, VF_AUTOCONNECT},
};

const RealFile* RealFileOf(const QString& name)
{
    for (const RealFile& f : REAL_FILES)
        if (name == QLatin1String(f.name))
            return &f;
    return nullptr;
}

QStringList CorpusFiles()
{
    // The folder's notes (README, no extension) are no file of the corpus.
    return QDir(QStringLiteral(TOLVEX_TEST_DATA "/corpus")).entryList({QStringLiteral("*.*")}, QDir::Files, QDir::Name);
}

// Imports the file at path (flags set on it first: VF_*) and hatches it at lineDist, under the
// watchdog: the hatch's lines, -1 when the import fails (said); box: what was imported.
int ImportAndHatch(const QString& path, double lineDist, unsigned flags = 0, Box2d* box = nullptr)
{
    Watchdog dog(path);
    auto file = std::make_unique<CEntVectorFile>();
    if (flags != 0)
        file->SetFlagBit(flags, true);
    if (!file->ImportFile(path, CEntVectorFile::GetDefaultOptions())) {
        ADD_FAILURE() << "not imported: " << qPrintable(file->GetLastErrorText());
        return -1;
    }
    if (box)
        *box = file->GetBox();
    CEntHatchGroup hatch;
    hatch.m_hatchParam[0].m_bEnable = 1;
    hatch.m_hatchParam[0].m_dLineDist = lineDist;
    file.release()->InsertToChildTail(&hatch);
    return hatch.ReHatchFill();
}

class VecCorpusTest : public ::testing::Test
{
protected:
    void SetUp() override { gf_SetCfg(&m_cfg); }
    void TearDown() override { gf_SetCfg(nullptr); }

    TestWorkDir m_dir;
    CTolvexCfg m_cfg;
};

TEST_F(VecCorpusTest, EveryFileImportsAndHatchesWithinTheBound)
{
    const QStringList files = CorpusFiles();
    for (const RealFile& f : REAL_FILES)
        EXPECT_TRUE(files.contains(QLatin1String(f.name))) << f.name;
    for (const QString& name : files) {
        SCOPED_TRACE(qPrintable(name));
        const RealFile* real = RealFileOf(name);
        Box2d box;
        const int lines = ImportAndHatch(QStringLiteral(TOLVEX_TEST_DATA "/corpus/") + name, 0.2, real ? real->flags : 0, &box);
        ASSERT_GE(lines, 0);
        if (real) {
            EXPECT_NEAR(box.Width(), real->width, SIZE_TOLERANCE);
            EXPECT_NEAR(box.Height(), real->height, SIZE_TOLERANCE);
        }
        // A point cloud encloses nothing; every other file paints or outlines something.
        if (!name.endsWith(QStringLiteral(".qpc")))
            EXPECT_GT(lines, 0);
    }
}

// Drawings made by others that packages scripts/setup installs ship: the icon theme's scalable
// icons and the tablet layouts, each imported and hatched within the bound.
TEST_F(VecCorpusTest, RealDrawingsOfTheInstalledPackagesImportAndHatchWithinTheBound)
{
    QStringList files;
    for (const char* folder : {"/usr/share/icons/Adwaita/scalable", "/usr/share/libwacom/layouts"}) {
        QDirIterator it(QString::fromLatin1(folder), {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    ASSERT_GE(files.size(), 100) << "the packages scripts/setup installs ship these drawings";
    for (const QString& path : files) {
        SCOPED_TRACE(qPrintable(path));
        ASSERT_GE(ImportAndHatch(path, 0.05), 0);
    }
}

// Boards of real design programs (Eagle, OrCAD, gEDA PCB and others) among the examples the
// Gerber viewer scripts/setup installs ships: each imports with art and hatches within the bound.
TEST_F(VecCorpusTest, RealBoardsOfTheInstalledGerberViewerImportAndHatchWithinTheBound)
{
    const char* const BOARDS[] = {
        "eaglecad1/top-cop.gbx",
        "orcad/rs232_cm.top",
        "orcad/rs232_cm.bot",
        "dan/top.gbx",
        "cslk/cslk.gbx",
        "numpres/numpres.pcb.output_group1.grb",
        "numpres/numpres.pcb.output_componentsilk.grb",
        "hellboard/hellboard.fab.gbr",
    };
    for (const char* board : BOARDS) {
        const QString path = QStringLiteral("/usr/share/doc/gerbv/examples/") + QLatin1String(board);
        SCOPED_TRACE(qPrintable(path));
        ASSERT_TRUE(QFileInfo::exists(path)) << "the Gerber viewer scripts/setup installs ships this board";
        Box2d box;
        ASSERT_GE(ImportAndHatch(path, 0.1, 0, &box), 0);
        EXPECT_GT(box.Width(), 0.0);
    }
}

} // namespace
