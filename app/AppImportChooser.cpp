#include "app/AppImportChooser.h"

#include "app/DlgImportVector.h"
#include "core/DlgImportBmp.h"
#include "platform/ui/UiDefs.h"

namespace {

struct Registration
{
    CAppImportChooser chooser;
    Registration() { gf_SetImportFileChooser(&chooser); }
    ~Registration()
    {
        if (gf_GetImportFileChooser() == &chooser)
            gf_SetImportFileChooser(nullptr);
    }
} s_registration;

} // namespace

int CAppImportChooser::Choose(int kind, QString& path)
{
    switch (kind) {
    case IMPORTFILE_VECTOR: {
        CDlgImportVector dlg;
        if (dlg.DoModal() != IDOK)
            return IDCANCEL;
        path = dlg.GetPathName();
        return IDOK;
    }
    case IMPORTFILE_BITMAP: {
        CDlgImportBmp dlg;
        if (dlg.DoModal() != IDOK)
            return IDCANCEL;
        path = dlg.GetPathName();
        return IDOK;
    }
    default:
        return IDCANCEL;
    }
}
