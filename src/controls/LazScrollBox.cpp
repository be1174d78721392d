/*
 * Lets the base class handle each key first and then sends the key to the content widget's direct
 * children.
 */
#include "controls/LazScrollBox.h"

#include <QApplication>
#include <QKeyEvent>

TLazScrollBox::TLazScrollBox(QWidget *parent) : QScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void TLazScrollBox::PassOn(QKeyEvent *event)
{
    QWidget *content = widget();
    if (!content)
        return;
    // Each child gets its own copy, so one child accepting it changes neither the next child's
    // event nor the original.
    for (QWidget *child : content->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                       ushort(event->count()));
        QApplication::sendEvent(child, &copy);
    }
}

void TLazScrollBox::keyPressEvent(QKeyEvent *event)
{
    QScrollArea::keyPressEvent(event);
    PassOn(event);
}

void TLazScrollBox::keyReleaseEvent(QKeyEvent *event)
{
    QScrollArea::keyReleaseEvent(event);
    PassOn(event);
}

void TLazScrollBox::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    // Emitted after the base class has scrolled, so receivers see the new position.
    emit AfterScroll(this);
}

bool TLazScrollBox::focusNextPrevChild(bool)
{
    return false; // Tab comes to the box as a key
}
