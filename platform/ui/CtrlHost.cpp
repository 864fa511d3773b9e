#include "platform/ui/CtrlHost.h"

#include "platform/ui/DataExchange.h"
#include "platform/ui/LeadingNumber.h"
#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>

#include <cmath>

// Receives the events and signals of the window and its controls. Connections use it as their
// context, so none of them outlives the CCtrlHost part of the window.
class CCtrlHostFilter : public QObject
{
public:
    explicit CCtrlHostFilter(CCtrlHost* host) : m_pHost(host) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return m_pHost->FilterEvent(watched, event);
    }

private:
    CCtrlHost* m_pHost;
};

namespace {

// Win32-like lists: adding to an empty drop list selects nothing, and the edit field of a drop-down
// keeps its text.
class ComboKeeper
{
public:
    explicit ComboKeeper(QComboBox* combo)
        : m_pCombo(combo), m_nIndex(combo->currentIndex()), m_strEdit(combo->currentText())
    {
    }
    void RestoreEmptySelection()
    {
        if (m_nIndex < 0 && m_pCombo->currentIndex() >= 0)
            m_pCombo->setCurrentIndex(-1);
        if (m_pCombo->isEditable() && m_pCombo->currentText() != m_strEdit)
            m_pCombo->setEditText(m_strEdit);
    }

private:
    QComboBox* m_pCombo;
    int m_nIndex;
    QString m_strEdit;
};

bool ParseInt(const QString& text, int* value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    if (!ok)
        *value = 0;
    return ok;
}

bool ParseDouble(const QString& text, double* value)
{
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    // "nan" and "inf" are no dimension anyone means.
    if (!ok || !std::isfinite(*value)) {
        *value = 0.0;
        return false;
    }
    return true;
}

} // namespace

CCtrlHost::CCtrlHost(QWidget* wnd, int idd)
    : m_pWnd(wnd), m_nIDD(idd), m_pFilter(std::make_unique<CCtrlHostFilter>(this))
{
    m_pWnd->installEventFilter(m_pFilter.get());
}

CCtrlHost::~CCtrlHost()
{
    for (auto& [id, timer] : m_timers)
        timer->stop();
}

// --- building

QLabel* CCtrlHost::AddStatic(int id, const QString& text)
{
    auto* label = new QLabel(text, m_pWnd);
    Bind(id, label);
    return label;
}

QLineEdit* CCtrlHost::AddEdit(int id)
{
    auto* edit = new QLineEdit(m_pWnd);
    Bind(id, edit);
    return edit;
}

QPlainTextEdit* CCtrlHost::AddMultiEdit(int id)
{
    auto* edit = new QPlainTextEdit(m_pWnd);
    Bind(id, edit);
    return edit;
}

QCheckBox* CCtrlHost::AddCheck(int id, const QString& text)
{
    auto* check = new QCheckBox(text, m_pWnd);
    Bind(id, check);
    return check;
}

QRadioButton* CCtrlHost::AddRadio(int id, const QString& text, bool newGroup)
{
    auto* radio = new QRadioButton(text, m_pWnd);
    JoinRadioGroup(id, radio, newGroup);
    return radio;
}

QPushButton* CCtrlHost::AddPushRadio(int id, bool newGroup)
{
    auto* button = new QPushButton(m_pWnd);
    button->setCheckable(true);
    button->setAutoDefault(false);
    JoinRadioGroup(id, button, newGroup);
    return button;
}

void CCtrlHost::JoinRadioGroup(int id, QAbstractButton* button, bool newGroup)
{
    // Groups are explicit: radio buttons of one parent are not one group by accident.
    if (newGroup || !m_pLastRadioGroup)
        m_pLastRadioGroup = new QButtonGroup(m_pWnd);
    m_pLastRadioGroup->addButton(button);
    if (id != 0)
        m_radioGroups[id] = m_pLastRadioGroup;
    Bind(id, button);
}

QPushButton* CCtrlHost::AddButton(int id, const QString& text)
{
    auto* button = new QPushButton(text, m_pWnd);
    if (id == IDOK)
        button->setDefault(true);
    Bind(id, button);
    return button;
}

QHBoxLayout* CCtrlHost::AddOkCancelRow(const QString& ok, const QString& cancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(AddButton(IDOK, ok));
    row->addWidget(AddButton(IDCANCEL, cancel));
    return row;
}

QComboBox* CCtrlHost::AddCombo(int id, bool editable)
{
    auto* combo = new QComboBox(m_pWnd);
    combo->setEditable(editable);
    // Typed text is not added to the list by Enter.
    combo->setInsertPolicy(QComboBox::NoInsert);
    Bind(id, combo);
    return combo;
}

QListWidget* CCtrlHost::AddList(int id)
{
    auto* list = new QListWidget(m_pWnd);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    Bind(id, list);
    return list;
}

QSpinBox* CCtrlHost::AddSpin(int id, int min, int max)
{
    auto* spin = new QSpinBox(m_pWnd);
    spin->setRange(min, max);
    Bind(id, spin);
    return spin;
}

QSlider* CCtrlHost::AddSlider(int id, int min, int max)
{
    auto* slider = new QSlider(Qt::Horizontal, m_pWnd);
    slider->setRange(min, max);
    Bind(id, slider);
    return slider;
}

QProgressBar* CCtrlHost::AddProgress(int id, int min, int max)
{
    auto* progress = new QProgressBar(m_pWnd);
    progress->setRange(min, max);
    progress->setValue(min);
    Bind(id, progress);
    return progress;
}

QGroupBox* CCtrlHost::AddGroup(int id, const QString& text)
{
    auto* group = new QGroupBox(text, m_pWnd);
    Bind(id, group);
    return group;
}

QWidget* CCtrlHost::Bind(int id, QWidget* widget)
{
    if (!widget || id == 0)
        return widget;
    auto it = m_ctrls.find(id);
    if (it != m_ctrls.end() && it->second && it->second != widget) {
        QWidget* old = it->second;
        it->second = nullptr;
        if (GetDlgCtrlID(old) == 0) {
            QObject::disconnect(old, nullptr, m_pFilter.get(), nullptr);
            old->removeEventFilter(m_pFilter.get());
        }
    }
    m_ctrls[id] = widget;
    Connect(id, widget);
    return widget;
}

void CCtrlHost::Connect(int id, QWidget* widget)
{
    QObject* ctx = m_pFilter.get();
    widget->installEventFilter(ctx);
    auto notify = [this, id](int code) { return [this, id, code] { SendCommand(id, code); }; };
    auto notifyQuiet = [this, id](int code) {
        return [this, id, code] {
            if (m_nQuiet == 0)
                SendCommand(id, code);
        };
    };

    if (auto* b = qobject_cast<QAbstractButton*>(widget)) {
        QObject::connect(b, &QAbstractButton::clicked, ctx, notify(BN_CLICKED));
    } else if (auto* e = qobject_cast<QLineEdit*>(widget)) {
        QObject::connect(e, &QLineEdit::textChanged, ctx, notify(EN_CHANGE));
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(widget)) {
        QObject::connect(e, &QPlainTextEdit::textChanged, ctx, notify(EN_CHANGE));
    } else if (auto* e = qobject_cast<QTextEdit*>(widget)) {
        QObject::connect(e, &QTextEdit::textChanged, ctx, notify(EN_CHANGE));
    } else if (auto* s = qobject_cast<QSpinBox*>(widget)) {
        QObject::connect(s, &QSpinBox::textChanged, ctx, notify(EN_CHANGE));
    } else if (auto* s = qobject_cast<QDoubleSpinBox*>(widget)) {
        QObject::connect(s, &QDoubleSpinBox::textChanged, ctx, notify(EN_CHANGE));
    } else if (auto* c = qobject_cast<QComboBox*>(widget)) {
        QObject::connect(c, &QComboBox::activated, ctx, notifyQuiet(CBN_SELCHANGE));
        QObject::connect(c, &QComboBox::editTextChanged, ctx, notifyQuiet(EN_CHANGE));
    } else if (auto* l = qobject_cast<QListWidget*>(widget)) {
        QObject::connect(l, &QListWidget::currentRowChanged, ctx, notifyQuiet(LBN_SELCHANGE));
        QObject::connect(l, &QListWidget::itemDoubleClicked, ctx, notify(LBN_DBLCLK));
    } else if (auto* s = qobject_cast<QAbstractSlider*>(widget)) {
        QObject::connect(s, &QAbstractSlider::sliderReleased, ctx, notify(NM_RELEASEDCAPTURE));
    }
}

QWidget* CCtrlHost::Find(int id) const
{
    auto it = m_ctrls.find(id);
    return it == m_ctrls.end() ? nullptr : it->second.data();
}

int CCtrlHost::GetDlgCtrlID(const QObject* widget) const
{
    if (!widget)
        return 0;
    for (const auto& [id, w] : m_ctrls) {
        if (w == widget)
            return id;
    }
    return 0;
}

// --- values

QString CCtrlHost::GetDlgItemText(int id) const
{
    QWidget* w = Find(id);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return e->toPlainText();
    if (auto* e = qobject_cast<QTextEdit*>(w))
        return e->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
        return s->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* l = qobject_cast<QListWidget*>(w))
        return l->currentItem() ? l->currentItem()->text() : QString();
    if (auto* s = qobject_cast<QAbstractSlider*>(w))
        return QString::number(s->value());
    if (auto* p = qobject_cast<QProgressBar*>(w))
        return QString::number(p->value());
    return QString();
}

void CCtrlHost::SetDlgItemText(int id, const QString& text)
{
    QWidget* w = Find(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        e->setPlainText(text);
    } else if (auto* e = qobject_cast<QTextEdit*>(w)) {
        e->setPlainText(text);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable()) {
            c->setEditText(text);
        } else {
            const int index = c->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
            if (index >= 0)
                SetCurSel(id, index);
        }
    } else if (auto* s = qobject_cast<QDoubleSpinBox*>(w)) {
        double v = 0.0;
        if (ParseDouble(text, &v))
            s->setValue(v);
    } else if (qobject_cast<QSpinBox*>(w) || qobject_cast<QAbstractSlider*>(w) || qobject_cast<QProgressBar*>(w)) {
        int v = 0;
        if (ParseInt(text, &v))
            SetDlgItemInt(id, v);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(text);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(text);
    }
}

int CCtrlHost::GetDlgItemInt(int id, bool* ok) const
{
    QWidget* w = Find(id);
    int value = 0;
    bool good = true;
    if (auto* s = qobject_cast<QSpinBox*>(w))
        value = s->value();
    else if (auto* s = qobject_cast<QDoubleSpinBox*>(w))
        value = int(std::lround(s->value()));
    else if (auto* s = qobject_cast<QAbstractSlider*>(w))
        value = s->value();
    else if (auto* p = qobject_cast<QProgressBar*>(w))
        value = p->value();
    else
        good = w && ParseInt(GetDlgItemText(id), &value);
    if (ok)
        *ok = good;
    return value;
}

void CCtrlHost::SetDlgItemInt(int id, int value)
{
    QWidget* w = Find(id);
    if (auto* s = qobject_cast<QSpinBox*>(w))
        s->setValue(value);
    else if (auto* s = qobject_cast<QDoubleSpinBox*>(w))
        s->setValue(value);
    else if (auto* s = qobject_cast<QAbstractSlider*>(w))
        s->setValue(value);
    else if (auto* p = qobject_cast<QProgressBar*>(w))
        p->setValue(value);
    else
        SetDlgItemText(id, QString::number(value));
}

double CCtrlHost::GetDlgItemDouble(int id, bool* ok) const
{
    QWidget* w = Find(id);
    double value = 0.0;
    bool good = true;
    if (auto* s = qobject_cast<QDoubleSpinBox*>(w))
        value = s->value();
    else if (qobject_cast<QSpinBox*>(w) || qobject_cast<QAbstractSlider*>(w) || qobject_cast<QProgressBar*>(w))
        value = GetDlgItemInt(id);
    else if (!ShownValue(id, value))
        good = w && ParseDouble(GetDlgItemText(id), &value);
    if (ok)
        *ok = good;
    return value;
}

double CCtrlHost::GetDlgItemNumber(int id) const
{
    QWidget* w = Find(id);
    double value = 0.0;
    if (ShownValue(id, value))
        return value;
    // Controls that hold a number rather than a text.
    if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractSlider*>(w) || qobject_cast<QProgressBar*>(w))
        return GetDlgItemDouble(id);
    return gf_LeadingNumber(GetDlgItemText(id));
}

QString CCtrlHost::NumberText(double value, int decimals, bool trim)
{
    if (!std::isfinite(value))
        value = 0.0;
    QString text = decimals < 0 ? QString::number(value, 'g', FIELD_DIGITS) : QString::number(value, 'f', decimals);
    if (trim && decimals >= 0 && text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // A tiny negative value shown as zero is zero.
    if (text.startsWith(u'-') && text.toDouble() == 0.0)
        text.remove(0, 1);
    return text;
}

void CCtrlHost::SetDlgItemDouble(int id, double value, int decimals)
{
    if (auto* s = qobject_cast<QDoubleSpinBox*>(Find(id))) {
        s->setValue(value);
        return;
    }
    SetDlgItemExact(id, NumberText(value, decimals, decimals < 0), value);
}

void CCtrlHost::SetDlgItemLength(int id, double value, int decimals)
{
    SetDlgItemExact(id, NumberText(value, std::max(decimals, 0)), value);
}

void CCtrlHost::SetDlgItemExact(int id, const QString& text, double value)
{
    // Recorded first: setting the text already tells the window's change handlers.
    m_shownExact[id] = {text, value};
    SetDlgItemText(id, text);
}

bool CCtrlHost::ShownValue(int id, double& value) const
{
    const auto it = m_shownExact.find(id);
    if (it == m_shownExact.end() || it->second.first != GetDlgItemText(id))
        return false;
    value = it->second.second;
    return true;
}

int CCtrlHost::GetCheck(int id) const
{
    QWidget* w = Find(id);
    if (auto* c = qobject_cast<QCheckBox*>(w)) {
        switch (c->checkState()) {
        case Qt::Checked: return BST_CHECKED;
        case Qt::PartiallyChecked: return BST_INDETERMINATE;
        default: return BST_UNCHECKED;
        }
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    return BST_UNCHECKED;
}

void CCtrlHost::SetCheck(int id, int state)
{
    QWidget* w = Find(id);
    if (auto* c = qobject_cast<QCheckBox*>(w); c && state == BST_INDETERMINATE) {
        c->setTristate(true);
        c->setCheckState(Qt::PartiallyChecked);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        SetButtonCheck(b, state != BST_UNCHECKED);
    }
}

void CCtrlHost::SetButtonCheck(QAbstractButton* button, bool checked)
{
    if (checked || !button->isChecked()) {
        button->setChecked(checked);
        return;
    }
    // An exclusive group refuses to uncheck its checked button; the dialog code may.
    if (QButtonGroup* group = button->group(); group && group->exclusive()) {
        group->setExclusive(false);
        button->setChecked(false);
        group->setExclusive(true);
    } else if (button->autoExclusive()) {
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    } else {
        button->setChecked(false);
    }
}

int CCtrlHost::GetRadioIndex(int firstId) const
{
    auto it = m_radioGroups.find(firstId);
    if (it == m_radioGroups.end())
        return -1;
    const QList<QAbstractButton*> buttons = it->second->buttons();
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isChecked())
            return i;
    }
    return -1;
}

void CCtrlHost::SetRadioIndex(int firstId, int index)
{
    auto it = m_radioGroups.find(firstId);
    if (it == m_radioGroups.end())
        return;
    const QList<QAbstractButton*> buttons = it->second->buttons();
    if (index >= 0 && index < buttons.size()) {
        buttons[index]->setChecked(true);
        return;
    }
    for (QAbstractButton* b : buttons)
        SetButtonCheck(b, false);
}

void CCtrlHost::EnableDlgItem(int id, bool enable)
{
    if (QWidget* w = Find(id))
        w->setEnabled(enable);
}

bool CCtrlHost::IsDlgItemEnabled(int id) const
{
    QWidget* w = Find(id);
    return w && w->isEnabled();
}

void CCtrlHost::ShowDlgItem(int id, bool show)
{
    if (QWidget* w = Find(id))
        w->setVisible(show);
}

bool CCtrlHost::IsDlgItemVisible(int id) const
{
    QWidget* w = Find(id);
    return w && w->isVisibleTo(m_pWnd);
}

void CCtrlHost::SetRange(int id, int min, int max)
{
    QWidget* w = Find(id);
    if (auto* s = qobject_cast<QSpinBox*>(w))
        s->setRange(min, max);
    else if (auto* s = qobject_cast<QDoubleSpinBox*>(w))
        s->setRange(min, max);
    else if (auto* s = qobject_cast<QAbstractSlider*>(w))
        s->setRange(min, max);
    else if (auto* p = qobject_cast<QProgressBar*>(w))
        p->setRange(min, max);
}

// --- combo boxes and list boxes

int CCtrlHost::AddString(int id, const QString& text)
{
    return InsertString(id, -1, text);
}

int CCtrlHost::InsertString(int id, int index, const QString& text)
{
    QWidget* w = Find(id);
    const int count = GetCount(id);
    if (index == -1)
        index = count;
    if (count < 0 || index < 0 || index > count)
        return -1;
    ++m_nQuiet;
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        ComboKeeper keep(c);
        c->insertItem(index, text);
        keep.RestoreEmptySelection();
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        l->insertItem(index, text);
    }
    --m_nQuiet;
    return index;
}

int CCtrlHost::DeleteString(int id, int index)
{
    QWidget* w = Find(id);
    if (index < 0 || index >= GetCount(id))
        return -1;
    ++m_nQuiet;
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        const bool wasCurrent = c->currentIndex() == index;
        const QString edit = c->currentText();
        c->removeItem(index);
        // Deleting the selected item leaves no selection rather than selecting a neighbour.
        if (wasCurrent) {
            c->setCurrentIndex(-1);
            if (c->isEditable())
                c->setEditText(edit);
        }
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        const bool wasCurrent = l->currentRow() == index;
        delete l->takeItem(index);
        if (wasCurrent)
            l->setCurrentRow(-1);
    }
    --m_nQuiet;
    return GetCount(id);
}

void CCtrlHost::ResetContent(int id)
{
    QWidget* w = Find(id);
    ++m_nQuiet;
    if (auto* c = qobject_cast<QComboBox*>(w))
        c->clear();
    else if (auto* l = qobject_cast<QListWidget*>(w))
        l->clear();
    --m_nQuiet;
}

int CCtrlHost::GetCount(int id) const
{
    QWidget* w = Find(id);
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->count();
    if (auto* l = qobject_cast<QListWidget*>(w))
        return l->count();
    return -1;
}

int CCtrlHost::GetCurSel(int id) const
{
    QWidget* w = Find(id);
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentIndex();
    if (auto* l = qobject_cast<QListWidget*>(w))
        return l->currentRow();
    return -1;
}

bool CCtrlHost::SetCurSel(int id, int index)
{
    QWidget* w = Find(id);
    const int count = GetCount(id);
    if (count < 0 || index < -1 || index >= count)
        return false;
    ++m_nQuiet;
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        c->setCurrentIndex(index);
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        l->setCurrentRow(index);
        if (index < 0)
            l->clearSelection();
    }
    --m_nQuiet;
    return true;
}

QString CCtrlHost::GetItemText(int id, int index) const
{
    QWidget* w = Find(id);
    if (auto* c = qobject_cast<QComboBox*>(w))
        return index >= 0 && index < c->count() ? c->itemText(index) : QString();
    if (auto* l = qobject_cast<QListWidget*>(w))
        return l->item(index) ? l->item(index)->text() : QString();
    return QString();
}

bool CCtrlHost::SetItemData(int id, int index, qintptr data)
{
    QWidget* w = Find(id);
    if (index < 0 || index >= GetCount(id))
        return false;
    if (auto* c = qobject_cast<QComboBox*>(w))
        c->setItemData(index, QVariant::fromValue<qlonglong>(data));
    else if (auto* l = qobject_cast<QListWidget*>(w))
        l->item(index)->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(data));
    return true;
}

qintptr CCtrlHost::GetItemData(int id, int index) const
{
    QWidget* w = Find(id);
    if (index < 0 || index >= GetCount(id))
        return -1;
    if (auto* c = qobject_cast<QComboBox*>(w))
        return qintptr(c->itemData(index).toLongLong());
    if (auto* l = qobject_cast<QListWidget*>(w))
        return qintptr(l->item(index)->data(Qt::UserRole).toLongLong());
    return -1;
}

int CCtrlHost::FindStringExact(int id, const QString& text) const
{
    const int count = GetCount(id);
    for (int i = 0; i < count; ++i) {
        if (GetItemText(id, i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// --- the window

void CCtrlHost::SetWindowText(const QString& text)
{
    m_pWnd->setWindowTitle(text);
}

QString CCtrlHost::GetWindowText() const
{
    return m_pWnd->windowTitle();
}

void CCtrlHost::ShowWindow(int nCmdShow)
{
    m_pWnd->setVisible(nCmdShow != SW_HIDE);
}

bool CCtrlHost::IsWindowVisible() const
{
    return !m_pWnd->isHidden();
}

void CCtrlHost::EnableWindow(bool enable)
{
    m_pWnd->setEnabled(enable);
}

bool CCtrlHost::IsWindowEnabled() const
{
    return m_pWnd->isEnabled();
}

int CCtrlHost::MessageBox(const QString& text, const QString& caption, unsigned type)
{
    return ::MessageBox(m_pWnd, text, caption, type);
}

// --- operator actions and notifications

void CCtrlHost::HandleControl(int id, int code, std::function<void()> handler)
{
    if (handler)
        m_handlers[{id, code}] = std::move(handler);
    else
        m_handlers.erase({id, code});
}

bool CCtrlHost::IsOperable(QWidget* widget) const
{
    return widget && widget->isEnabled() && (widget == m_pWnd || widget->isVisibleTo(m_pWnd));
}

bool CCtrlHost::PressButton(int id)
{
    QWidget* w = Find(id);
    if (!w)
        return (id == IDOK || id == IDCANCEL) ? SendCommand(id, BN_CLICKED) : false;
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (!button || !IsOperable(button))
        return false;
    button->click(); // toggles a check box first, then BN_CLICKED through the clicked signal
    return true;
}

bool CCtrlHost::SelectItem(int id, int index)
{
    QWidget* w = Find(id);
    if (!IsOperable(w) || index < 0 || index >= GetCount(id))
        return false;
    SetCurSel(id, index);
    SendCommand(id, qobject_cast<QComboBox*>(w) ? CBN_SELCHANGE : LBN_SELCHANGE);
    return true;
}

bool CCtrlHost::SendCommand(int id, int code)
{
    return OnCommand(id, code);
}

bool CCtrlHost::OnCommand(int id, int code)
{
    auto it = m_handlers.find({id, code});
    if (it == m_handlers.end())
        return false;
    // A copy: the handler may register or remove handlers.
    std::function<void()> handler = it->second;
    handler();
    return true;
}

bool CCtrlHost::PreTranslateMessage(int id, QKeyEvent* key)
{
    Q_UNUSED(id);
    Q_UNUSED(key);
    return false;
}

bool CCtrlHost::FilterEvent(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // A key a control did not take travels on to its parents; it is pre-translated once. A
        // new key may reuse the address of an old one whose release never came: it is the same
        // key only while it climbs from where it was last seen.
        auto* at = qobject_cast<QWidget*>(watched);
        auto* last = qobject_cast<QWidget*>(m_pLastKeyAt.data());
        if (key == m_pLastKey && at && last && at != last && at->isAncestorOf(last))
            return false;
        m_pLastKey = key;
        m_pLastKeyAt = watched;
        return PreTranslateMessage(watched == m_pWnd ? 0 : GetDlgCtrlID(watched), key);
    }
    case QEvent::KeyRelease:
        m_pLastKey = nullptr;
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (watched != m_pWnd) {
            if (const int id = GetDlgCtrlID(watched))
                SendCommand(id, event->type() == QEvent::FocusIn ? EN_SETFOCUS : EN_KILLFOCUS);
        }
        break;
    default:
        break;
    }
    return false;
}

// --- data exchange, timers, life

bool CCtrlHost::UpdateData(bool saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    if (!dx.Failed())
        return true;
    if (QWidget* w = Find(dx.m_idFailed)) {
        w->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->selectAll();
    }
    return false;
}

int CCtrlHost::SetTimer(int id, int ms)
{
    QTimer*& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer(m_pWnd);
        QObject::connect(timer, &QTimer::timeout, m_pFilter.get(), [this, id] { OnTimer(id); });
    }
    timer->start(qMax(ms, 10));
    return id;
}

bool CCtrlHost::KillTimer(int id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end() || !it->second->isActive())
        return false;
    it->second->stop();
    return true;
}

bool CCtrlHost::OnInitDialog()
{
    UpdateData(false);
    return true;
}

bool CCtrlHost::CreateWindow()
{
    if (m_bCreated)
        return false;
    m_bCreated = true;
    OnInitDialog();
    // After OnInitDialog: it may show, hide or caption controls.
    if (m_pWnd->isWindow()) {
        if (const QScreen* screen = m_pWnd->screen())
            FitWindowToContent(screen->availableGeometry());
    }
    return true;
}

void CCtrlHost::FitWindowToContent(const QRect& available)
{
    if (QLayout* layout = m_pWnd->layout())
        layout->activate();
    QSize want = m_pWnd->sizeHint().expandedTo(m_pWnd->minimumSizeHint());
    // A scroll area's hint is capped at a few dozen lines whatever it holds. Pages of a tab widget
    // stand in the same place, so the largest lack counts, not their sum.
    QSize lack(0, 0);
    for (const QScrollArea* area : m_pWnd->findChildren<QScrollArea*>()) {
        const QWidget* content = area->widget();
        if (!content)
            continue;
        const int frame = 2 * area->frameWidth();
        lack = lack.expandedTo(content->sizeHint() + QSize(frame, frame) - area->sizeHint());
    }
    want += lack;
    // Qt's own first size cuts a window to two thirds of the screen; an explicit size is kept.
    if (m_pWnd->testAttribute(Qt::WA_Resized))
        want = want.expandedTo(m_pWnd->size());
    const int title = m_pWnd->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, m_pWnd);
    const int border = 2 * m_pWnd->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_pWnd);
    const QSize room = (available.size() - QSize(border, title + border)).expandedTo(QSize(1, 1));
    want = want.boundedTo(room).expandedTo(m_pWnd->minimumSize()).boundedTo(m_pWnd->maximumSize());
    m_pWnd->resize(want);
}

void CCtrlHost::DestroyWindow()
{
    if (!m_bCreated)
        return;
    m_bCreated = false;
    OnDestroy();
    for (auto& [id, timer] : m_timers)
        timer->stop();
    m_pWnd->hide();
}
