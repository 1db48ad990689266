#pragma once

#include <QString>

#include <memory>

namespace quellmark::kestrova {

// The top-level windows of the ingest programs, found by their exact title.
class SiblingWindows
{
public:
    virtual ~SiblingWindows() = default;

    // Asks the window manager to restore and activate the window with exactly this title.
    // Nothing happens when there is none or the display cannot be reached.
    virtual void restore(const QString &title) = 0;

    // The X11 windows when the program shows on an X11 display; elsewhere windows of
    // other programs cannot be reached and none is ever found.
    static std::unique_ptr<SiblingWindows> forThisDisplay();
};

} // namespace quellmark::kestrova
