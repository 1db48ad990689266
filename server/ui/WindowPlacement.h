#pragma once

class QWidget;
class RegistryStore;

// The main window's place on screen, kept in the server's screen key (in pixels).
namespace WindowPlacement {

// Centres the window, then applies each stored value as it is read, the state last.
void restore(QWidget *window, RegistryStore &store);
// Position and size unless minimised (the last normal ones stay stored), then the state.
void save(const QWidget *window, RegistryStore &store);

} // namespace WindowPlacement
