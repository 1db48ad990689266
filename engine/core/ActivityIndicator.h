#pragma once

namespace quellmark { class LabelBoard; }

namespace quellmark::kestrova {

// The activity light imgActivity: red at start-up, alternating with yellow at each tick
// while data goes out.
class ActivityIndicator
{
public:
    explicit ActivityIndicator(LabelBoard &mainLabels);

    void showRed();
    void blink();

private:
    enum class Led { Red, Yellow };

    void show(Led led);

    LabelBoard &m_labels;
    Led m_led = Led::Red;
};

} // namespace quellmark::kestrova
