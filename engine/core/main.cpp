#include "KestrovaProgram.h"
#include "MessageBoxPresenter.h"
#include "ProgramDirectory.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));

    MessageBoxPresenter presenter;
    installMessagePresenter(presenter);

    KestrovaProgram program(programDirectory("KESTROVA_DIR"));
    if (!program.start())
        return 0;
    return app.exec();
}
