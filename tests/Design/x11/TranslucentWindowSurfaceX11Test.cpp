// Material surfaces in a see-through window on an X server without a compositor: what the
// screen shows must be the surface's own colour laid on the window background of its scheme,
// never the black that the window's uncovered pixels turn into.

#include "Design/Surfaces/PeltoChromeBar.h"
#include "Design/Surfaces/PeltoGlassSurface.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Platform/DisplayServer.h"
#include "support/WaitFor.h"
#include "support/X11TestWindow.h"

#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vintrel;

namespace {

// Fixture that keeps the base X server connection setup and also skips when the display server
// reports window pixmaps, because the checks below only hold without a compositor.
class TranslucentWindowSurfaceX11Test : public X11ConnectionTest {
protected:
    void SetUp() override
    {
        X11ConnectionTest::SetUp();
        // The base SetUp may already have skipped, for instance without a connection, so return
        // before asking the display server anything.
        if (IsSkipped())
            return;
        if (DisplayServer::shared().providesWindowPixmaps())
            GTEST_SKIP() << "a compositor runs on this display";
    }
};

// The colour the surface draws, flattened onto the scheme's window background.
QColor flattened(const std::function<void(QPainter &)> &paintSurface, ColorScheme scheme)
{
    // One pixel is enough because every fill in the cases covers it evenly. The background goes in
    // first and the surface's fills are laid over it in order, so the result is the opaque colour
    // the screen should show.
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(DesignColors::windowBackground(scheme));
    QPainter painter(&pixel);
    paintSurface(painter);
    return pixel.pixelColor(0, 0);
}

int distance(const QColor &a, const QColor &b)
{
    // Largest difference over the red, green and blue channels, ignoring alpha: (10, 20, 30)
    // against (13, 18, 37) gives 7.
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

} // namespace

TEST_F(TranslucentWindowSurfaceX11Test, MaterialSurfacesShowTheirOwnColourOnTheWindowBackground)
{
    struct Case {
        const char *name;
        std::function<QWidget *()> make;
        std::function<void(QPainter &, ColorScheme)> paint;
    };
    // Each case pairs a factory for the widget under test with a painter that lays, in order, the
    // colours that widget is expected to show.
    const std::vector<Case> cases = {
        {"glass card", [] { return new PeltoGlassSurface(12); },
         [](QPainter &painter, ColorScheme scheme) {
             const auto look = PeltoGlassSurface::Look::of(scheme, false, QColor(0, 122, 255));
             painter.fillRect(0, 0, 1, 1, look.fillWash);
             painter.fillRect(0, 0, 1, 1,
                              DesignColors::material(DesignColors::Material::ultraThin, scheme));
         }},
        {"chrome bar", [] { return new PeltoChromeBar; },
         [](QPainter &painter, ColorScheme scheme) {
             // A faint tint, 3 % white on dark or 3.5 % black on light, goes under the ultra-thin
             // material, the same order the glass case uses with its wash.
             painter.fillRect(0, 0, 1, 1,
                              scheme == ColorScheme::dark ? DesignColors::white(0.03)
                                                          : DesignColors::black(0.035));
             painter.fillRect(0, 0, 1, 1,
                              DesignColors::material(DesignColors::Material::ultraThin, scheme));
         }},
    };
    for (const Case &c : cases) {
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            SCOPED_TRACE(std::string(c.name) +
                         (scheme == ColorScheme::dark ? ", dark" : ", light"));
            // The window at 200,200 with size 240 × 120 spans x 200 to 440 and y 200 to 320, so
            // the root pixel read at 320,260 is its centre. Staying on top keeps other windows
            // from covering that point.
            auto window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint |
                                                                 Qt::WindowStaysOnTopHint);
            window->setAttribute(Qt::WA_TranslucentBackground);
            designContext::setScheme(window.get(), scheme);
            auto *layout = new QVBoxLayout(window.get());
            // No margins, so the surface fills the whole window and the sampled point lies on the
            // surface, not on an uncovered pixel.
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(c.make());
            window->setGeometry(200, 200, 240, 120);
            window->show();

            const QColor expected =
                flattened([&](QPainter &painter) { c.paint(painter, scheme); }, scheme);
            QColor shown;
            // Polls for up to 5000 ms until the pixel is within 6 of the expected colour on every
            // channel. `shown` keeps the last reading for the failure message.
            const bool matched = waitFor(
                [&] {
                    shown = QColor::fromRgb(rootPixel(DisplayServer::shared(), 320, 260));
                    return distance(shown, expected) <= 6;
                },
                5000);
            EXPECT_TRUE(matched) << "shown " << shown.name().toStdString() << ", expected "
                                 << expected.name().toStdString();
            // Destroying the window and handling pending events clears the screen before the next
            // case shows its window at the same place.
            window.reset();
            QCoreApplication::processEvents();
        }
    }
}
