/*
 * Reports each mouse press and release as a signal carrying the button, then accepts the event.
 */
#include "engine/config/ui/ClickableLabel.h"

#include <QMouseEvent>

namespace quellmark::kestrova {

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

} // namespace quellmark::kestrova
