#include "tests/support/HostDeath.h"

#include "platform/zel1/SimBoard.h"

#include <QDir>

namespace {

QString Trimmed(QString dir)
{
    while (dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

} // namespace

CFolderAtDeath::~CFolderAtDeath()
{
    PutBack();
}

bool CFolderAtDeath::Take(const QString& dir)
{
    PutBack();
    m_dir = Trimmed(dir);
    // Moved aside whole: what the dead program does afterwards finds no folder to write to.
    if (QDir().rename(m_dir, m_dir + QStringLiteral(".dead")))
        return true;
    m_dir.clear();
    return false;
}

bool CFolderAtDeath::PutBack()
{
    if (m_dir.isEmpty())
        return true;
    QDir(m_dir).removeRecursively();
    const bool ok = QDir().rename(m_dir + QStringLiteral(".dead"), m_dir);
    m_dir.clear();
    return ok;
}

int RunBoardOn(CSimBoard& sim, unsigned short triggers)
{
    // A list that waits with no trigger to give is over.
    for (int waits = 0; waits < 1000;) {
        const int r = sim.Step(1 << 20);
        if (r != CSimBoard::STEP_BUSY)
            return r;
        ++waits;
        for (int bit = 0; bit < 16; ++bit)
            if (triggers & (1u << bit)) {
                const int level = (sim.GetInputs() >> bit) & 1;
                sim.SetInput(bit, !level);
                sim.SetInput(bit, level);
            }
    }
    return CSimBoard::STEP_BUSY;
}
