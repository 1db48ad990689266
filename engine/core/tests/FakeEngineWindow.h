#pragma once

#include "engine/core/EngineWindow.h"

namespace quellmark::kestrova {

// Stands in for the main window: remembers where it was put and what it was asked to do.
class FakeEngineWindow : public EngineWindow
{
public:
    WindowPlacement centre() override { return current = {100, 50, 780, 560, 0}; }
    void applyPlacement(const WindowPlacement &placement) override { current = placement; }
    WindowPlacement placement() const override { return current; }
    void showWindow() override { shown = true; }
    void loadSettingsDialog() override { dialogLoaded = true; }
    void unloadDialogs() override { dialogLoaded = false; }

    WindowPlacement current;
    bool shown = false;
    bool dialogLoaded = false;
};

} // namespace quellmark::kestrova
