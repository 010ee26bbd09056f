#include "MenuBar/MenuWindowFitter.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace vintrel {

MenuBarAnchorStore &MenuBarAnchorStore::shared()
{
    static MenuBarAnchorStore store;
    return store;
}

std::optional<MenuWindowFitter::Fit> MenuWindowFitter::fit(const QRect &current, const QSizeF &size,
                                                           Anchor anchor, const QRect &available)
{
    if (!(size.width() > 1) || !(size.height() > 1))
        return std::nullopt;
    const int width = int(std::ceil(size.width()));
    const int height = int(std::ceil(size.height()));
    if (height == current.height() && width == current.width())
        return Fit{current, false};
    QRect frame(current.x(), anchor == Anchor::top ? current.y() : current.bottom() + 1 - height,
                width, height);
    // Kept on screen: what does not fit moves in, the tray edge first.
    if (available.isValid())
        frame = keptWithin(frame, available);
    return Fit{frame, frame != current};
}

QRect MenuWindowFitter::keptWithin(QRect frame, const QRect &available)
{
    if (frame.right() > available.right())
        frame.moveRight(available.right());
    if (frame.left() < available.left())
        frame.moveLeft(available.left());
    if (frame.bottom() > available.bottom())
        frame.moveBottom(available.bottom());
    if (frame.top() < available.top())
        frame.moveTop(available.top());
    return frame;
}

void MenuWindowFitter::apply(QWidget *window, const QSizeF &size, Anchor anchor)
{
    if (!window || !(size.width() > 1) || !(size.height() > 1))
        return;
    const QRect current = window->frameGeometry();
    const QWindow *handle = window->windowHandle();
    const QMargins margins = handle ? handle->frameMargins() : QMargins();
    const QScreen *screen = window->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    // The content fills the client area; the frame adds the decorations around it.
    const QSizeF framed(size.width() + margins.left() + margins.right(),
                        size.height() + margins.top() + margins.bottom());
    const auto fitted = fit(current, framed, anchor, available);
    if (!fitted)
        return;
    MenuBarAnchorStore::shared().frame = current;
    if (fitted->resized) {
        // setGeometry() places the client area, so the frame's decorations come off first.
        const QRect client = fitted->frame.marginsRemoved(margins);
        // A window that keeps its corner only changes size: until the window manager's placing
        // reaches Qt, Qt has the window at the screen's corner, and setGeometry() put it there.
        if (fitted->frame.topLeft() == current.topLeft())
            window->resize(client.size());
        else
            window->setGeometry(client);
        MenuBarAnchorStore::shared().frame = fitted->frame;
    }
}

} // namespace vintrel
