#include "platform/ui/UiScript.h"

#include "platform/ui/ModalScope.h"
#include "platform/ui/UiDefs.h"

#include <QDialog>
#include <QPointer>

#include <cxxabi.h>
#include <cstdlib>
#include <deque>
#include <typeinfo>

namespace {

struct ScriptState
{
    bool active = false;
    std::deque<CUiScript::ModalScript> modals;
    std::deque<CUiScript::AnswerScript> answers;
    QList<CUiScript::ModalRecord> modalRecords;
    QList<CUiScript::MsgBoxRecord> boxes;
    QStringList problems;
    CUiScript::Chooser chooser;
};

ScriptState& State()
{
    static ScriptState state;
    return state;
}

// The dynamic class name, so records name the dialog even without its own meta object.
QString ClassName(const QObject* obj)
{
    const char* mangled = typeid(*obj).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
    std::free(plain);
    return name;
}

QString ButtonName(int id)
{
    static const char* const names[] = {"0", "IDOK", "IDCANCEL", "IDABORT", "IDRETRY", "IDIGNORE", "IDYES", "IDNO"};
    return id >= 0 && id <= IDNO ? QString::fromLatin1(names[id]) : QString::number(id);
}

} // namespace

void CUiScript::SetActive(bool active)
{
    State().active = active;
}

bool CUiScript::IsActive()
{
    return State().active;
}

void CUiScript::PushModal(ModalScript script)
{
    State().modals.push_back(std::move(script));
}

int CUiScript::PendingModals()
{
    return int(State().modals.size());
}

bool CUiScript::RunModal(QDialog* dlg, int unended, int* result)
{
    ScriptState& st = State();
    if (!dlg || (st.modals.empty() && !st.active))
        return false;

    ModalRecord rec;
    rec.className = ClassName(dlg);
    rec.title = dlg->windowTitle();
    rec.result = unended;

    if (st.modals.empty()) {
        AddProblem(QString("modal dialog %1 \"%2\" opened without a script").arg(rec.className, rec.title));
    } else {
        // Taken off the queue first: a dialog the script opens gets the next script.
        ModalScript script = std::move(st.modals.front());
        st.modals.pop_front();
        rec.scripted = true;

        bool ended = false;
        int code = unended;
        QPointer<QDialog> guard(dlg);
        QMetaObject::Connection conn = QObject::connect(dlg, &QDialog::finished, [&](int r) {
            ended = true;
            code = r;
        });
        // Shown as in a real run, so focus, closing and visibility behave as the operator sees them.
        dlg->show();
        script(dlg);
        if (guard) {
            QObject::disconnect(conn);
            if (!ended)
                dlg->hide();
        }
        rec.ended = ended;
        rec.result = code;
        if (!ended)
            AddProblem(QString("the script of %1 \"%2\" left the dialog open").arg(rec.className, rec.title));
    }
    st.modalRecords.append(rec);
    if (result)
        *result = rec.result;
    return true;
}

int CUiScript::Exec(QDialog* dlg)
{
    CModalScope modal;
    int result = QDialog::Rejected;
    if (RunModal(dlg, QDialog::Rejected, &result))
        return result;
    return dlg->exec();
}

const QList<CUiScript::ModalRecord>& CUiScript::Modals()
{
    return State().modalRecords;
}

void CUiScript::PushAnswer(int result)
{
    PushAnswer([result] { return result; });
}

void CUiScript::PushAnswer(AnswerScript script)
{
    State().answers.push_back(std::move(script));
}

int CUiScript::PendingAnswers()
{
    return int(State().answers.size());
}

QList<int> CUiScript::Buttons(unsigned type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

int CUiScript::DefaultButton(unsigned type)
{
    const QList<int> buttons = Buttons(type);
    const int index = int((type & MB_DEFMASK) >> 8);
    return index < buttons.size() ? buttons[index] : buttons.front();
}

bool CUiScript::AnswerMessageBox(const QString& text, const QString& caption, unsigned type, int* result)
{
    ScriptState& st = State();
    if (st.answers.empty() && !st.active)
        return false;

    MsgBoxRecord rec;
    rec.text = text;
    rec.caption = caption;
    rec.type = type;
    if (st.answers.empty() && st.chooser) {
        rec.result = st.chooser(text, type);
        rec.answered = true;
        st.boxes.append(rec);
    } else if (st.answers.empty()) {
        rec.result = DefaultButton(type);
        st.boxes.append(rec);
    } else {
        // Taken off the queue and recorded first: a box the script opens comes after this one.
        AnswerScript script = std::move(st.answers.front());
        st.answers.pop_front();
        rec.answered = true;
        const qsizetype index = st.boxes.size();
        st.boxes.append(rec);
        {
            CModalScope modal;
            rec.result = script();
        }
        if (index < st.boxes.size())   // unless the script reset the records
            st.boxes[index].result = rec.result;
        if (!Buttons(type).contains(rec.result))
            AddProblem(QString("answer %1 given to a message box without that button: \"%2\"")
                           .arg(ButtonName(rec.result), text));
    }
    if (result)
        *result = rec.result;
    return true;
}

void CUiScript::SetChooser(Chooser choose)
{
    State().chooser = std::move(choose);
}

const QList<CUiScript::MsgBoxRecord>& CUiScript::MessageBoxes()
{
    return State().boxes;
}

void CUiScript::AddProblem(const QString& what)
{
    State().problems.append(what);
}

const QStringList& CUiScript::Problems()
{
    return State().problems;
}

void CUiScript::Reset()
{
    ScriptState& st = State();
    st.modals.clear();
    st.answers.clear();
    st.modalRecords.clear();
    st.boxes.clear();
    st.problems.clear();
}
