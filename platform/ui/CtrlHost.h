#pragma once

// A window whose controls are addressed by numeric ids: the part shared by CDialog and CDialogBar.
// Controls are Qt widgets bound to an id (created by the Add... helpers or bound with Bind) and placed
// in Qt layouts by the window's constructor. Every getter and setter below takes the id and works on
// whatever kind of control is bound to it; an unknown id does nothing and reads as empty, 0 or -1.

#include "platform/ui/UiDefs.h"

// The control classes the helpers return, so a dialog needs no further includes to lay them out.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QEvent;
class QHBoxLayout;
class QKeyEvent;
class QObject;
class QTimer;
class CDataExchange;
class CCtrlHostFilter;

class CCtrlHost
{
public:
    // wnd: the window itself (the derived QWidget); ids are those of the window's control table.
    CCtrlHost(QWidget* wnd, int idd);
    virtual ~CCtrlHost();
    CCtrlHost(const CCtrlHost&) = delete;
    CCtrlHost& operator=(const CCtrlHost&) = delete;

    int GetDlgId() const { return m_nIDD; }

    // --- building. Each helper creates the control as a child of the window, binds it to id (id 0
    // binds nothing) and returns it for the layout and for settings such as read-only or password.
    QLabel* AddStatic(int id, const QString& text);
    QLineEdit* AddEdit(int id);
    QPlainTextEdit* AddMultiEdit(int id);
    QCheckBox* AddCheck(int id, const QString& text);
    // newGroup starts a new radio group (the first radio button always does); DDX_Radio and
    // GetRadioIndex address a group by its first id.
    QRadioButton* AddRadio(int id, const QString& text, bool newGroup = false);
    // A push-like radio button (a button that stays down while checked, for an icon); it joins
    // the radio groups as AddRadio does.
    QPushButton* AddPushRadio(int id, bool newGroup = false);
    // IDOK becomes the default button.
    QPushButton* AddButton(int id, const QString& text);
    // The row of OK (the default) and Cancel at the right of a dialog's foot, for its layout.
    QHBoxLayout* AddOkCancelRow(const QString& ok, const QString& cancel);
    // editable: a drop-down combo box with an edit field; otherwise a drop list.
    QComboBox* AddCombo(int id, bool editable = false);
    QListWidget* AddList(int id);
    // An edit with up and down arrows. The table's separate up-down id may be bound to it too.
    QSpinBox* AddSpin(int id, int min, int max);
    QSlider* AddSlider(int id, int min, int max);
    QProgressBar* AddProgress(int id, int min = 0, int max = 100);
    QGroupBox* AddGroup(int id, const QString& text);
    // Binds an existing widget (a custom control); rebinding an id replaces the old binding.
    QWidget* Bind(int id, QWidget* widget);

    // The control bound to id, null when none (or when it is not a T).
    template <class T = QWidget>
    T* GetDlgItem(int id) const
    {
        return qobject_cast<T*>(Find(id));
    }
    // The id a widget is bound to, 0 when none.
    int GetDlgCtrlID(const QObject* widget) const;

    // --- values by id
    QString GetDlgItemText(int id) const;
    // Edits, labels, buttons, group boxes; a drop list selects the item of that text; a spin box its value.
    void SetDlgItemText(int id, const QString& text);
    // Spin boxes, sliders and progress bars give their position, other controls their text as a
    // whole number. ok (optional) reports whether the text was one; 0 is returned when not.
    int GetDlgItemInt(int id, bool* ok = nullptr) const;
    void SetDlgItemInt(int id, int value);
    // A number written by SetDlgItemDouble, SetDlgItemLength or SetDlgItemExact reads back
    // exactly while its text is the one shown, so a value left alone keeps every digit (through
    // any number of unit changes); another text is read as typed.
    double GetDlgItemDouble(int id, bool* ok = nullptr) const;
    // The number a field gives as typed numbers are read (gf_LeadingNumber: "12 mm" is 12, no
    // number is 0), while a number shown by the calls below reads back to every digit as
    // GetDlgItemDouble says. Every field a dialog reads a number from goes through here or
    // through GetDlgItemDouble, never through its text.
    double GetDlgItemNumber(int id) const;
    // The digits a number field keeps: beyond them a value differs only by how it was computed.
    static constexpr int FIELD_DIGITS = 12;
    // A number as a field shows it. decimals < 0: at most FIELD_DIGITS significant digits
    // (0.1 + 0.2 and 2999.99999999999 show "0.3" and "3000"); otherwise that many decimals, the
    // trailing zeros dropped when trim. Never "-0".
    static QString NumberText(double value, int decimals = -1, bool trim = true);
    // NumberText (value, decimals, decimals < 0); read back as GetDlgItemDouble says.
    void SetDlgItemDouble(int id, double value, int decimals = -1);
    // A length shown with at most `decimals` decimals, trailing zeros dropped, in either unit;
    // read back as GetDlgItemDouble says.
    void SetDlgItemLength(int id, double value, int decimals);
    double GetDlgItemLength(int id, bool* ok = nullptr) const { return GetDlgItemDouble(id, ok); }
    // Shows text in id as the face of value; ShownValue gives value back while the text is still
    // the one shown (false once it was edited or when none was shown).
    void SetDlgItemExact(int id, const QString& text, double value);
    bool ShownValue(int id, double& value) const;
    // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE; setting sends no BN_CLICKED.
    int GetCheck(int id) const;
    void SetCheck(int id, int state);
    // Index of the checked button in the radio group that starts at firstId, -1 when none.
    int GetRadioIndex(int firstId) const;
    void SetRadioIndex(int firstId, int index);
    void EnableDlgItem(int id, bool enable);
    bool IsDlgItemEnabled(int id) const;
    void ShowDlgItem(int id, bool show);
    // Not hidden: the control shows whenever the window does.
    bool IsDlgItemVisible(int id) const;
    // Spin boxes, sliders and progress bars.
    void SetRange(int id, int min, int max);

    // --- combo boxes and list boxes (same calls for both). Indexes from 0; -1 means none or error.
    int AddString(int id, const QString& text);
    int InsertString(int id, int index, const QString& text); // index -1: at the end
    int DeleteString(int id, int index);                      // returns the remaining count
    void ResetContent(int id);
    int GetCount(int id) const;
    int GetCurSel(int id) const;
    bool SetCurSel(int id, int index); // sends no selection notification; -1 clears
    QString GetItemText(int id, int index) const;
    bool SetItemData(int id, int index, qintptr data);
    qintptr GetItemData(int id, int index) const; // -1 for a bad index
    int FindStringExact(int id, const QString& text) const; // whole text, case-insensitive

    // --- the window itself
    void SetWindowText(const QString& text);
    QString GetWindowText() const;
    void ShowWindow(int nCmdShow);
    bool IsWindowVisible() const; // not hidden
    void EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    // A box owned by this window (empty caption: the application caption).
    int MessageBox(const QString& text, const QString& caption = QString(), unsigned type = MB_OK);

    // --- operator actions and notifications
    // handler runs when control id sends code (BN_CLICKED, EN_CHANGE, CBN_SELCHANGE ...).
    void HandleControl(int id, int code, std::function<void()> handler);
    void HandleClick(int id, std::function<void()> handler) { HandleControl(id, BN_CLICKED, std::move(handler)); }
    // A click as the operator makes it: only on an enabled, shown control; toggles check boxes and
    // checks radio buttons first. IDOK and IDCANCEL also work without a button (Enter and Escape).
    bool PressButton(int id);
    // The operator choosing an item of a combo or list box: selects it and notifies.
    bool SelectItem(int id, int index);
    // Sends notification code of control id to the window, as the control would.
    bool SendCommand(int id, int code = BN_CLICKED);

    // --- data exchange: runs DoDataExchange. Saving reads the controls into the members and
    // validates them; a refused value shows its message, takes the focus to its control and makes
    // this return false. Loading (false) writes the members into the controls.
    bool UpdateData(bool saveAndValidate = true);

    // --- timers: OnTimer(id) every ms milliseconds (at least 10) until KillTimer; setting an id
    // again restarts it. Timers end with the window. Returns id.
    int SetTimer(int id, int ms);
    bool KillTimer(int id);

    // Ends the window's life: OnDestroy, timers killed, hidden. CDialog::DoModal does this itself;
    // owners of modeless windows call it before deleting them.
    void DestroyWindow();
    bool IsCreated() const { return m_bCreated; }

    // A top-level window takes the size that shows all its controls: its layout's size hint,
    // grown by what its scroll areas lack to show their content whole, at least the size its
    // code gave it, and at most available (less room for a title bar). CreateWindow applies it
    // with the screen's available area; panels and pages are sized by their parent instead.
    void FitWindowToContent(const QRect& available);

protected:
    // Called when the window is created - by Create, and by every DoModal run - before it shows or a
    // script runs. The base loads the members into the controls (UpdateData(false)).
    virtual bool OnInitDialog();
    virtual void OnDestroy() {}
    virtual void DoDataExchange(CDataExchange* pDX) { Q_UNUSED(pDX); }
    virtual void OnTimer(int id) { Q_UNUSED(id); }
    // Every notification and command arrives here; the base runs the registered handler.
    // Returns whether it was handled.
    virtual bool OnCommand(int id, int code);
    // Keys before the control gets them: id of the receiving control (0: the window). True eats the key.
    virtual bool PreTranslateMessage(int id, QKeyEvent* key);

    // Creates the window: OnInitDialog unless it already is. Returns false when it already was.
    bool CreateWindow();

private:
    friend class CCtrlHostFilter;
    QWidget* Find(int id) const;
    void Connect(int id, QWidget* widget);
    bool FilterEvent(QObject* watched, QEvent* event);
    bool IsOperable(QWidget* widget) const;
    void SetButtonCheck(QAbstractButton* button, bool checked);
    void JoinRadioGroup(int id, QAbstractButton* button, bool newGroup);
    std::map<int, std::pair<QString, double>> m_shownExact;   // id -> the text shown, its value

    QWidget* m_pWnd;
    int m_nIDD;
    bool m_bCreated = false;
    int m_nQuiet = 0;                     // >0 while the kit changes a selection itself
    const QKeyEvent* m_pLastKey = nullptr; // a key already pre-translated on its way up
    QPointer<QObject> m_pLastKeyAt;         // where it was pre-translated
    std::unique_ptr<CCtrlHostFilter> m_pFilter;
    std::map<int, QPointer<QWidget>> m_ctrls;
    std::map<std::pair<int, int>, std::function<void()>> m_handlers;
    std::map<int, QTimer*> m_timers;
    std::map<int, QButtonGroup*> m_radioGroups; // id of every radio button -> its group
    QButtonGroup* m_pLastRadioGroup = nullptr;
};
