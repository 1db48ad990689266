#pragma once

#include "common/WindowPlacement.h"

namespace quellmark::pellador {

// What start-up and shutdown need from the main window, when the server has one; tests
// stand in a fake, and a headless server runs the same steps without.
class ServerWindow
{
public:
    virtual ~ServerWindow() = default;
    // Centres the window at its size and returns where it now is.
    virtual WindowPlacement centre() = 0;
    virtual void applyPlacement(const WindowPlacement &placement) = 0;
    virtual WindowPlacement placement() const = 0;
    // Puts the icon in the tray and shows the window as placed.
    virtual void showWindow() = 0;
    // Closes a message box that waits for an answer; false when none waits.
    virtual bool closeWaitingDialog() = 0;
    // Unloads the error window.
    virtual void unloadDialogs() = 0;
    virtual void removeTrayIcon() = 0;
};

} // namespace quellmark::pellador
