#pragma once

// The shell's import file dialogs as plain file choosers, for the property pages that replace an
// entity's file (they may not know the shell). The shell registers one chooser for the program;
// without one (a page in a test) a choice is cancelled, unless the test registers its own.

#include <QString>

enum ImportFileKind {
    IMPORTFILE_BITMAP = 0,   // the bitmap import dialog
    IMPORTFILE_VECTOR = 1,   // the vector-file import dialog
};

class CImportFileChooser
{
public:
    virtual ~CImportFileChooser() = default;
    // Runs the dialog of the kind: IDOK with the chosen file's full path, else IDCANCEL.
    virtual int Choose(int kind, QString& path) = 0;
};

void gf_SetImportFileChooser(CImportFileChooser* chooser);
CImportFileChooser* gf_GetImportFileChooser();
// IDCANCEL without a registered chooser.
int gf_ChooseImportFile(int kind, QString& path);
