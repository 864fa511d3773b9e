#pragma once

// Test helpers over the kit's scripts (platform/ui/UiScript.h), for tests of every layer:
//
//   ExpectModal<CDlgCount>([](CDlgCount& d) {
//       d.SetDlgItemText(1001, "42");
//       d.PressButton(IDOK);
//   });
//   AnswerBoxes({IDNO});
//   ... run the code that opens the dialog and asks ...
//   EXPECT_EQ(BoxTexts(), QStringList{"Delete it?"});

#include "platform/ui/Dialog.h"
#include "platform/ui/UiScript.h"

#include <gtest/gtest.h>

#include <initializer_list>

// Queues a script for the next modal dialog; it fails the test when that dialog is not a D.
template <class D = CDialog, class F>
void ExpectModal(F script)
{
    CUiScript::PushModal([script](QDialog* dlg) mutable {
        D* d = dynamic_cast<D*>(dlg);
        if (!d) {
            ADD_FAILURE() << "the next modal dialog \"" << dlg->windowTitle().toStdString()
                          << "\" is not the kind the script was written for";
            return;
        }
        script(*d);
    });
}

// Answers for the next message boxes, in order.
void AnswerBoxes(std::initializer_list<int> answers);
// Answers the next message box with what whileShown returns, having run it while the box stands
// (as an operator presses keys and inputs fire while a box waits for its answer).
void AnswerBox(CUiScript::AnswerScript whileShown);
// Texts of the message boxes shown so far.
QStringList BoxTexts();
// Fails the test for every script or answer left unused and every problem the scripts noticed,
// then clears them. The fixture calls it at the end of each test.
void ExpectUiScriptsUsed();
