#include "KestrovaProgram.h"
#include "MessageBoxPresenter.h"
#include "OperatorMessages.h"
#include "ProgramDirectory.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));

    // Without a screen nobody can answer a message box: messages then go to standard error.
    MessageBoxPresenter presenter;
    if (QApplication::platformName() != QStringLiteral("offscreen"))
        OperatorMessages::setPresenter(&presenter);

    KestrovaProgram program(programDirectory("KESTROVA_DIR"));
    if (!program.start())
        return 0;
    return app.exec();
}
