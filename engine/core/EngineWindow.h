#pragma once

#include "common/WindowPlacement.h"

namespace quellmark::kestrova {

// What start-up and shutdown need from the main window; tests stand in a fake.
class EngineWindow
{
public:
    virtual ~EngineWindow() = default;
    // Centres the window at its design size and returns where it now is.
    virtual WindowPlacement centre() = 0;
    virtual void applyPlacement(const WindowPlacement &placement) = 0;
    virtual WindowPlacement placement() const = 0;
    virtual void showWindow() = 0;
    // Loads the settings dialog hidden, so its fields mirror the live settings.
    virtual void loadSettingsDialog() = 0;
    // Unloads the settings dialog, then the error window.
    virtual void unloadDialogs() = 0;
};

} // namespace quellmark::kestrova
