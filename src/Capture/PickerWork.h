#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <memory>
#include <utility>

namespace vintrel::picker {

// Runs blocking window-system work (freezing the screens, listing windows, capturing) on a
// worker thread and hands its result to `done` on the GUI thread, unless `context` is gone by
// then. The work must not touch widgets; `done` may.
template <typename Work, typename Done> void runOffGui(QObject *context, Work work, Done done)
{
    QPointer<QObject> receiver(context);
    QThreadPool::globalInstance()->start(
        [receiver, work = std::move(work), done = std::move(done)]() mutable {
            auto result = std::make_shared<decltype(work())>(work());
            QCoreApplication *app = QCoreApplication::instance();
            if (!app)
                return;
            QMetaObject::invokeMethod(
                app,
                [receiver, done = std::move(done), result]() mutable {
                    if (receiver)
                        done(std::move(*result));
                },
                Qt::QueuedConnection);
        });
}

} // namespace vintrel::picker
