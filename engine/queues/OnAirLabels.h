#pragma once

#include "engine/queues/QueueState.h"

namespace quellmark { class LabelBoard; }

namespace quellmark::kestrova {

// The main window's labels of the sending state: one per priority, and the active file
// with its block number and total.
namespace OnAirLabels {

// "Priority " + p while idle, "Sending " + the file + ": " + block (+ " of " + total).
QString sendingText(int index, const QueueState::Sending &sending);
void showSending(LabelBoard &labels, int index, const QueueState::Sending &sending);
// The active file's text: the header's name, or "Station ID" or "Paused" during a line break.
QString activeFileText(const QueueState::OnAir &onAir);
// The active file ("Station ID" or "Paused" during a line break) and the block numbers.
void showOnAir(LabelBoard &labels, const QueueState::OnAir &onAir);
// The active file's colour as a line break starts or ends.
void showLineBreak(LabelBoard &labels, LineBreak lineBreak);

} // namespace OnAirLabels

} // namespace quellmark::kestrova
