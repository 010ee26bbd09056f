#pragma once

#include "Foundation/Image.h"
#include "Markup/Annotation.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace vintrel {

// One capture of the history: its image (shared, with its size in points), its markup and the
// title and summary that naming gave it. Lists of shots use `id` as the item identity.
struct CaptureShot {
    QUuid id = QUuid::createUuid();
    // In the model's history only the current capture's entry holds its image: a tray program
    // keeps one capture in memory, not the whole list. The other entries hold none and keep
    // `thumbnail` instead; their pixels are read back from the history store when opened.
    Image image{};
    // The strip's picture of an entry that holds no image (shotThumbnail::render); else none.
    Image thumbnail{};
    QDateTime createdAt{};
    std::vector<Annotation> annotations{};
    // None for a shot made during this run; the PNG file of a shot read back from disk.
    std::optional<QString> filePath{};
    // Empty means none.
    QString title{};
    QString summary{};
};

} // namespace vintrel
