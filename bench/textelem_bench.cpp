// A database text element asking for its row of a 100,000-row query through the SQLite ODBC
// driver: the first row and the last, as a marking run asks for each part.

#include "platform/fennix/text/VarText.h"
#include "tests/support/HostStandIns.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int ROWS = 100000;

struct Database
{
    QTemporaryDir dir;
    SqliteOdbc odbc;
    QString path;
    bool ready = false;
    Database()
    {
        QString why;
        path = dir.filePath(QStringLiteral("big.db"));
        ready = odbc.Install(&why)
                && SqliteOdbc::Exec(path, {QStringLiteral("create table big(id integer primary key, lot text)"),
                                           QStringLiteral("insert into big(id, lot) with recursive c(x) as (select 1 union "
                                                          "all select x + 1 from c where x < %1) select x, 'R' || x from c")
                                               .arg(ROWS)});
        if (!ready)
            std::fprintf(stderr, "no database: %s\n", qPrintable(why));
    }
};

Database& TheDatabase()
{
    static Database db;
    return db;
}

void AskRow(benchmark::State& state)
{
    Database& db = TheDatabase();
    if (!db.ready) {
        state.SkipWithError("the SQLite ODBC driver is missing");
        return;
    }
    CTextElementSql e;
    e.m_strDriver = QString::fromLatin1(SqliteOdbc::DRIVER);
    e.m_strDbq = db.path;
    e.m_strCmd = QStringLiteral("select lot from big order by id");
    for (auto _ : state) {
        e.m_nLineIndex = int(state.range(0));
        if (!e.SendAskCmd())
            state.SkipWithError(qPrintable(e.GetError()));
        benchmark::DoNotOptimize(e.GetStr());
    }
}
BENCHMARK(AskRow)->Arg(0)->Arg(ROWS - 1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
