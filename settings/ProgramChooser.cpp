#include "settings/ProgramChooser.h"

#include <QFileDialog>

namespace {
ProgramChooser& TheChooser()
{
    static ProgramChooser chooser;
    return chooser;
}
} // namespace

void gf_SetProgramChooser(ProgramChooser chooser)
{
    TheChooser() = std::move(chooser);
}

bool gf_ChooseProgramFile(const QString& initial, QString& path)
{
    if (TheChooser())
        return TheChooser()(initial, path);
    const QString chosen = QFileDialog::getOpenFileName(nullptr, QString(), initial, QStringLiteral("All files (*)"));
    if (chosen.isEmpty())
        return false;
    path = chosen;
    return true;
}
