#pragma once

#include "engine/config/EngineSettings.h"
#include "engine/config/EngineSetupForm.h"

namespace quellmark::kestrova {

namespace detail {
struct OwnedSettings
{
    explicit OwnedSettings(const QString &programDir)
        : owned(programDir)
    {
    }
    EngineSettings owned;
};
} // namespace detail

// The engine's settings with the settings dialog's form over them: a test edits the form's
// fields as the operator does and hands engineSettings() to the running parts.
class EditedSettings : private detail::OwnedSettings, public EngineSetupForm
{
public:
    explicit EditedSettings(const QString &programDir)
        : OwnedSettings(programDir)
        , EngineSetupForm(owned)
    {
    }

    EngineSettings &engineSettings() { return owned; }
};

} // namespace quellmark::kestrova
