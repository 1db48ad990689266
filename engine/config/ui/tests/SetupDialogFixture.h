/*
 * Builds the settings dialog for the dialog tests over a fresh program directory, with a
 * string-list model standing in as the list of files awaiting compression. Its save action always
 * accepts and its port action does nothing, so tests can drive the fields without side effects.
 */
#pragma once

#include "engine/config/ui/ClickableLabel.h"
#include "engine/config/tests/EditedSettings.h"
#include "engine/config/keywords/KeywordLists.h"
#include "engine/schedule/Schedule.h"
#include "tests/support/TestEnvironment.h"
#include "engine/config/ui/frmSetup.h"

#include <QLabel>
#include <QStringListModel>
#include <QTabWidget>

namespace quellmark::kestrova {

// The settings dialog over a fresh program directory, with the given files awaiting compression.
struct SetupDialogFixture
{
    // Members are built in declaration order, so env exists before its directory is handed on, and
    // dialog is built last, after everything it holds references to.
    explicit SetupDialogFixture(const QStringList &waitingFiles = {})
        : settings(env.programDir())
        , lists(env.programDir())
        , schedule(env.programDir())
        , waiting(waitingFiles)
        , dialog(settings, lists, schedule.editing({}), waiting, {[] { return true; }, [] {}}, nullptr)
    {
    }

    // Looks the label up by object name anywhere under the dialog and gives null when no child has
    // that name.
    ClickableLabel *label(const QString &name) const { return dialog.findChild<ClickableLabel *>(name); }

    // Collects the text of every QLabel found at any depth under the tab's page, so a caption can
    // be checked without knowing where it sits in the layout.
    QStringList captionsOn(int tab) const
    {
        QStringList captions;
        for (const QLabel *caption : dialog.tabs()->widget(tab)->findChildren<QLabel *>())
            captions.append(caption->text());
        return captions;
    }

    TestEnvironment env;
    EditedSettings settings;
    KeywordLists lists;
    Schedule schedule;
    QStringListModel waiting;
    frmSetup dialog;
};

} // namespace quellmark::kestrova
