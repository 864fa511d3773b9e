// Every file of the corpus (data/corpus: files shaped as operators' real files are, of every
// format the import reads) imports and hatches within a generous bound. The bound is a
// watchdog, not a timing: a change that makes a real file take minutes fails here instead of
// hanging the suite.

#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/vector/EntVectorFile.h"

#include "tests/support/TestWorkDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>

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

QStringList CorpusFiles()
{
    // The folder's notes (README, no extension) are no file of the corpus.
    return QDir(QStringLiteral(TOLVEX_TEST_DATA "/corpus")).entryList({QStringLiteral("*.*")}, QDir::Files, QDir::Name);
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
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(qPrintable(name));
        Watchdog dog(name);
        auto file = std::make_unique<CEntVectorFile>();
        ASSERT_TRUE(file->ImportFile(QStringLiteral(TOLVEX_TEST_DATA "/corpus/") + name, CEntVectorFile::GetDefaultOptions()));
        CEntHatchGroup hatch;
        hatch.m_hatchParam[0].m_bEnable = 1;
        hatch.m_hatchParam[0].m_dLineDist = 0.2;
        file.release()->InsertToChildTail(&hatch);
        const int lines = hatch.ReHatchFill();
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
        Watchdog dog(path);
        auto file = std::make_unique<CEntVectorFile>();
        ASSERT_TRUE(file->ImportFile(path, CEntVectorFile::GetDefaultOptions()));
        CEntHatchGroup hatch;
        hatch.m_hatchParam[0].m_bEnable = 1;
        hatch.m_hatchParam[0].m_dLineDist = 0.05;
        file.release()->InsertToChildTail(&hatch);
        hatch.ReHatchFill();
    }
}

} // namespace
