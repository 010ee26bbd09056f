#pragma once

#include "Intelligence/Translation/TranslateService.h"

#include <QObject>

namespace vintrel::translateService {

// Hands `result` to `done` on `context`'s thread from the event loop, and drops it when the
// context is gone first: how every provider reports an answer it has at once.
template <typename T>
void report(QObject *context, TranslateService::Handler<T> done, Result<T, TranslateError> result)
{
    QMetaObject::invokeMethod(
        context,
        [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); },
        Qt::QueuedConnection);
}

} // namespace vintrel::translateService
