/*
 * Stands in for the desktop: each call adds one line of text to `calls` instead of acting, and
 * `startTool` reports success every time.
 */
#pragma once

#include "Platform/Desktop.h"

#include <QStringList>

namespace vintrel::testing {

// Records what would have been opened or revealed, in order.
class FakeDesktop final : public Desktop {
public:
    void openUrl(const QUrl &url) override
    {
        calls.append(QStringLiteral("open ") + url.toString(QUrl::FullyEncoded));
    }
    void reveal(const QString &path) override { calls.append(QStringLiteral("reveal ") + path); }
    bool startTool(const QString &program, const QStringList &arguments) override
    {
        // The program and its arguments are joined with spaces.
        calls.append(QStringLiteral("start ") + (QStringList{program} + arguments).join(u' '));
        return true;
    }

    QStringList calls;
};

} // namespace vintrel::testing
