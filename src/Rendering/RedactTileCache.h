#pragma once

#include "Foundation/Geometry.h"
#include "Foundation/Image.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace vintrel {

// The blur, pixelate and erase tiles that conceal notes draw over a capture. Making a tile
// filters the capture, so every tile is cached under a key of its settings and rectangle and
// handed out again while the key stays the same. Committed notes and the live draft keep
// separate caches, so a busy draft never costs a committed tile.
//
// A tile is an image whose point size is the requested rectangle's size. Rectangles are in
// image points (origin bottom-left, y up). Safe from any thread: the editor draws from the GUI
// thread while an export is composed on the export queue.
class RedactTileCache {
public:
    static constexpr int committedCapacity = 48;
    static constexpr int draftCapacity = 16;

    virtual ~RedactTileCache() = default;

    static RedactTileCache &shared();
    // Replaces the process-wide cache; nullptr restores a fresh one.
    static void setSharedForTesting(std::shared_ptr<RedactTileCache> cache);

    // The blur (pixelate false) or pixelate tile of a committed note; none when it cannot be made.
    std::optional<Image> redact(const Image &capture, const Rect &rect, bool pixelate,
                                double blurStrength, const QUuid &id);
    std::optional<Image> previewRedact(const Image &capture, const Rect &rect, bool pixelate,
                                       double blurStrength);
    // The opaque patch that blends the ring of pixels around the rectangle across it.
    std::optional<Image> erasePatch(const Image &capture, const Rect &rect, const QUuid &id);
    std::optional<Image> previewErase(const Image &capture, const Rect &rect);

    // Empties all four caches; called after the capture is cropped or its canvas grown.
    void invalidateRedactCache();

    // How many tiles have been rendered (not served from a cache) since construction.
    int renderCount() const;
    qsizetype committedRedactTiles() const { return tileCount(m_redact); }
    qsizetype draftRedactTiles() const { return tileCount(m_draftRedact); }
    qsizetype committedEraseTiles() const { return tileCount(m_erase); }
    qsizetype draftEraseTiles() const { return tileCount(m_draftErase); }

    // The renders themselves, uncached.
    static std::optional<Image> renderRedact(const Image &capture, const Rect &rect, bool pixelate,
                                             double blurStrength);
    static std::optional<Image> renderErase(const Image &capture, const Rect &rect);

protected:
    // The renders behind the caches; tests replace them to make a tile fail.
    virtual std::optional<Image> makeRedactTile(const Image &capture, const Rect &rect,
                                                bool pixelate, double blurStrength)
    {
        return renderRedact(capture, rect, pixelate, blurStrength);
    }
    virtual std::optional<Image> makeErasePatch(const Image &capture, const Rect &rect)
    {
        return renderErase(capture, rect);
    }

private:
    // One cache holds tiles of one capture: a request for another image empties it first, so
    // a tile of an earlier capture is never handed out for a later one whose notes or draft
    // happen to share a key.
    struct Store {
        Image source;
        QHash<QString, Image> tiles;
    };

    template <typename Render>
    std::optional<Image> lookup(Store &store, int maxTiles, const Image &capture,
                                const QString &key, Render render);
    qsizetype tileCount(const Store &store) const;

    // Guards the stores and the count; a tile is rendered outside it, so one thread's slow
    // blur never holds up another's cached tile.
    mutable QMutex m_mutex;
    Store m_redact;
    Store m_draftRedact;
    Store m_erase;
    Store m_draftErase;
    int m_renders = 0;
};

} // namespace vintrel
