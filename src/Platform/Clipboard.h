#pragma once

#include <QByteArray>

#include <memory>

namespace vintrel {

// The system clipboard, behind an interface so that tests can run without a display.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Replaces the clipboard's contents with PNG bytes as image/png, and nothing else.
    // Returns whether the clipboard now holds them.
    virtual bool setPng(const QByteArray &png) = 0;

    static Clipboard &shared();
    // Null restores the system clipboard.
    static void setSharedForTesting(std::shared_ptr<Clipboard> clipboard);
};

} // namespace vintrel
