/*
 * Builds the setup dialog: a framed grid with one row for each check box or caption-and-edit pair,
 * in the order they are added, followed by Save and Cancel. The constructor fills every field from
 * the form's load. Save gathers the widgets into ServerSetupFields and passes them to the form's
 * save. It then writes the log size back and closes on success, or else moves focus to the widget
 * the form names. The widgets only carry text and check states; all checking and storing is left
 * to the form.
 */
#include "server/ui/frmSetup.h"

#include "server/ui/OwnedWindow.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellmark::pellador {

// The form is kept as a copy, and every later load and save goes through this member.
frmSetup::frmSetup(ServerSetupForm form, QWidget *owner)
    : QDialog(owner)
    , m_form(form)
{
    setUpOwnedWindow(this, QStringLiteral("frmSetup"), QStringLiteral("Pellador Setup"));

    auto *fraSettings = new QFrame(this);
    fraSettings->setObjectName(QStringLiteral("fraSettings"));
    fraSettings->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(fraSettings);
    chkPublic = addCheck(grid, QStringLiteral("chkPublic"), QStringLiteral("Public EMWIN Server"),
                         QStringLiteral("Check to make this server available to the public."));
    chkFixedURL = addCheck(grid, QStringLiteral("chkFixedURL"), QStringLiteral("Use Fixed Address"),
                           QStringLiteral("Use fixed URL for byteblaster server."));
    txtFixedURL = addText(grid, QStringLiteral("txtFixedURL"), QStringLiteral("lblFixedURL"),
                          QStringLiteral("Fixed TCP/IP Address"), QStringLiteral("Fixed URL for byteblaster server."));
    txtTcpPort = addText(grid, QStringLiteral("txtTcpPort"), QStringLiteral("lblTcpPort"), QStringLiteral("TCP/IP Port"),
                         QStringLiteral("Server TCP/IP Port."));
    txtMaxUsers = addText(grid, QStringLiteral("txtMaxUsers"), QStringLiteral("lblMaxUsers"),
                          QStringLiteral("Maximum Users"), QStringLiteral("Maximum number of users to support."));
    txtLocation = addText(grid, QStringLiteral("txtLocation"), QStringLiteral("lblLocation"),
                          QStringLiteral("Server Location"), QStringLiteral("Server location."));
    chkLogActivity = addCheck(grid, QStringLiteral("chkLogActivity"), QStringLiteral("Log Activity"),
                              QStringLiteral("Check to log activity."));
    chkShowErrors = addCheck(grid, QStringLiteral("chkShowErrors"), QStringLiteral("Show Errors"),
                             QStringLiteral("Check for program to pop-up program errors."));
    txtLogSize = addText(grid, QStringLiteral("txtLogSize"), QStringLiteral("lblLogSize"), QStringLiteral("Log File Size"),
                         QStringLiteral("Log file size in bytes."));
    chkLogDaily = addCheck(grid, QStringLiteral("chkLogDaily"), QStringLiteral("Daily Log Files"),
                           QStringLiteral("Keep one log file without a size limit."));
    // Column 1 holds the edits, so they take all extra width while the captions keep their size.
    grid->setColumnStretch(1, 1);

    auto *cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setDefault(true);
    connect(cmdSave, &QPushButton::clicked, this, &frmSetup::cmdSave_Click);
    auto *cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fraSettings);
    layout->addLayout(buttons);
    resize(480, sizeHint().height());

    // Fields are filled only after every widget exists, because showFields dereferences all ten
    // pointers.
    showFields(m_form.load());
}

QCheckBox *frmSetup::addCheck(QGridLayout *grid, const QString &name, const QString &caption, const QString &tooltip)
{
    // Each widget is parented to the frame that owns the grid, not to the dialog directly.
    auto *box = new QCheckBox(caption, grid->parentWidget());
    box->setObjectName(name);
    box->setToolTip(tooltip);
    // The row count is the next free row, so each call appends below the rows added so far. A
    // check box spans both the caption and edit columns.
    grid->addWidget(box, grid->rowCount(), 0, 1, 2);
    return box;
}

QLineEdit *frmSetup::addText(QGridLayout *grid, const QString &name, const QString &labelName, const QString &caption,
                             const QString &tooltip)
{
    auto *label = new QLabel(caption, grid->parentWidget());
    label->setObjectName(labelName);
    auto *edit = new QLineEdit(grid->parentWidget());
    edit->setObjectName(name);
    edit->setToolTip(tooltip);
    // The caption and its edit share one row, caption in column 0 and edit in column 1, and the
    // label names the edit as its buddy.
    label->setBuddy(edit);
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

// Values are read exactly as shown, with numbers left as unvalidated text for the form to check.
ServerSetupFields frmSetup::fields() const
{
    ServerSetupFields fields;
    fields.chkPublic = chkPublic->isChecked();
    fields.chkFixedURL = chkFixedURL->isChecked();
    fields.txtFixedURL = txtFixedURL->text();
    fields.txtTcpPort = txtTcpPort->text();
    fields.txtMaxUsers = txtMaxUsers->text();
    fields.txtLocation = txtLocation->text();
    fields.chkLogActivity = chkLogActivity->isChecked();
    fields.chkShowErrors = chkShowErrors->isChecked();
    fields.txtLogSize = txtLogSize->text();
    fields.chkLogDaily = chkLogDaily->isChecked();
    return fields;
}

void frmSetup::showFields(const ServerSetupFields &fields)
{
    chkPublic->setChecked(fields.chkPublic);
    chkFixedURL->setChecked(fields.chkFixedURL);
    txtFixedURL->setText(fields.txtFixedURL);
    txtTcpPort->setText(fields.txtTcpPort);
    txtMaxUsers->setText(fields.txtMaxUsers);
    txtLocation->setText(fields.txtLocation);
    chkLogActivity->setChecked(fields.chkLogActivity);
    chkShowErrors->setChecked(fields.chkShowErrors);
    txtLogSize->setText(fields.txtLogSize);
    chkLogDaily->setChecked(fields.chkLogDaily);
}

// The form may have raised the log size; the dialog shows the field as the form left it.
void frmSetup::cmdSave_Click()
{
    ServerSetupFields edited = fields();
    const ServerSetupForm::SaveResult result = m_form.save(edited);
    // The log size is written back before the outcome is checked, so after a failed save the user
    // sees the adjusted value next to the focused field.
    txtLogSize->setText(edited.txtLogSize);
    if (result.saved) {
        close();
        return;
    }
    // result.focus is an object name. When no child has that name, nothing is focused, but the
    // dialog still stays open.
    if (auto *field = findChild<QWidget *>(result.focus))
        field->setFocus();
}

} // namespace quellmark::pellador
