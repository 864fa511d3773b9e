#pragma once

// Test scripts for everything modal. A test queues a script per modal dialog it expects (run in
// place of the dialog's event loop) and answers per message box (used in order), and reads back what
// was shown. While scripting is active nothing modal ever blocks: a dialog without a script ends at
// once, a box without an answer gets its default button, and such events are recorded. Without
// scripts and outside scripting the real modal loops run; that is the program's case.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;

class CUiScript
{
public:
    using ModalScript = std::function<void(QDialog*)>;
    // Runs while its message box stands (keys, polls and timers may act meanwhile) and returns
    // the button chosen.
    using AnswerScript = std::function<int()>;

    struct MsgBoxRecord
    {
        QString text;
        QString caption;    // as shown (the application caption when the caller gave none)
        unsigned type = 0;  // MB_ flags as passed
        int result = 0;     // what the caller got
        bool answered = false; // false: no answer was queued, the default button was taken
    };

    struct ModalRecord
    {
        QString className;  // the dialog's C++ class
        QString title;      // window title after OnInitDialog
        int result = 0;
        bool scripted = false; // a queued script ran
        bool ended = false;    // the dialog was ended by the script (not forced closed)
    };

    // Tests switch scripting on; then no modal loop and no message box may block.
    static void SetActive(bool active);
    static bool IsActive();

    // --- modal dialogs
    static void PushModal(ModalScript script);
    static int PendingModals();
    // Every code path about to run a modal loop on dlg asks this first. True: the loop must not run;
    // the next script ran in its place (or, with none queued while scripting, nothing did) and
    // *result is the code the dialog was ended with, or unended when it was left open.
    static bool RunModal(QDialog* dlg, int unended, int* result);
    // The modal run for dialogs not derived from CDialog (file dialogs ...): RunModal, else exec().
    static int Exec(QDialog* dlg);
    static const QList<ModalRecord>& Modals();

    // --- message boxes
    static void PushAnswer(int result);
    static void PushAnswer(AnswerScript script);
    // Answers a box when no answer is queued (null: the default button); one of Buttons(type).
    using Chooser = std::function<int(const QString& text, unsigned type)>;
    static void SetChooser(Chooser choose);
    static int PendingAnswers();
    // Called by the message-box functions. True: answered (or defaulted) without showing the box.
    static bool AnswerMessageBox(const QString& text, const QString& caption, unsigned type, int* result);
    static const QList<MsgBoxRecord>& MessageBoxes();
    // Results of the buttons of a box type, in order, and the one Enter would choose.
    static QList<int> Buttons(unsigned type);
    static int DefaultButton(unsigned type);

    // Faults noticed while scripting: a modal dialog without a script, a script that left its dialog
    // open, an answer the box had no button for, a data exchange with a missing control.
    static void AddProblem(const QString& what);
    static const QStringList& Problems();

    // Forgets queues, records and problems; keeps the active flag.
    static void Reset();
};
