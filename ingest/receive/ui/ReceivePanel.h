#pragma once

#include "ingest/receive/ReceiveFigures.h"

#include <QWidget>

class QFormLayout;
class QLabel;
class QListWidget;

namespace quellmark::ingest {

// The part of an ingest window every ingest program shows alike: the product coming in, the
// day's products, the damage and the last products written. The program's own rows go above
// the receive rows, its own lists below the products.
class ReceivePanel : public QWidget
{
    Q_OBJECT

public:
    explicit ReceivePanel(QWidget *parent = nullptr);

    QLabel *addOwnRow(const QString &caption, const QString &objectName);
    QListWidget *addList(const QString &caption, const QString &objectName);

    void render(const ReceiveFigures::Texts &texts);
    // Rebuilt only when it changed, so that a selection survives the refreshes.
    static void showItems(QListWidget *list, const QStringList &items);

private:
    QLabel *newLabel(const QString &objectName);

    QFormLayout *m_rows;
    int m_ownRows = 0;
    QLabel *lblReceiving;
    QLabel *lblToday;
    QLabel *lblDamage;
    QListWidget *lstProducts;
};

} // namespace quellmark::ingest
