#include "properties/DlgElemBase.h"

#include "platform/ui/UiScript.h"

#include <QFileDialog>

bool gf_ChooseElemFile(QWidget* parent, const QString& filter, const QString& defExt, QString& path)
{
    QFileDialog dlg(parent, QString(), path, filter);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (!defExt.isEmpty())
        dlg.setDefaultSuffix(defExt);
    if (!path.isEmpty())
        dlg.selectFile(path);
    if (CUiScript::Exec(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    path = dlg.selectedFiles().first();
    return true;
}
