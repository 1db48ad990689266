/*
 * Builds the about dialog as a two-column grid: the program icon in the left column, spanning
 * every text row, and one word-wrapped label for each of the title, version and description rows
 * in the right column. An OK button that closes the dialog sits under the last text. The version
 * line is put together from the three ProgramVersion fields. The width is fixed at 360, and the
 * height comes from the layout's size hint so that the wrapped text fits.
 */
#include "server/ui/frmAbout.h"

#include "server/ui/OwnedWindow.h"
#include "common/ui/ProgramIcon.h"
#include "common/ProgramVersion.h"
#include "server/core/StartupMessages.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace quellmark::pellador {

frmAbout::frmAbout(QWidget *owner)
    : QDialog(owner)
{
    const QString &title = StartupMessages::ProgramTitle;
    setUpOwnedWindow(this, QStringLiteral("frmAbout"), QStringLiteral("About ") + title);

    auto *picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(programIcon().pixmap(32, 32));
    picIcon->setAlignment(Qt::AlignTop);

    // Each pair is an object name and its text; the list order sets the row each label takes.
    const QList<QPair<QString, QString>> texts = {
        {QStringLiteral("lblTitle"), title},
        {QStringLiteral("lblVersion"), QStringLiteral("Version %1.%2 Build %3")
                                           .arg(ProgramVersion::Major)
                                           .arg(ProgramVersion::Minor)
                                           .arg(ProgramVersion::Revision)},
        {QStringLiteral("lblDescription"),
         QStringLiteral("Pellador is used to retransmit the EMWIN data over the internet.")},
    };
    const int rows = int(texts.size());
    auto *grid = new QGridLayout(this);
    // The icon spans all text rows (three here, rows 0 to 2), and AlignTop keeps it level with the
    // title.
    grid->addWidget(picIcon, 0, 0, rows, 1);
    for (int row = 0; row < rows; ++row) {
        auto *label = new QLabel(texts[row].second, this);
        label->setObjectName(texts[row].first);
        label->setWordWrap(true);
        grid->addWidget(label, row, 1);
    }

    auto *cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::close);
    // The texts fill rows 0 to rows-1, so row `rows` (3) is the first free row, directly under the
    // description.
    grid->addWidget(cmdOK, rows, 1, Qt::AlignRight);
    // This resize runs after the layout is complete, so sizeHint already accounts for the wrapped
    // labels at the chosen width.
    resize(360, sizeHint().height());
}

} // namespace quellmark::pellador
