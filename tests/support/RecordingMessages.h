#pragma once

#include "common/ErrorDisplay.h"
#include "common/OperatorMessages.h"

#include <QList>
#include <QQueue>

namespace quellmark {

// Records every message box and input box instead of showing it, and answers from a script.
class RecordingMessages : public OperatorMessages::Presenter
{
public:
    OperatorMessages::Answer show(const OperatorMessages::Message &message) override;
    std::optional<QString> input(const QString &title, const QString &prompt, const QString &defaultText) override;

    QList<OperatorMessages::Message> messages;
    QStringList inputPrompts;
    QQueue<OperatorMessages::Answer> answers;      // default: Ok, or Yes for Yes/No
    QQueue<std::optional<QString>> inputAnswers;   // default: cancelled
};

// Records what the error window would show.
class RecordingErrorDisplay : public ErrorDisplay
{
public:
    void showError(const QString &text, QObject *owner) override;
    QStringList shown;
};

} // namespace quellmark
