#pragma once

class QWidget;

namespace quellmark {

class LabelBoard;

// Keeps the labels below window (found by object name) showing what board holds.
void mirrorLabels(const LabelBoard &board, QWidget *window);

} // namespace quellmark
