#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace quellmark::ingest {

// How an ingest program's window shows its own texts around the receive panel: a row per
// text above it and a list per list of texts below it, each with its caption and object name,
// and the window's size. Display is the program's window texts (DrumlakeDisplay, say).
template<typename Display>
struct DisplayLayout
{
    struct Row
    {
        QString caption;
        QString objectName;
        QString Display::*text;
    };
    struct List
    {
        QString caption;
        QString objectName;
        QStringList Display::*items;
    };

    QList<Row> rows;
    QList<List> lists;
    QSize size;
};

} // namespace quellmark::ingest
