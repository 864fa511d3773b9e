#include "core/PropPage.h"

#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextEdit>

#include <algorithm>

CPropPage::CPropPage(int idd, std::initializer_list<int> types, unsigned keys)
    : CDialog(idd, nullptr), m_types(types), m_nKeys(keys)
{
    // Keys typed in any control of the page pass through the page first.
    qApp->installEventFilter(this);
}

CPropPage::~CPropPage()
{
    qApp->removeEventFilter(this);
}

bool CPropPage::HandlesType(int type) const
{
    return std::find(m_types.begin(), m_types.end(), type) != m_types.end();
}

void CPropPage::OnEntityMessage(int msg, quintptr, quintptr)
{
    CFennix* dm = gf_GetFennix();
    const auto onePick = [dm, this]() -> CEntity* {
        if (!dm || dm->GetPickCount() != 1)
            return nullptr;
        CEntity* ent = dm->GetPickList().front();
        return ent && HandlesType(ent->GetType()) ? ent : nullptr;
    };
    switch (msg) {
    case WM_ENT_PICKCHANGED:
        Load(onePick());
        break;
    case WM_ENT_UNITCHANGED:
        if (HasUnitTexts()) {
            SetTexts();
            if (CEntity* ent = onePick())
                Load(ent);
        }
        break;
    default:
        break;
    }
}

CEntity* CPropPage::ApplyToEntity(CEntity* ent)
{
    return ent;
}

void CPropPage::ClearEdits(QWidget* root)
{
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const QSignalBlocker quiet(w);
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            // A combo box's edit shows its choice, a spin box's its number.
            if (!qobject_cast<QComboBox*>(w->parentWidget()) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
                line->clear();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            plain->clear();
        } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
            rich->clear();
        }
    }
}

void CPropPage::Load(CEntity* ent)
{
    // The page's own writes into its controls are no change of the operator's.
    const bool was = m_bLoading;
    m_bLoading = true;
    if (ent)
        LoadFromEntity(ent);
    else
        ShowNothing();
    m_bLoading = was;
}

void CPropPage::NotifyModified(int code)
{
    if (m_pNotify && !m_bLoading)
        m_pNotify->OnPageModified(code);
}

bool CPropPage::HandleKey(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (m_nKeys & PAGEKEY_ENTER)
        && !(event->modifiers() & Qt::AltModifier)) {
        if (!TakesEnterFrom(QApplication::focusWidget()))
            return false;
        if (m_pNotify)
            m_pNotify->OnPageApplyCommand();
        return true;
    }
    if (key == Qt::Key_A && (event->modifiers() & Qt::AltModifier) && (m_nKeys & PAGEKEY_ALTA)) {
        NotifyModified(PAGE_APPLY);
        return true;
    }
    return false;
}

bool CPropPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w != this && isAncestorOf(w) && HandleKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return CDialog::eventFilter(watched, event);
}

void CPropPage::keyPressEvent(QKeyEvent* event)
{
    if (HandleKey(event))
        return;
    CDialog::keyPressEvent(event);
}

void CPropPage::DissolvePickedGroup(int type, const QString& undoName)
{
    CFennix* dm = gf_GetFennix();
    if (!dm || dm->GetPickCount() != 1 || !dm->GetPickHead() || dm->GetPickHead()->GetType() != type)
        return;
    CEntity* group = dm->GetPickHead();
    const Box2d redraw = dm->GetPickArrayBox();
    dm->ResetPickParam();
    dm->BeginPick();
    dm->BeginUndo(undoName);
    // Each child after the one moved before it: the children keep their order.
    CEntity* anchor = group;
    while (CEntity* c = group->GetChildHead()) {
        c->UD_MoveToAfter(anchor);
        c->Pick(0);
        dm->PickEntity(c, 1);
        anchor = c;
    }
    group->UD_Delete();
    dm->UpdataBoundBox(0);
    dm->UpdatePickBox();
    dm->EndPick();
    dm->EndUndo();
    if (CDrawDC* dc = gf_GetDrawDC()) {
        dc->Show(2);
        dc->InvalidateRect(redraw);
    }
}
