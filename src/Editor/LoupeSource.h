#pragma once

#include "Foundation/Image.h"
#include "Markup/Annotation.h"

#include <QUuid>

#include <optional>
#include <vector>

namespace vintrel {

// What a magnifier's loupe on the canvas magnifies: the capture with the conceal notes that
// come before the magnifier already applied, so a blurred, pixellated or erased area never
// reappears enlarged. Kept for the last capture and set of conceal notes, so a drag step costs
// nothing once made. GUI thread only.
class LoupeSource {
public:
    // `before` names the magnifier being moved; none for a new one, which comes after every note.
    Image image(const Image &capture, const std::vector<Annotation> &notes,
                const std::optional<QUuid> &before = std::nullopt);

private:
    Image m_capture;
    std::vector<Annotation> m_conceals;
    std::optional<Image> m_result;
};

} // namespace vintrel
