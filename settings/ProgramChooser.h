#pragma once

// The file chooser of the program browse buttons (all files: Linux programs carry no extension).
// Tests register their own; an empty one restores the platform's open-file dialog.

#include <QString>

#include <functional>

// Returns true with the chosen full path; initial is the stored path.
using ProgramChooser = std::function<bool(const QString& initial, QString& path)>;
void gf_SetProgramChooser(ProgramChooser chooser);
bool gf_ChooseProgramFile(const QString& initial, QString& path);
