/*
 * Connects the application's screen-added, screen-removed and about-to-quit signals to one
 * interrupt callback, keeping the connections so `disarm` can cut them; arming again first drops
 * the previous set.
 */
#include "Capture/PickInterruptions.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace vintrel {

void PickInterruptions::arm(QObject *context, std::function<void()> interrupt)
{
    disarm();
    auto app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // Without a GUI application nothing is connected, and the pick is never interrupted from here.
    if (!app)
        return;
    m_connections.push_back(QObject::connect(app, &QGuiApplication::screenAdded, context,
                                             [interrupt](QScreen *) { interrupt(); }));
    m_connections.push_back(QObject::connect(app, &QGuiApplication::screenRemoved, context,
                                             [interrupt](QScreen *) { interrupt(); }));
    m_connections.push_back(
        QObject::connect(app, &QCoreApplication::aboutToQuit, context, interrupt));
}

void PickInterruptions::disarm()
{
    for (const QMetaObject::Connection &connection : m_connections)
        QObject::disconnect(connection);
    m_connections.clear();
}

} // namespace vintrel
