#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vintrel {

// The system clipboard, behind an interface so that tests can run without a display.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Replaces the clipboard's contents with PNG bytes as image/png, and nothing else.
    // Returns whether the clipboard now holds them.
    virtual bool setPng(const QByteArray &png) = 0;
    // Replaces the clipboard's contents with `text` as text/plain (UTF-8), and nothing else.
    // Returns whether the clipboard now holds it; an empty text is refused.
    virtual bool setText(const QString &text) = 0;
    // The encoded bytes of the first image the clipboard offers in a type of `types` (MIME
    // types, in the clipboard's own order, but image/png before all others); none when it
    // offers none or the data is larger than `maxBytes`. Decoding is the caller's, off the GUI
    // thread. GUI thread only.
    virtual std::optional<QByteArray> imageData(const QStringList &types, qint64 maxBytes) const;
    // The image the clipboard holds now, as the application that put it there offers it; a
    // null image when it holds none.
    virtual QImage image() const = 0;

    static Clipboard &shared();
    // Null restores the system clipboard.
    static void setSharedForTesting(std::shared_ptr<Clipboard> clipboard);
};

} // namespace vintrel
