#include "app/CmdImportVecFile.h"
#include "core/CommandFactory.h"

#include "app/DlgImportVector.h"
#include "core/ImportProgress.h"

#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/vector/EntVectorFile.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/vector/VecImport.h"
#include "platform/ui/MessageBox.h"

#include <memory>

REGISTER_TOLVEX_COMMAND("IMPORTVECFILE", CCmdImportVecFile)

CCmdImportVecFile::CCmdImportVecFile(CCmdMgr* mgr) : CCommand(QStringLiteral("IMPORTVECFILE"), mgr)
{
    m_nCategory = CMDCAT_FILE;
    m_nClassValue = CMDCLASS_NONE;
}

CCmdImportVecFile::~CCmdImportVecFile() = default;

QString CCmdImportVecFile::GetSubCmdName(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return gf_Str(QStringLiteral("VECTORFILE"), QStringLiteral("VectorFile"));
}

bool CCmdImportVecFile::IsEnable(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return gf_HasRight(QUser::WORD_DRAWENTITY) && IsCmdEnable();
}

void CCmdImportVecFile::Run(int nSubCmd, quintptr dwValue)
{
    Q_UNUSED(dwValue);
    m_nCurSubCmd = nSubCmd;
    CDlgImportVector dlg;
    CFennix* dm = GetDM();
    if (dlg.DoModal() != IDOK || !dm) {
        StopBySelf();
        return;
    }
    const QString path = dlg.GetPathName();
    auto ent = std::make_unique<CEntVectorFile>();
    const CTolvexCfg* cfg = gf_GetCfg();
    ent->SetPen(cfg ? cfg->m_nDefaultPen : 0);
    ent->SetName(dlg.GetFileName());
    int read = 0;
    {
        CImportProgress progress(dlg.GetFileName());
        VecReadOptions opt = CEntVectorFile::GetDefaultOptions();
        opt.m_progress = progress.Function();
        read = ent->ImportFile(path, opt);
    }
    // Cancelled by the operator: nothing to tell.
    if (!read && ent->GetLastError() == VECERR_CANCELLED) {
        StopBySelf();
        return;
    }
    if (!read) {
        QString text = gf_Str(QStringLiteral("VECFILEOPENFAIL"), QStringLiteral("Can not open the vector file %1!")).arg(path);
        const QString why = ent->GetLastErrorText();
        if (!why.isEmpty())
            text += QLatin1Char('\n') + why;
        AfxMessageBox(text, MB_OK);
        StopBySelf();
        return;
    }
    dm->ResetPickParam();
    dm->BeginPick();
    dm->BeginUndo(GetSubCmdName(nSubCmd));
    if (dlg.IsPutToCenter()) {
        const Pt2d c = ent->GetBox().GetCenterPt();
        CMatrix2d m;
        m.Move(-c.x, -c.y);
        ent->Transform(m, TRANS_MOVE);
    }
    ent->UpdateBox(UPDATEBOX_SELF);
    const QStringList notes = ent->GetLastNotes();
    CEntity* added = nullptr;
    if (ent->UD_AddToChildTail(dm))
        added = ent.release();
    if (added)
        dm->PickEntity(added, 1);
    dm->UpdataBoundBox(0);
    dm->EndUndo();
    dm->EndPick();
    if (CDrawDC* dc = gf_GetDrawDC(); dc && added)
        dc->InvalidateRect(added->GetArrayBox());
    if (added && !notes.isEmpty()) {
        const QString head = gf_Str(QStringLiteral("VECFILENOTES"), QStringLiteral("The vector file %1 was imported, with these remarks:")).arg(path);
        AfxMessageBox(head + QLatin1Char('\n') + notes.join(QLatin1Char('\n')), MB_OK);
    }
    StopBySelf();
}
