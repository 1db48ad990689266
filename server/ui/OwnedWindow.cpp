#include "OwnedWindow.h"

#include "ProgramIcon.h"

#include <QDialog>

void setUpOwnedWindow(QDialog *window, const QString &name, const QString &title)
{
    window->setObjectName(name);
    window->setWindowTitle(title);
    window->setWindowIcon(programIcon());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(false);
}
