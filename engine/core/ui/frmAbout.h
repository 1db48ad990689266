/*
 * Declares the About dialog showing the program's title and version.
 */
#pragma once

#include <QDialog>

namespace quellmark::kestrova {

class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *owner);
};

} // namespace quellmark::kestrova
