#include "properties/ElemEditor.h"

#include "properties/DlgElemCom.h"
#include "properties/DlgElemDate.h"
#include "properties/DlgElemFile.h"
#include "properties/DlgElemKeyboard.h"
#include "properties/DlgElemSerialNo.h"
#include "properties/DlgElemSql.h"
#include "properties/DlgElemTcp.h"
#include "properties/DlgElemTime.h"

#include <QPointer>

namespace {

// The editor dialog D as a CElemEditor: it owns the dialog until Create makes it a child of the
// frame, which then owns it.
template <class D>
class CElemEditorOf : public CElemEditor
{
public:
    CTextElement& GetElement() override { return m_pDlg->GetElement(); }
    QWidget* Create(QWidget* frame) override
    {
        D* dlg = m_pDlg;
        if (!m_own)
            return dlg;
        m_own.release();
        dlg->Create(frame, true);
        dlg->ShowWindow(SW_SHOW);
        return dlg;
    }
    bool SaveToElement() override { return m_pDlg && m_pDlg->SaveToElement(); }

private:
    std::unique_ptr<D> m_own = std::make_unique<D>();
    QPointer<D> m_pDlg = m_own.get();
};

} // namespace

std::unique_ptr<CElemEditor> gf_CreateElemEditor(int kind)
{
    switch (kind) {
    case TEXTELEM_SERIAL: return std::make_unique<CElemEditorOf<CDlgElemSerialNo>>();
    case TEXTELEM_DATE: return std::make_unique<CElemEditorOf<CDlgElemDate>>();
    case TEXTELEM_TIME: return std::make_unique<CElemEditorOf<CDlgElemTime>>();
    case TEXTELEM_TCP: return std::make_unique<CElemEditorOf<CDlgElemTcp>>();
    case TEXTELEM_COMPORT: return std::make_unique<CElemEditorOf<CDlgElemCom>>();
    case TEXTELEM_FILE: return std::make_unique<CElemEditorOf<CDlgElemFile>>();
    case TEXTELEM_KEYBOARD: return std::make_unique<CElemEditorOf<CDlgElemKeyboard>>();
    case TEXTELEM_SQL: return std::make_unique<CElemEditorOf<CDlgElemSql>>();
    default: return nullptr;
    }
}
