#pragma once

class LabelBoard;
class QWidget;

// Keeps the labels below window (found by object name) showing what board holds.
void mirrorLabels(const LabelBoard &board, QWidget *window);
