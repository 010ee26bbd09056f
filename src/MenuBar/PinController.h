#pragma once

#include "Foundation/Image.h"

#include <QObject>

#include <memory>
#include <vector>

namespace vintrel {

class PinPanel;

// Opens pinned captures and keeps each alive while it is open. Any number may be open; each
// is independent. Pins are never stored. GUI thread only.
class PinController : public QObject {
    Q_OBJECT
public:
    PinController();
    ~PinController() override;

    static PinController &shared();
    static void setSharedForTesting(std::shared_ptr<PinController> controller);

    // Opens a new pin of the image, centred on the screen that holds the pointer, in front
    // with the keyboard focus; every call opens one more, the same image too.
    // Virtual so tests can record pins without opening windows.
    virtual void pin(const Image &image);

    // The open pins, oldest first. A pin leaves the list when it closes.
    const std::vector<PinPanel *> &panels() const { return m_panels; }

private:
    void closed(PinPanel *panel);

    std::vector<PinPanel *> m_panels;
};

} // namespace vintrel
