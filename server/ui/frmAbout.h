#pragma once

#include <QDialog>

// "About Pellador": the program's title, version and purpose beside its icon.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *owner);
};
