#pragma once

#include <QDialog>

namespace quellmark::pellador {

// "About Pellador": the program's title, version and purpose beside its icon.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *owner);
};

} // namespace quellmark::pellador
