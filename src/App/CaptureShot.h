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
    Image image{};
    QDateTime createdAt{};
    std::vector<Annotation> annotations{};
    // None for a shot made during this run; the PNG file of a shot read back from disk.
    std::optional<QString> filePath{};
    // Empty means none.
    QString title{};
    QString summary{};
};

} // namespace vintrel
