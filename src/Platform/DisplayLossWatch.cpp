#include "Platform/DisplayLossWatch.h"

#include "Platform/XcbConnection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QThread>

#include <cstdio>
#include <cstdlib>

// Last: Xlib defines macros (None, Status) that Qt's headers use as names.
#include <X11/Xlib.h>

namespace vintrel {

namespace {

DisplayLossWatch *runningWatch = nullptr;

bool onGuiThread()
{
    return qApp && QThread::currentThread() == qApp->thread();
}

// Xlib ends the process when a write to the toolkit's connection fails, which can happen
// before our socket says anything; this handler runs first, with everything still alive.
int onXlibIOError(Display *)
{
    XcbConnection::markDisplayLost();
    if (runningWatch && onGuiThread())
        runningWatch->reportLoss();
    // Off the GUI thread nothing can be saved safely, and the exit() Xlib would call next runs
    // destructors that talk to the dead server.
    std::_Exit(1);
}

QtMessageHandler previousMessageHandler = nullptr;

// The toolkit finds a broken connection on its own, says so in a warning and calls exit() right
// after, on the GUI thread; the warning is the last moment at which everything is alive.
void onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previousMessageHandler)
        previousMessageHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    if (type == QtWarningMsg && runningWatch &&
        message.startsWith(QLatin1String("The X11 connection broke")) && onGuiThread())
        runningWatch->reportLoss();
}

// Runs before the destructors of every process-wide object made before it was registered.
void onExit()
{
    if (runningWatch && onGuiThread())
        runningWatch->endIfLost();
}

} // namespace

std::unique_ptr<DisplayLossWatch> DisplayLossWatch::open()
{
    // Without a connection of its own the watch still hears the toolkit and Xlib.
    return std::unique_ptr<DisplayLossWatch>(new DisplayLossWatch(XcbConnection::open(nullptr)));
}

DisplayLossWatch::DisplayLossWatch(std::unique_ptr<XcbConnection> connection)
    : m_connection(std::move(connection))
{
}

void DisplayLossWatch::start(std::function<void()> onLost)
{
    m_onLost = std::move(onLost);
    if (m_connection) {
        m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection->get()),
                                                       QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { read(); });
    }
    runningWatch = this;
    XSetIOErrorHandler(onXlibIOError);
    previousMessageHandler = qInstallMessageHandler(onQtMessage);
    read(); // the server may have gone already
}

DisplayLossWatch::~DisplayLossWatch()
{
    if (runningWatch == this) {
        runningWatch = nullptr;
        qInstallMessageHandler(previousMessageHandler);
    }
}

void DisplayLossWatch::read()
{
    // Only events every client gets arrive here (a keyboard mapping change); reading them is
    // what lets xcb see the closed socket.
    if (!m_connection)
        return;
    while (auto event = xcbReply(xcb_poll_for_event(m_connection->get()))) {
    }
    if (xcb_connection_has_error(m_connection->get()) == 0)
        return;
    reportLoss();
}

void DisplayLossWatch::guardExit()
{
    std::atexit(onExit);
}

void DisplayLossWatch::endIfLost()
{
    // The toolkit calls exit() when its own connection fails, so that is the surest sign.
    if (auto *x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        x11 && x11->connection() && xcb_connection_has_error(x11->connection()) != 0)
        reportLoss();
    read();
    // The loss was already being handled when exit() came: nothing may run past this point.
    if (XcbConnection::displayLost())
        std::_Exit(1);
}

void DisplayLossWatch::reportLoss()
{
    m_notifier.reset();
    XcbConnection::markDisplayLost();
    if (const auto onLost = std::exchange(m_onLost, {}))
        onLost();
}

} // namespace vintrel
