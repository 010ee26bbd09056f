/*
 * Builds synthetic enter, mouse and key events and delivers each synchronously through
 * QCoreApplication::sendEvent, so the widget's handler has run before the call returns. sendMouse
 * is the shared path: move, press and release wrap it with the button state Qt expects after each
 * event, and sendDrag chains those three.
 */
#pragma once

#include <QCoreApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace vintrel::testing {

// Synthetic input delivered straight to a widget, for tests without a display. Positions are
// in the widget's own coordinates (y down).
inline void sendEnter(QWidget *widget, QPointF at)
{
    QEnterEvent event(at, at, widget->mapToGlobal(at));
    QCoreApplication::sendEvent(widget, &event);
}

inline void sendMouse(QWidget *widget, QEvent::Type type, QPointF at, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, modifiers);
    QCoreApplication::sendEvent(widget, &event);
}

inline void sendMove(QWidget *widget, QPointF at, Qt::MouseButtons buttons = Qt::NoButton,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // A move names no button of its own; `buttons` says which are held during it, as in a drag.
    sendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, buttons, modifiers);
}

inline void sendPress(QWidget *widget, QPointF at, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // After a press the pressed button is held, so it is passed as both the button and the state.
    sendMouse(widget, QEvent::MouseButtonPress, at, button, button, modifiers);
}

inline void sendRelease(QWidget *widget, QPointF at, Qt::MouseButton button = Qt::LeftButton,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // After a release no button is held, so the state is NoButton while `button` names the one let
    // go.
    sendMouse(widget, QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
}

// A press, a drag to `to` and a release there.
inline void sendDrag(QWidget *widget, QPointF from, QPointF to,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendPress(widget, from, Qt::LeftButton, modifiers);
    // A single move straight to `to`, so the widget sees no points in between.
    sendMove(widget, to, Qt::LeftButton, modifiers);
    sendRelease(widget, to, Qt::LeftButton, modifiers);
}

inline void sendKey(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Only a key press is sent, with no release and no text.
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace vintrel::testing
