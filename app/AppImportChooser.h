#pragma once

#include "core/ImportFileChooser.h"

// The shell's import file chooser: the vector kind runs CDlgImportVector (the dialog stores its
// boxes as it does for the import command). Registered at load time.
class CAppImportChooser : public CImportFileChooser
{
public:
    int Choose(int kind, QString& path) override;
};
