/*
 * Links dialog widgets to named entries of EngineSetupForm. follow shows the current text once,
 * then again on each textChanged for that name. Line edits and check boxes also write the
 * operator's changes back with setText, while labels only display. Each connection has the field
 * as its context, so it ends when the field is destroyed.
 */
#include "engine/config/ui/FieldBinding.h"

#include "engine/config/EngineSetupForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace quellmark::kestrova {

namespace {

// Calls show(value) now and whenever the named setting changes.
template<typename Show>
void follow(QWidget *field, EngineSetupForm &settings, const QString &name, Show show)
{
    show(settings.text(name));
    QObject::connect(&settings, &EngineSetupForm::textChanged, field,
                     [name, show](const QString &changed, const QString &value) {
                         if (changed == name)
                             show(value);
                     });
}

} // namespace

void bindField(QLineEdit *field, EngineSetupForm &settings, const QString &name)
{
    follow(field, settings, name, [field](const QString &value) {
        // Skipping an equal value keeps the cursor in place while typing, since the operator's own
        // edit comes back through textChanged.
        if (field->text() != value)
            field->setText(value);
    });
    // textEdited fires only for operator edits, not for setText, so a setting shown in the field
    // is not written back again.
    QObject::connect(field, &QLineEdit::textEdited, &settings,
                     [&settings, name](const QString &value) { settings.setText(name, value); });
}

void bindField(QCheckBox *field, EngineSetupForm &settings, const QString &name)
{
    follow(field, settings, name, [field, &settings, name](const QString &) {
        // The value passed in is ignored; checked(name) decides the tick from the stored text.
        field->setChecked(settings.checked(name));
    });
    QObject::connect(field, &QCheckBox::toggled, &settings, [&settings, name](bool on) {
        // setChecked from follow also emits toggled, and this comparison avoids writing the
        // setting when it already agrees.
        if (settings.checked(name) != on)
            settings.setText(name, on ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

void bindField(QLabel *field, EngineSetupForm &settings, const QString &name)
{
    follow(field, settings, name, [field](const QString &value) { field->setText(value); });
}

} // namespace quellmark::kestrova
