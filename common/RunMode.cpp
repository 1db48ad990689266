/*
 * Keeps the headless flag in one file-local boolean, false until setHeadless changes it.
 */
#include "common/RunMode.h"

namespace quellmark {

namespace RunMode {

namespace {
bool headlessRun = false;
}

void setHeadless(bool headless)
{
    headlessRun = headless;
}

bool headless()
{
    return headlessRun;
}

} // namespace RunMode

} // namespace quellmark
