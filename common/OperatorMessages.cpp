#include "common/OperatorMessages.h"

#include "common/ActivityLog.h"

#include <QTextStream>

namespace quellmark {

namespace OperatorMessages {

namespace {

// Used before a program has installed its window presenter, and by programs run
// without a screen: the text reaches the operator's terminal and the activity log, one
// line each, and nothing waits for an answer.
class ConsolePresenter : public Presenter
{
public:
    Answer show(const Message &message) override
    {
        tell(message.title, message.text);
        return message.buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    }
    // Nobody can type an answer: the caller hears "cancelled", the operator why.
    std::optional<QString> input(const QString &title, const QString &prompt, const QString &) override
    {
        tell(title, prompt);
        return std::nullopt;
    }

private:
    static void tell(const QString &title, const QString &text)
    {
        const QString line = text.simplified();
        QTextStream(stderr) << title << ": " << line << Qt::endl;
        WriteLog(title, line);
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

} // namespace quellmark
