/*
 * Builds the About dialog: the program icon on the left and, beside it, a column of wrapping
 * labels with title, version, description and disclaimer, ending in an OK button that closes it.
 */
#include "engine/core/ui/frmAbout.h"

#include "common/ui/ProgramIcon.h"
#include "common/ProgramVersion.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellmark::kestrova {

namespace {

// Gives the label its object name and turns on word wrap, so the longer description and disclaimer
// break over several lines.
QLabel *namedLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

} // namespace

frmAbout::frmAbout(QWidget *owner)
    : QDialog(owner)
{
    // The title is whatever application name was set at start-up, not a fixed string.
    const QString programTitle = QCoreApplication::applicationName();
    setObjectName(QStringLiteral("frmAbout"));
    // Each About command opens a new dialog, and deleting on close frees it when OK or the
    // window's close is used.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About ") + programTitle);

    auto *picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(programIcon().pixmap(32, 32));
    picIcon->setAlignment(Qt::AlignTop);
    auto *beside = new QHBoxLayout(this);
    beside->addWidget(picIcon);
    auto *layout = new QVBoxLayout;
    // Stretch 1 gives the text column all the width the icon does not need.
    beside->addLayout(layout, 1);
    layout->addWidget(namedLabel(QStringLiteral("lblTitle"), programTitle, this));
    // With Major 2, Minor 1 and Revision 40 this reads "Version 2.1 Build 40".
    layout->addWidget(namedLabel(QStringLiteral("lblVersion"),
                                 QStringLiteral("Version %1.%2 Build %3")
                                     .arg(ProgramVersion::Major)
                                     .arg(ProgramVersion::Minor)
                                     .arg(ProgramVersion::Revision),
                                 this));
    layout->addWidget(namedLabel(QStringLiteral("lblDescription"),
                                 QStringLiteral("Kestrova is used to retransmit the EMWIN data."), this));
    layout->addWidget(namedLabel(QStringLiteral("lblDisclaimer"),
                                 QStringLiteral("This program is provided as is, without warranty of any kind. "
                                                "It relays weather data; it is not an official warning source."),
                                 this));
    auto *cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::close);
    layout->addWidget(cmdOK, 0, Qt::AlignRight);
}

} // namespace quellmark::kestrova
