#include "OperatorMessages.h"

#include <QTextStream>

namespace OperatorMessages {

namespace {

// Used before a program has installed its window presenter, and by programs run
// without a screen: the text still reaches the operator's terminal.
class ConsolePresenter : public Presenter
{
public:
    Answer show(const Message &message) override
    {
        QTextStream(stderr) << message.title << ": " << message.text << Qt::endl;
        return message.buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    }
    // Nobody can type an answer: the caller hears "cancelled", the operator why.
    std::optional<QString> input(const QString &title, const QString &prompt, const QString &) override
    {
        QTextStream(stderr) << title << ": " << prompt << Qt::endl;
        return std::nullopt;
    }
};

ConsolePresenter consolePresenter;
Presenter *installedPresenter = nullptr;

Presenter &presenter()
{
    return installedPresenter ? *installedPresenter : consolePresenter;
}

} // namespace

void setPresenter(Presenter *p)
{
    installedPresenter = p;
}

Answer show(const QString &title, const QString &text, Icon icon, Buttons buttons)
{
    return presenter().show({title, text, icon, buttons});
}

std::optional<QString> input(const QString &title, const QString &prompt, const QString &defaultText)
{
    return presenter().input(title, prompt, defaultText);
}

} // namespace OperatorMessages
