#pragma once

// The views of an editor test: the model's editor opens in the test's own window controller,
// and pins are recorded instead of shown.

#include "App/CaptureViews.h"
#include "Editor/EditorWindowController.h"

#include <vector>

namespace vintrel::testing {

class EditorTestViews final : public CaptureViews {
public:
    void presentEditor(const Image &image, AppModel &model) override
    {
        editor.present(image, model);
    }
    void pin(const Image &image) override { pinned.push_back(image); }

    EditorWindowController editor;
    std::vector<Image> pinned;
};

} // namespace vintrel::testing
