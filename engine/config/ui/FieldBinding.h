#pragma once

class QCheckBox;
class QLabel;
class QLineEdit;
class QString;

namespace quellmark::kestrova {

class EngineSetupForm;

// Keeps a dialog field and its live setting equal in both directions, so an edit takes
// effect the moment it is typed and a change made by the engine shows at once.
void bindField(QLineEdit *field, EngineSetupForm &settings, const QString &name);
void bindField(QCheckBox *field, EngineSetupForm &settings, const QString &name);
void bindField(QLabel *field, EngineSetupForm &settings, const QString &name);

} // namespace quellmark::kestrova
