#pragma once

#include "Foundation/Geometry.h"
#include "Platform/Permissions.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vintrel {

// The card's window: frameless, above other windows, on every desktop, and never takes the
// focus, so the settings window keeps it while the user drags from the card.
class PermissionCoachPanel : public QWidget {
    Q_OBJECT
public:
    explicit PermissionCoachPanel(QWidget *parent = nullptr);
    // Puts `card` in the panel in place of the one it held.
    void setCard(QWidget *card);
    QWidget *card() const { return m_card; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitShape();

    QWidget *m_card = nullptr;
};

// The visible side of one coaching: owns the panel, switches it from the guide card to the
// success card and places it over the lower part of the settings window. Rectangles are in
// Cocoa global points (origin at the primary screen's bottom-left, y up). GUI thread.
class PermissionCoachOverlayController {
public:
    static constexpr Size guideSize{360, 118};
    static constexpr Size successSize{360, 124};

    PermissionCoachOverlayController(PermissionKind kind, std::function<void()> onClose,
                                     std::function<void()> onDropSucceeded);
    ~PermissionCoachOverlayController();
    PermissionCoachOverlayController(const PermissionCoachOverlayController &) = delete;
    PermissionCoachOverlayController &operator=(const PermissionCoachOverlayController &) = delete;

    // Creates the panel on first use, then sizes, places and shows it. With `keepInSight`, a
    // window of ours on screen, the card stands where it covers none of that window's controls
    // (clearOf()).
    void present(const Rect &settingsFrame, const Rect &visibleFrame,
                 const QWidget *keepInSight = nullptr);
    // Sizes, places and shows an existing panel; nothing before present().
    void updatePosition(const Rect &settingsFrame, const Rect &visibleFrame,
                        const QWidget *keepInSight = nullptr);
    // Orders the panel out, keeping it.
    void hide();
    // Replaces the guide card with the success card; nothing before present().
    void showSuccess(bool needsRelaunch);
    // Removes the panel for good.
    void close();

    // The card's origin for a settings window frame, the visible frame of its screen and the
    // card size: right of the window's 170-point sidebar, 14 points above its bottom, kept 8
    // points inside the visible frame.
    static Point anchoredOrigin(const Rect &settingsFrame, const Rect &visibleFrame, Size card);

    // Where `card` (Qt global pixels, where it would stand) stands instead to keep a window in
    // sight (`window`, its frame; `shown`, what it shows; `controls`, those of its parts the user
    // works): beside the window, 8 pixels off it and inside `visible` (right of it, left, below,
    // above) when one of those has room; else the place inside `visible` that covers least of
    // its controls, then least of what it shows, then stands nearest `card`.
    static QRect clearOf(const QRect &card, const QRect &window, const std::vector<QRect> &shown,
                         const std::vector<QRect> &controls, const QRect &visible);
    // What `window` shows that a card must not cover, in Qt global pixels: its texts, its
    // controls and the cards that hold them; with `controlsOnly`, the controls alone: what
    // takes a click or a key, and the value or badge that ends a settings row.
    static std::vector<QRect> shownParts(const QWidget &window, bool controlsOnly = false);

    PermissionCoachPanel *panel() const { return m_panel; }
    bool isShowingSuccess() const { return m_showingSuccess; }
    // The Cocoa frame the panel was last placed at.
    Rect placedFrame() const { return m_placed; }

private:
    void place(const Rect &settingsFrame, const Rect &visibleFrame, const QWidget *keepInSight);

    PermissionKind m_kind;
    std::function<void()> m_onClose;
    std::function<void()> m_onDropSucceeded;
    QPointer<PermissionCoachPanel> m_panel;
    bool m_showingSuccess = false;
    Rect m_placed;
    // The last place kept clear of a window of ours, and what it was reckoned from. The card is
    // placed again on every tick; it stays put while the window and its screen do and nothing
    // comes under it that it kept clear of (a control; anything, where it stood over nothing),
    // so it does not hop about as the user scrolls.
    struct Reckoning {
        QRect card, window, visible;
        bool operator==(const Reckoning &) const = default;
    };
    std::optional<Reckoning> m_reckoning;
    QRect m_reckoned;
    bool m_reckonedOverNothing = false;
};

} // namespace vintrel
