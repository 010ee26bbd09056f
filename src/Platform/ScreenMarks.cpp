/*
 * Shows each mark as its own frameless top-level window that takes no input and no focus. The
 * window is sized from the picture's device pixel ratio and centred on a native point, which is
 * converted through the screen that holds it. WindowScreenMarks chooses for each mark whether the
 * window may be translucent, from whether the display server provides window pixmaps. Translucent
 * windows can fade; the others are cut to the picture's alpha shape and stay opaque. A WindowMark
 * refers to its window only through a QPointer, and closing the window deletes it.
 */
#include "Platform/ScreenMarks.h"

#include "Foundation/SharedInstance.h"
#include "Platform/DisplayServer.h"

#include <QBitmap>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include <cmath>

namespace vintrel {

namespace {

// An override-redirect window that takes no input and no focus, above everything.
class MarkWindow final : public QWidget {
public:
    MarkWindow(const QImage &picture, bool translucent)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput |
                               Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
          m_picture(picture)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose);
        // A ratio of 0 or less counts as 1. A 63x63 picture at ratio 2 gives a 32x32 window,
        // because ceil rounds the half point up.
        const double ratio = picture.devicePixelRatio() > 0 ? picture.devicePixelRatio() : 1.0;
        setFixedSize(int(std::ceil(picture.width() / ratio)),
                     int(std::ceil(picture.height() / ratio)));
        if (translucent) {
            setAttribute(Qt::WA_TranslucentBackground);
        } else {
            // Without a compositor translucency shows black; the window takes the picture's shape.
            QImage mask = picture.createAlphaMask();
            mask.setDevicePixelRatio(1.0);
            // The alpha mask is made at the picture's pixels and shrunk to the window's point
            // size; fast scaling keeps it two-coloured.
            setMask(QBitmap::fromImage(
                mask.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)));
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Source mode copies the picture's alpha into the window instead of blending it over the
        // old contents, so translucent pixels stay translucent.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(rect(), m_picture);
    }

private:
    QImage m_picture;
};

class WindowMark final : public ScreenMark {
public:
    WindowMark(const QImage &picture, Point nativeCentre, bool translucent)
        : m_window(new MarkWindow(picture, translucent)), m_translucent(translucent)
    {
        // Native root pixels to Qt's global points through the screen that holds the centre.
        Point centre = nativeCentre;
        // When no screen holds the centre, the point is used unconverted.
        for (const ScreenInfo &screen : DisplayServer::shared().screens()) {
            if (screen.nativeFrame.contains(nativeCentre)) {
                centre = screen.pointFromNative(nativeCentre);
                break;
            }
        }
        // A 32x32 window centred on (100,100) is placed at (84,84).
        m_window->move(int(std::lround(centre.x - m_window->width() / 2.0)),
                       int(std::lround(centre.y - m_window->height() / 2.0)));
        m_window->show();
        m_window->raise();
    }
    // Destroying the mark takes its window off the screen.
    ~WindowMark() override { hide(); }

    void fadeOut(double seconds) override
    {
        // Opaque marks do not fade and stay until hide(); a window that is already gone is left
        // alone.
        if (!m_window || !m_translucent)
            return;
        // The animation is parented to the window, so it goes with the window, and it deletes
        // itself when it stops.
        auto *fade = new QPropertyAnimation(m_window, "windowOpacity", m_window);
        // Negative times are clamped to 0; 0.25 s gives 250 ms.
        fade->setDuration(int(std::lround(std::max(0.0, seconds) * 1000)));
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    void hide() override
    {
        if (m_window)
            m_window->close();
        // Cleared at once, without waiting for the deletion, so a second hide() closes nothing.
        m_window = nullptr;
    }
    uint32_t windowId() const override
    {
        // winId() is read only once a native window exists, so reading the id does not create one;
        // before that the result is 0.
        return m_window && m_window->windowHandle() ? uint32_t(m_window->winId()) : 0;
    }

private:
    QPointer<MarkWindow> m_window;
    bool m_translucent;
};

class WindowScreenMarks final : public ScreenMarks {
public:
    std::unique_ptr<ScreenMark> show(const QImage &picture, Point nativeCentre) override
    {
        // Checked for each mark, so each new mark follows whether a compositor is running at that
        // moment.
        const bool compositor = DisplayServer::shared().providesWindowPixmaps();
        return std::make_unique<WindowMark>(picture, nativeCentre, compositor);
    }
};

SharedInstance<ScreenMarks> &screenMarksSlot()
{
    static SharedInstance<ScreenMarks> instance(
        [] { return std::make_shared<WindowScreenMarks>(); });
    return instance;
}

} // namespace

ScreenMarks &ScreenMarks::shared()
{
    return screenMarksSlot().get();
}

void ScreenMarks::setSharedForTesting(std::shared_ptr<ScreenMarks> marks)
{
    screenMarksSlot().replace(std::move(marks));
}

} // namespace vintrel
