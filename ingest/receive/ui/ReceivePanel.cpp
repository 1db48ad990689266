/*
 * Builds a panel with three fixed figure rows above the products list. Owners can add rows above
 * the fixed ones and lists below everything added so far. render() fills the fixed rows and the
 * list from ReceiveFigures texts.
 */
#include "ingest/receive/ui/ReceivePanel.h"

#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace quellmark::ingest {

ReceivePanel::ReceivePanel(QWidget *parent)
    : QWidget(parent)
    , m_rows(new QFormLayout)
{
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_rows);
    lblReceiving = newLabel(QStringLiteral("lblReceiving"));
    m_rows->addRow(QStringLiteral("Receiving:"), lblReceiving);
    lblToday = newLabel(QStringLiteral("lblToday"));
    m_rows->addRow(QStringLiteral("Products today:"), lblToday);
    lblDamage = newLabel(QStringLiteral("lblDamage"));
    m_rows->addRow(QStringLiteral("Damaged packets:"), lblDamage);
    lstProducts = addList(QStringLiteral("Last products written:"), QStringLiteral("lstProducts"));
}

QLabel *ReceivePanel::newLabel(const QString &objectName)
{
    auto *label = new QLabel(this);
    label->setObjectName(objectName);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel *ReceivePanel::addOwnRow(const QString &caption, const QString &objectName)
{
    QLabel *label = newLabel(objectName);
    // m_ownRows counts own rows so far, so they sit above the fixed rows in the order added, e.g.
    // the second one is inserted at index 1.
    m_rows->insertRow(m_ownRows++, caption, label);
    return label;
}

QListWidget *ReceivePanel::addList(const QString &caption, const QString &objectName)
{
    // Caption and list are appended to the vertical layout, below everything added before.
    layout()->addWidget(new QLabel(caption, this));
    auto *list = new QListWidget(this);
    list->setObjectName(objectName);
    layout()->addWidget(list);
    return list;
}

void ReceivePanel::render(const ReceiveFigures::Texts &texts)
{
    lblReceiving->setText(texts.receiving);
    lblToday->setText(texts.today);
    lblDamage->setText(texts.damage);
    showItems(lstProducts, texts.lastProducts);
}

void ReceivePanel::showItems(QListWidget *list, const QStringList &items)
{
    QStringList shown;
    for (int row = 0; row < list->count(); ++row)
        shown.append(list->item(row)->text());
    // Rebuilt only when the items differ, because clear() would drop the selection and scroll
    // position of an unchanged list.
    if (shown != items) {
        list->clear();
        list->addItems(items);
    }
}

} // namespace quellmark::ingest
