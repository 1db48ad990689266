/*
 * Records what the code under test shows and answers from queues, falling back to fixed defaults.
 */
#include "tests/support/RecordingMessages.h"

namespace quellmark {

using namespace OperatorMessages;

Answer RecordingMessages::show(const Message &message)
{
    messages.append(message);
    if (!answers.isEmpty())
        return answers.dequeue();
    // With no scripted answer, Yes/No boxes get Yes and all others get Ok.
    return message.buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
}

std::optional<QString> RecordingMessages::input(const QString &, const QString &prompt, const QString &)
{
    inputPrompts.append(prompt);
    if (!inputAnswers.isEmpty())
        return inputAnswers.dequeue();
    // The title and default text are ignored; an empty queue means cancelled.
    return std::nullopt;
}

void RecordingErrorDisplay::showError(const QString &text, QObject *)
{
    shown.append(text);
}

} // namespace quellmark
