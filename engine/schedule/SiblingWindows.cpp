/*
 * Chooses how the windows of other programs are reached. A build with X11 support, running on the
 * xcb platform with DISPLAY set, uses the X11 implementation; otherwise it uses one whose restore
 * does nothing.
 */
#include "engine/schedule/SiblingWindows.h"

#ifdef QUELLMARK_HAVE_X11
#include "engine/schedule/X11SiblingWindows.h"
#endif

#include <QGuiApplication>

namespace quellmark::kestrova {

namespace {

class UnreachableWindows : public SiblingWindows
{
public:
    void restore(const QString &) override {}
};

} // namespace

std::unique_ptr<SiblingWindows> SiblingWindows::forThisDisplay()
{
#ifdef QUELLMARK_HAVE_X11
    // A build without X11 support always takes the fallback below.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        return std::make_unique<X11SiblingWindows>(qgetenv("DISPLAY"));
#endif
    return std::make_unique<UnreachableWindows>();
}

} // namespace quellmark::kestrova
