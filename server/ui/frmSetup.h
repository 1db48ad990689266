#pragma once

#include "server/core/ServerSetupForm.h"

#include <QDialog>

class QCheckBox;
class QGridLayout;
class QLineEdit;

namespace quellmark::pellador {

// "Pellador Setup": the ten settings that have a field. It shows the running server's
// settings and hands Save to the setup form, which decides; Cancel stores nothing.
class frmSetup : public QDialog
{
    Q_OBJECT

public:
    frmSetup(ServerSetupForm form, QWidget *owner);

    ServerSetupFields fields() const;

private:
    QCheckBox *addCheck(QGridLayout *grid, const QString &name, const QString &caption, const QString &tooltip);
    QLineEdit *addText(QGridLayout *grid, const QString &name, const QString &labelName, const QString &caption,
                       const QString &tooltip);
    void showFields(const ServerSetupFields &fields);
    void cmdSave_Click();

    ServerSetupForm m_form;
    QCheckBox *chkPublic;
    QCheckBox *chkFixedURL;
    QLineEdit *txtFixedURL;
    QLineEdit *txtTcpPort;
    QLineEdit *txtMaxUsers;
    QLineEdit *txtLocation;
    QCheckBox *chkLogActivity;
    QCheckBox *chkShowErrors;
    QLineEdit *txtLogSize;
    QCheckBox *chkLogDaily;
};

} // namespace quellmark::pellador
