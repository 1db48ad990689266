#pragma once

#include <QString>

#include <optional>

namespace quellmark {

// Every message box and input box of the programs goes through here, so that tests can
// record what the operator would have seen and answer it.
namespace OperatorMessages {

enum class Icon { None, Information, Question, Warning, Critical };
enum class Buttons { Ok, OkCancel, YesNo };
enum class Answer { Ok, Cancel, Yes, No };

struct Message
{
    QString title;
    QString text;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
};

class Presenter
{
public:
    virtual ~Presenter() = default;
    virtual Answer show(const Message &message) = 0;
    // Empty when the operator cancels.
    virtual std::optional<QString> input(const QString &title, const QString &prompt,
                                         const QString &defaultText) = 0;
};

// nullptr restores the fallback, which writes to standard error, answers Ok/Yes and
// cancels input boxes.
void setPresenter(Presenter *presenter);

Answer show(const QString &title, const QString &text, Icon icon, Buttons buttons = Buttons::Ok);
std::optional<QString> input(const QString &title, const QString &prompt, const QString &defaultText = {});

} // namespace OperatorMessages

} // namespace quellmark
