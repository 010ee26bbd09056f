#pragma once

#include "Foundation/Image.h"

#include <QObject>

#include <memory>

namespace vintrel {

class AppModel;

// Shows the floating thumbnail popover after a capture, beside the captured area: at most one
// at a time. GUI thread only.
class CapturePopoverController : public QObject {
    Q_OBJECT
public:
    CapturePopoverController();
    ~CapturePopoverController() override;

    static CapturePopoverController &shared();
    static void setSharedForTesting(std::shared_ptr<CapturePopoverController> controller);

    // Closes any open popover and shows a new one for the model's current capture.
    void show(const Image &previewImage, const Image &baseImage, AppModel &model);
};

} // namespace vintrel
