#pragma once

// One property page of the entity property panel: a modeless child dialog, created hidden in the
// panel's page area, that shows and edits the entity of its types. The page talks to its host
// only through the notify pointer, and says nothing while that pointer is null (a page embedded
// in a dialog without a host stays silent).
//
// - Entity notifications reach every page (the host forwards them after its own refresh). On a
//   pick change with exactly one pick of one of the page's types, the page loads its fields from
//   that entity (LoadFromEntity, during which the page tells its host of no change); otherwise its
//   fields stay, except what ShowNothing clears (a text page shows nothing of a text no longer
//   picked). On a unit change a page that shows unit texts sets them again and reloads
//   (HasUnitTexts). The other notifications do nothing.
// - Page to host: NotifyModified(PAGE_CHANGED) when a value changed, PAGE_APPLY when a change is
//   to be applied at once (an accepted sub-dialog or file, Alt+A), PAGE_CLEAN when nothing is
//   left to apply.
// - Keys: with PAGEKEY_ENTER, Enter in the page is the host's Apply (and is eaten); with
//   PAGEKEY_ALTA, Alt+A is PAGE_APPLY (eaten); a plain 'a' always reaches the focused control.
// - Apply: ApplyToEntity(E) returns what stands in E's place afterwards: E untouched when it is
//   null or not of the page's types or when the page cannot build it (the page then says why);
//   else a tree copy of E with the page's values, replaced into the document with UD_Replace
//   inside the host's undo step.
// - Showing, hiding and enabling the page as a whole are the host's, never the page's.

#include "platform/fennix/model/EntityWnd.h"
#include "platform/ui/Dialog.h"

#include <initializer_list>
#include <vector>

class CEntity;

constexpr int WM_PAGE_MODIFIED = 0x40e;

// What a page asks of its host (the entity property panel).
class CPropPageHost
{
public:
    virtual ~CPropPageHost() = default;
    // WM_PAGE_MODIFIED with wParam 0, 1 or 2 (other values change nothing).
    virtual void OnPageModified(int code) = 0;
    // Command 1105, the host's Apply, as Enter in a page sends it.
    virtual void OnPageApplyCommand() = 0;
};

class CPropPage : public CDialog, public CEntityWnd
{
    Q_OBJECT

public:
    enum PageCode { PAGE_CHANGED = 0, PAGE_APPLY = 1, PAGE_CLEAN = 2 };
    enum PageKeys : unsigned { PAGEKEY_ENTER = 1, PAGEKEY_ALTA = 2 };

    // idd: the page's template; types: the EntityType codes it shows; keys: PageKeys it handles.
    CPropPage(int idd, std::initializer_list<int> types, unsigned keys);
    ~CPropPage() override;

    void SetNotifyWnd(CPropPageHost* host) { m_pNotify = host; }
    CPropPageHost* GetNotifyWnd() const { return m_pNotify; }

    bool HandlesType(int type) const;
    const std::vector<int>& GetTypes() const { return m_types; }

    // The page protocol's notifications (see above).
    void OnEntityMessage(int msg, quintptr wParam, quintptr lParam) override;

    // The apply contract (see above); the base returns ent unchanged.
    virtual CEntity* ApplyToEntity(CEntity* ent);
    // Captions and unit labels from the language lookup.
    virtual void SetTexts() {}

protected:
    // Fields from the one picked entity of the page's types, then shown (UpdateData(false)).
    virtual void LoadFromEntity(CEntity* ent) { (void)ent; }
    // Without one pick of the page's types: what of the last entity must not stay in sight. The
    // base leaves every field.
    virtual void ShowNothing() {}
    // Empties every edit of root (not the edit of a combo or spin box), telling nobody; lists
    // of choices stay.
    static void ClearEdits(QWidget* root);
    // True for a page that shows unit texts: a unit change sets them again and reloads.
    virtual bool HasUnitTexts() const { return false; }
    // A page may refuse a key of its set in some places (the input page's message edit).
    virtual bool TakesEnterFrom(QWidget* focus) const { (void)focus; return true; }

    // Sends WM_PAGE_MODIFIED to the host; nothing without one, nor while the page loads an entity.
    void NotifyModified(int code);
    // Puts the children of the one picked group of the given type in its place, picked, in their
    // order, as one undo step named undoName; nothing unless exactly such a group is picked.
    static void DissolvePickedGroup(int type, const QString& undoName);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A page never ends itself: Enter and Escape are the host's.
    void OnOK() override {}
    void OnCancel() override {}

private:
    bool HandleKey(QKeyEvent* event);
    // LoadFromEntity, or ShowNothing without an entity.
    void Load(CEntity* ent);

    std::vector<int> m_types;
    unsigned m_nKeys = 0;
    CPropPageHost* m_pNotify = nullptr;
    bool m_bLoading = false;
};
