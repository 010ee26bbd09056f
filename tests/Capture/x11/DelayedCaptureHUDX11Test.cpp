// The delayed-capture badge under a real pointer: it never takes the focus, yet says what a
// click does when the pointer rests on it.

#include "Capture/DelayedCaptureHUD.h"
#include "Capture/DelayedCaptureHUDView.h"
#include "support/WaitFor.h"
#include "support/X11Input.h"
#include "support/X11TestWindow.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

// The text of the tooltip window on screen, empty while none is shown.
QString shownToolTip()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() == Qt::ToolTip)
            if (const auto *label = qobject_cast<const QLabel *>(window))
                return label->text();
    }
    return {};
}

class DelayedCaptureHUDX11Test : public X11ConnectionTest {};

TEST_F(DelayedCaptureHUDX11Test, HoveringTheBadgeShowsClickToCancelWhileAnotherWindowIsActive)
{
    X11Input input(*x);
    input.moveTo(10, 10);
    // Another window of ours has the focus, as a panel would; the badge never takes it.
    QWidget panel;
    panel.setWindowTitle(QStringLiteral("Panel"));
    panel.setGeometry(200, 200, 320, 200);
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(waitFor([&] { return panel.isActiveWindow(); }));
    DelayedCaptureHUD hud;
    hud.show(9, [] {});
    // On screen as the X server has it, so the pointer's moves reach it.
    ASSERT_TRUE(waitFor([&] {
        return hud.panel()->isVisible() && hud.panel()->windowHandle() &&
               hud.panel()->windowHandle()->isExposed();
    }));
    ASSERT_FALSE(hud.panel()->isActiveWindow());
    const auto *view = hud.panel()->findChild<DelayedCaptureHUDView *>();
    ASSERT_TRUE(view);
    // Onto the badge in two steps, so Qt sees the pointer arrive and then rest there.
    const QPoint centre = view->mapToGlobal(view->badgeRect().center().toPoint());
    input.moveTo(centre.x() - 6, centre.y());
    input.moveTo(centre.x(), centre.y());
    EXPECT_TRUE(waitFor([] { return shownToolTip() == QStringLiteral("Click to cancel"); }))
        << "tooltip: " << shownToolTip().toStdString();
    input.moveTo(10, 10);
    hud.hide();
}

} // namespace
