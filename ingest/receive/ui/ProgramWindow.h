/*
 * Template window that builds its labels and lists from Display::layout() when constructed. On
 * each render it takes a fresh Display::of(program) snapshot and copies its fields into them
 * through the layout's member pointers. The i-th label or list belongs to the i-th layout entry,
 * so the layout must not change after construction.
 */
#pragma once

#include "ingest/receive/DisplayLayout.h"
#include "ingest/receive/ui/IngestWindow.h"
#include "ingest/receive/ui/ReceivePanel.h"

#include <QLabel>
#include <QListWidget>

#include <vector>

namespace quellmark::ingest {

// An ingest program's main window: the program's own texts laid out as Display::layout()
// says, around the receive panel, rendered from Display::of(program).
template<typename Program, typename Display>
class ProgramWindow : public IngestWindow
{
public:
    explicit ProgramWindow(Program &program, QWidget *parent = nullptr)
        : IngestWindow(program, Program::title(), parent)
        , m_program(program)
    {
        const DisplayLayout<Display> &layout = Display::layout();
        for (const auto &row : layout.rows)
            m_rows.push_back(panel().addOwnRow(row.caption, row.objectName));
        for (const auto &list : layout.lists)
            m_lists.push_back(panel().addList(list.caption, list.objectName));
        resize(layout.size);
    }

    void render() override
    {
        const Display display = Display::of(m_program);
        const DisplayLayout<Display> &layout = Display::layout();
        for (qsizetype i = 0; i < layout.rows.size(); ++i)
            m_rows.at(size_t(i))->setText(display.*(layout.rows.at(i).text));
        panel().render(display.received);
        for (qsizetype i = 0; i < layout.lists.size(); ++i)
            ReceivePanel::showItems(m_lists.at(size_t(i)), display.*(layout.lists.at(i).items));
    }

private:
    Program &m_program;
    std::vector<QLabel *> m_rows;
    std::vector<QListWidget *> m_lists;
};

} // namespace quellmark::ingest
