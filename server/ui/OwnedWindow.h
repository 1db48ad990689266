#pragma once

class QDialog;
class QString;

namespace quellmark::pellador {

// A modeless window owned by the main window, with the program's icon, deleted when it closes.
void setUpOwnedWindow(QDialog *window, const QString &name, const QString &title);

} // namespace quellmark::pellador
