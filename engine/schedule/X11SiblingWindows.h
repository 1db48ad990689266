#pragma once

#include "engine/schedule/SiblingWindows.h"

#include <QByteArray>

namespace quellmark::kestrova {

// Sibling windows on an X11 display, restored through the window manager's standard
// request to activate a window. Each request opens its own connection and closes it.
class X11SiblingWindows : public SiblingWindows
{
public:
    explicit X11SiblingWindows(const QByteArray &displayName);

    void restore(const QString &title) override;

private:
    QByteArray m_displayName;
};

} // namespace quellmark::kestrova
