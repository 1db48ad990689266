#include "ClickableLabel.h"

#include <QMouseEvent>

void ClickableLabel::mousePressEvent(QMouseEvent *event)
{
    emit pressed(event->button());
    event->accept();
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent *event)
{
    emit released(event->button());
    event->accept();
}
