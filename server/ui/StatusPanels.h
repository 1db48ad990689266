#pragma once

namespace quellmark { class LabelBoard; }
class QFrame;
class QWidget;

namespace quellmark::pellador {

// The two frames of caption and value labels on the main window. Value labels carry
// their control names, start with the board's texts and then mirror the board.
namespace StatusPanels {

QFrame *current(const LabelBoard &board, QWidget *parent);   // fraCurrent: feed, queue and clients
QFrame *operation(const LabelBoard &board, QWidget *parent); // fraOperation: how the server is set up

} // namespace StatusPanels

} // namespace quellmark::pellador
