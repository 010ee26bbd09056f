#pragma once

#include "Foundation/Image.h"

#include <QObject>

#include <memory>

namespace vintrel {

// Opens pinned captures: floating panels that each show one image until the user closes them.
// GUI thread only.
class PinController : public QObject {
    Q_OBJECT
public:
    PinController();
    ~PinController() override;

    static PinController &shared();
    static void setSharedForTesting(std::shared_ptr<PinController> controller);

    // Opens a new pin of the image.
    void pin(const Image &image);
};

} // namespace vintrel
