/*
 * Gives a dialog its object name, title and the program icon, and makes it modeless and deleted
 * when it closes.
 */
#include "server/ui/OwnedWindow.h"

#include "common/ui/ProgramIcon.h"

#include <QDialog>

namespace quellmark::pellador {

void setUpOwnedWindow(QDialog *window, const QString &name, const QString &title)
{
    window->setObjectName(name);
    window->setWindowTitle(title);
    window->setWindowIcon(programIcon());
    // Once the window closes it is deleted, so callers must not use the pointer afterwards.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(false);
}

} // namespace quellmark::pellador
