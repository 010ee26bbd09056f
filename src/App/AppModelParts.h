#pragma once

// Private to the AppModel*.cpp files: state records that several topics of the model share.

#include "App/AppModel.h"

#include <QDateTime>

#include <cstdint>
#include <limits>

namespace vintrel {

// The current history entry as the store last received it.
struct AppModel::StoredShot {
    QUuid id;
    Image image;
    QDateTime createdAt;
};

// A text annotation as it stood before inline editing changed it.
struct AppModel::TextEditStart {
    Annotation before;
};

// Counter numbers saturate rather than wrap.
inline std::int64_t saturatingIncrement(std::int64_t value)
{
    return value == std::numeric_limits<std::int64_t>::max() ? value : value + 1;
}

} // namespace vintrel
