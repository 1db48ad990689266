#pragma once

#include <QList>
#include <QListView>

namespace quellmark::kestrova {

// A queue's list box: several entries can be selected at once, and the Delete key asks
// for the selected ones to go. Every other key keeps its usual meaning.
class QueueListView : public QListView
{
    Q_OBJECT

public:
    explicit QueueListView(QWidget *parent);

signals:
    // rows: the selected entries; whatever stays afterwards is no longer selected.
    void deletePressed(const QList<int> &rows);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace quellmark::kestrova
