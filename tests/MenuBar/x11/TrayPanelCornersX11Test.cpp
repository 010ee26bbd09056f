// The tray panel's rounded corners as the screen shows them on an X server without a
// compositor.

#include "MenuBar/MenuPanelSurface.h"
#include "Platform/DisplayServer.h"
#include "support/WaitFor.h"
#include "support/X11TestWindow.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

class TrayPanelCornersX11Test : public X11ConnectionTest {};

TEST_F(TrayPanelCornersX11Test, WithoutACompositorTheCornersShowWhatLiesBehindThePanel)
{
    ASSERT_FALSE(DisplayServer::shared().providesWindowPixmaps()) << "needs no compositor";
    const X11TestWindow behind(*x, Rect(300, 200, 500, 400), 0xff2060c0, "VintrelBehind");
    ASSERT_TRUE(behind.waitUntilShown(DisplayServer::shared()));
    const auto where = DisplayServer::shared().describeWindow(behind.id());
    ASSERT_TRUE(where);

    // The panel as the tray opens it: a frameless popup.
    MenuPanelSurface panel(Qt::Popup | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(&panel);
    auto *content = new QWidget;
    content->setFixedSize(280, 200);
    layout->addWidget(content);
    const QPoint at(int(where->nativeClientRect.minX()) + 60,
                    int(where->nativeClientRect.minY()) + 60);
    panel.move(at);
    panel.show();
    const QRect frame(at, panel.size());
    const QPoint middle(frame.center().x(), frame.top() + 30);
    // The panel's own surface is on screen (not black, not the window behind).
    ASSERT_TRUE(waitFor([&] {
        QCoreApplication::processEvents();
        const QRgb shown = rootPixel(DisplayServer::shared(), middle.x(), middle.y());
        return shown != behind.colour() && qGray(shown) > 0;
    }));

    expectCornersShow(DisplayServer::shared(), frame, behind.colour());
    // The straight edges are the panel's.
    EXPECT_NE(rootPixel(DisplayServer::shared(), frame.left(), frame.center().y()),
              behind.colour());
    panel.hide();
}

} // namespace
