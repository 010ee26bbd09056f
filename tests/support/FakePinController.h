#pragma once

#include "Foundation/Image.h"
#include "MenuBar/PinController.h"

#include <vector>

namespace vintrel::testing {

// Records what it was asked to pin instead of opening windows.
class FakePinController final : public PinController {
public:
    void pin(const Image &image) override { pinned.push_back(image); }
    std::vector<Image> pinned;
};

} // namespace vintrel::testing
