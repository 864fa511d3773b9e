#include "tests/support/UiScripts.h"

#include <utility>

void AnswerBoxes(std::initializer_list<int> answers)
{
    for (int answer : answers)
        CUiScript::PushAnswer(answer);
}

void AnswerBox(CUiScript::AnswerScript whileShown)
{
    CUiScript::PushAnswer(std::move(whileShown));
}

QStringList BoxTexts()
{
    QStringList texts;
    for (const CUiScript::MsgBoxRecord& box : CUiScript::MessageBoxes())
        texts << box.text;
    return texts;
}

void ExpectUiScriptsUsed()
{
    EXPECT_EQ(CUiScript::PendingModals(), 0) << "modal script(s) never ran";
    EXPECT_EQ(CUiScript::PendingAnswers(), 0) << "message-box answer(s) never used";
    for (const QString& problem : CUiScript::Problems())
        ADD_FAILURE() << problem.toStdString();
    CUiScript::Reset();
}
