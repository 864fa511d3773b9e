// The view's two position-file commands (ids 3252 and 3253).
#include "app/PosFile.h"
#include "app/TolvexView.h"

#include "core/ShellLink.h"
#include "platform/fennix/command/CmdDefs.h"
#include "platform/fennix/command/CmdUI.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiScript.h"

#include <QFileDialog>

QString CTolvexView::ChoosePosFile(bool open)
{
    QFileDialog dlg(nullptr);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dlg.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dlg.setDefaultSuffix(QStringLiteral("pos"));
    dlg.setNameFilter(QStringLiteral("position files(*.pos)"));
    if (const QString folder = CPosFile::LastFolder(); !folder.isEmpty())
        dlg.setDirectory(folder);
    if (open && !m_strLastPosFile.isEmpty())
        dlg.selectFile(m_strLastPosFile);
    if (CUiScript::Exec(&dlg) != QDialog::Accepted)
        return QString();
    const QString path = dlg.selectedFiles().value(0);
    if (path.isEmpty())
        return QString();
    if (!CPosFile::Remember(path))
        AfxMessageBox(gf_Str(QStringLiteral("POSFILE_NOPARAM"), QStringLiteral("Cannot write NJparam.ini.")));
    return path;
}

void CTolvexView::OnUpdateApplyPosFile(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pFennix && m_pFennix->GetPickCount() > 0);
}

void CTolvexView::OnUpdateSavePosFile(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pFennix && m_pFennix->GetPickCount() > 0);
}

void CTolvexView::OnSavePosFile()
{
    if (!m_pFennix || m_pFennix->GetPickCount() <= 0)
        return;
    const Box2d box = m_pFennix->GetPickBox();
    const QString path = ChoosePosFile(false);
    if (path.isEmpty())
        return;
    if (!CPosFile::Write(path, box)) {
        AfxMessageBox(gf_Str(QStringLiteral("POSFILE_NOWRITE"), QStringLiteral("Cannot write the position file %1."))
                          .arg(path));
        return;
    }
    m_strLastPosFile = path;
    if (CShellLink* shell = gf_GetShellLink())
        shell->SetPaneText(STATUS_PANE_TIP, path);
}

void CTolvexView::OnApplyPosFile()
{
    if (!m_pFennix || m_pFennix->GetPickCount() <= 0)
        return;
    const Box2d box = m_pFennix->GetPickBox();
    Box2d old = m_pFennix->GetPickArrayBox();
    const QString path = ChoosePosFile(true);
    if (path.isEmpty())
        return;
    CPosFile::Values values;
    QString error;
    if (!CPosFile::Read(path, box, &values, &error)) {
        AfxMessageBox(error);
        return;
    }
    const CPosFile::Placement p = CPosFile::Place(box, values);
    const int picks = m_pFennix->GetPickCount();
    const int moved = m_pFennix->TransformPickEnt(gf_Str(QStringLiteral("MODIFY"), QStringLiteral("Modify")), p.m, p.mode, 0);
    old += m_pFennix->GetPickArrayBox();
    if (m_pDrawDC) {
        m_pDrawDC->Show(2);
        m_pDrawDC->InvalidateRect(old);
    }
    if (QWidget* active = gf_GetActiveWnd())
        active->setFocus();
    // An entity that refused its place stayed where it was: the file was not applied.
    if (moved < picks) {
        AfxMessageBox(CPosFile::PlaceRefused(path));
        return;
    }
    m_strLastPosFile = path;
    if (CShellLink* shell = gf_GetShellLink())
        shell->SetPaneText(STATUS_PANE_TIP, path);
}
