/*
 * Implements the clipboard through QGuiApplication and refuses every call when the running
 * application is not a GUI one; the instance is shared and replaceable. Writes hand over a fresh
 * QMimeData and then read it back to report whether they took effect. Reads return the first
 * offered image type the caller accepts, with PNG first.
 */
#include "Platform/Clipboard.h"

#include "Foundation/SharedInstance.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace vintrel {

namespace {

const QString pngType = QStringLiteral("image/png");

class SystemClipboard final : public Clipboard {
public:
    bool setPng(const QByteArray &png) override
    {
        // Empty bytes, or a plain QCoreApplication as in tests, fail without touching the
        // clipboard.
        if (png.isEmpty() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return false;
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return false;
        auto mime = std::make_unique<QMimeData>();
        mime->setData(pngType, png);
        clipboard->setMimeData(mime.release()); // the clipboard owns it now
        // Read back: a clipboard that could not be taken over still shows someone else's data.
        const QMimeData *now = clipboard->mimeData();
        return now && now->hasFormat(pngType) && now->data(pngType) == png;
    }

    std::optional<QByteArray> imageData(const QStringList &types, qint64 maxBytes) const override
    {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return std::nullopt;
        const QClipboard *clipboard = QGuiApplication::clipboard();
        const QMimeData *mime = clipboard ? clipboard->mimeData() : nullptr;
        if (!mime)
            return std::nullopt;
        QStringList offered = mime->formats();
        // PNG keeps every pixel and alpha, so it wins over whatever else is offered.
        if (offered.removeAll(pngType) > 0)
            offered.prepend(pngType);
        for (const QString &type : offered) {
            // The clipboard's order decides among the accepted types, not the order of `types`.
            if (!types.contains(type))
                continue;
            const QByteArray bytes = mime->data(type);
            // An empty offer is skipped in favour of the next accepted type.
            if (bytes.isEmpty())
                continue;
            // An oversized first match ends the search instead of falling back to a smaller type.
            if (bytes.size() > maxBytes)
                return std::nullopt;
            return bytes;
        }
        return std::nullopt;
    }

    bool setText(const QString &text) override
    {
        if (text.isEmpty() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return false;
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return false;
        auto mime = std::make_unique<QMimeData>();
        mime->setText(text);
        clipboard->setMimeData(mime.release());
        const QMimeData *now = clipboard->mimeData();
        // Same read-back check as for PNG: the clipboard must now hold exactly this text.
        return now && now->hasText() && now->text() == text;
    }

    QImage image() const override
    {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return {};
        QClipboard *clipboard = QGuiApplication::clipboard();
        return clipboard ? clipboard->image() : QImage();
    }
};

SharedInstance<Clipboard> &clipboardSlot()
{
    static SharedInstance<Clipboard> instance([] { return std::make_shared<SystemClipboard>(); });
    return instance;
}

} // namespace

// The base version offers no image data, so a test clipboard that does not override it reads as
// empty.
std::optional<QByteArray> Clipboard::imageData(const QStringList &, qint64) const
{
    return std::nullopt;
}

Clipboard &Clipboard::shared()
{
    return clipboardSlot().get();
}

void Clipboard::setSharedForTesting(std::shared_ptr<Clipboard> clipboard)
{
    clipboardSlot().replace(std::move(clipboard));
}

} // namespace vintrel
