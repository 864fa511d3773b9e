#include "core/ImportFileChooser.h"

#include "platform/ui/UiDefs.h"

namespace {
CImportFileChooser* s_pChooser = nullptr;
}

void gf_SetImportFileChooser(CImportFileChooser* chooser)
{
    s_pChooser = chooser;
}

CImportFileChooser* gf_GetImportFileChooser()
{
    return s_pChooser;
}

int gf_ChooseImportFile(int kind, QString& path)
{
    return s_pChooser ? s_pChooser->Choose(kind, path) : IDCANCEL;
}
