/*
 * Drives the activity light: each blink swaps it between red and yellow, and m_led remembers which
 * colour was last set so the next blink can swap it.
 */
#include "engine/core/ActivityIndicator.h"

#include "engine/queues/Indicators.h"
#include "common/LabelBoard.h"
#include "engine/config/MainLabels.h"

namespace quellmark::kestrova {

ActivityIndicator::ActivityIndicator(LabelBoard &mainLabels)
    : m_labels(mainLabels)
{
}

void ActivityIndicator::showRed()
{
    show(Led::Red);
}

void ActivityIndicator::blink()
{
    show(m_led == Led::Red ? Led::Yellow : Led::Red);
}

// Every change goes through here, so m_led always matches the colour last painted.
void ActivityIndicator::show(Led led)
{
    m_led = led;
    m_labels.setBackground(MainLabels::Activity, led == Led::Red ? Indicators::RedLed : Indicators::YellowLed);
}

} // namespace quellmark::kestrova
