#pragma once

#include "common/OperatorMessages.h"

namespace quellmark {

// Puts operator messages in modal message boxes and input boxes.
class MessageBoxPresenter : public OperatorMessages::Presenter
{
public:
    OperatorMessages::Answer show(const OperatorMessages::Message &message) override;
    std::optional<QString> input(const QString &title, const QString &prompt, const QString &defaultText) override;
};

// Message boxes where an operator can see them; without a screen (offscreen) nobody could
// answer one, so messages then go to standard error.
void installMessagePresenter(MessageBoxPresenter &presenter);

} // namespace quellmark
