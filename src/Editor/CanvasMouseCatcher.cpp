/*
 * Turns the left-button events that reach a transparent overlay into the onDown, onDrag, onUp and
 * onCancel callbacks, counting quick presses itself. Press and double-click events both go through
 * press(), which asks countClick() for the click count and sets m_pressed. Moves and releases are
 * handled only while m_pressed holds. cancel() clears the flag and fires onCancel; a buttonless
 * move during a press, deactivation, hiding and UngrabMouse all call it.
 */
#include "Editor/CanvasMouseCatcher.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

#include <cmath>

namespace vintrel {

CanvasMouseCatcher::CanvasMouseCatcher(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
    // Moves without a button are handed on to the widget below (hover readouts), and a move
    // with the button already up ends a gesture whose release was lost to another grab.
    setMouseTracking(true);
}

int CanvasMouseCatcher::countClick(QPointF globalPoint, quint64 timestamp, bool qtSaysDouble)
{
    const QStyleHints *hints = QGuiApplication::styleHints();
    // A negative interval is clamped to 0 so that the cast to unsigned cannot turn it into an
    // enormous window.
    const quint64 interval = quint64(std::max(hints->mouseDoubleClickInterval(), 0));
    const double distance = hints->mouseDoubleClickDistance();
    int count = 1;
    if (m_lastPress) {
        const QPointF step = globalPoint - m_lastPress->globalPoint;
        // The first test keeps the unsigned subtraction from wrapping when a timestamp runs
        // backwards. With a 400 ms interval, presses at 1000, 1300 and 1600 ms within the distance
        // count 1, 2 and 3, because each press is measured from the one before it.
        const bool quick =
            timestamp >= m_lastPress->timestamp && timestamp - m_lastPress->timestamp <= interval;
        // The distance is checked on each axis separately, so the allowed area is a square around
        // the last press.
        const bool near = std::abs(step.x()) <= distance && std::abs(step.y()) <= distance;
        if (quick && near)
            count = m_lastPress->count + 1;
    }
    // Qt has already judged this a double click by its own clock; never report less.
    if (qtSaysDouble)
        count = std::max(count, 2);
    // Every press is stored, slow or far ones too, so such a press starts a new run at count 1.
    m_lastPress = LastPress{globalPoint, timestamp, count};
    return count;
}

void CanvasMouseCatcher::press(QMouseEvent *event, bool qtSaysDouble)
{
    // Other buttons are ignored so they reach the widget below.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    const int count = countClick(event->globalPosition(), event->timestamp(), qtSaysDouble);
    // Set before onDown so the callback already sees isPressed() as true.
    m_pressed = true;
    if (onDown)
        onDown(event->position(), count, event->modifiers());
}

void CanvasMouseCatcher::mousePressEvent(QMouseEvent *event)
{
    press(event, false);
}

void CanvasMouseCatcher::mouseDoubleClickEvent(QMouseEvent *event)
{
    press(event, true);
}

void CanvasMouseCatcher::mouseMoveEvent(QMouseEvent *event)
{
    // Moves outside a press are ignored and pass to the widget below for hover readouts.
    if (!m_pressed) {
        event->ignore();
        return;
    }
    event->accept();
    // The button is already up, so the release went elsewhere and the gesture ends as a cancel.
    if (!(event->buttons() & Qt::LeftButton)) {
        cancel();
        return;
    }
    if (onDrag)
        onDrag(event->position(), event->modifiers());
}

void CanvasMouseCatcher::mouseReleaseEvent(QMouseEvent *event)
{
    // A release without a press taken here is ignored.
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    event->accept();
    // Cleared before onUp, so a cancel triggered from inside the callback does nothing.
    m_pressed = false;
    if (onUp)
        onUp(event->position(), event->modifiers());
}

void CanvasMouseCatcher::cancel()
{
    // This guard makes onCancel fire at most once per gesture and never without a press.
    if (!m_pressed)
        return;
    m_pressed = false;
    if (onCancel)
        onCancel();
}

void CanvasMouseCatcher::changeEvent(QEvent *event)
{
    // Only losing activation cancels; gaining it does not.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        cancel();
    QWidget::changeEvent(event);
}

void CanvasMouseCatcher::hideEvent(QHideEvent *event)
{
    cancel();
    QWidget::hideEvent(event);
}

bool CanvasMouseCatcher::event(QEvent *event)
{
    // The implicit grab was taken away; the base handler still runs afterwards.
    if (event->type() == QEvent::UngrabMouse)
        cancel();
    return QWidget::event(event);
}

} // namespace vintrel
