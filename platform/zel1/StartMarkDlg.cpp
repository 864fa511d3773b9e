#include "platform/zel1/StartMarkDlg.h"

#include "platform/ui/MessageBox.h"

int gf_StartMarkDlg(const QString& question, const QString& caption, QWidget* owner)
{
    const int r = MessageBox(owner, question, caption, MB_OKCANCEL | MB_ICONQUESTION);
    return r == IDOK ? IDOK : IDCANCEL;
}
