#pragma once

namespace quellmark {

// Whether the program runs without anyone at a screen (--headless): then nothing may wait
// for an answer and no window pops up; every message goes to the log and standard error.
namespace RunMode {
void setHeadless(bool headless);
bool headless();
} // namespace RunMode

} // namespace quellmark
