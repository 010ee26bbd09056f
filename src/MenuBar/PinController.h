#pragma once

#include "Foundation/Image.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QWidget;

namespace vintrel {

// Pins images on screen. For now a pin is a plain window above ordinary windows showing the
// image and nothing else: no dragging, zoom, opacity or pin menu. The controller keeps each
// window while it is open. GUI thread only.
class PinController : public QObject {
    Q_OBJECT
public:
    PinController();
    ~PinController() override;

    // Opens a new window showing exactly `image`, centred on the primary screen, in front and
    // active. Every call makes a new window.
    virtual void pin(const Image &image);
    // The pin windows open now, oldest first.
    std::vector<QWidget *> panels() const;

    static PinController &shared();
    // Replaces the process-wide controller; null brings back the default.
    static void setSharedForTesting(std::shared_ptr<PinController> controller);

private:
    std::vector<QPointer<QWidget>> m_panels;
};

} // namespace vintrel
