#pragma once

#include "Capture/PanelSettle.h"
#include "Foundation/PreferenceStore.h"
#include "support/CompletionCalls.h"
#include "support/FakeDisplayServer.h"
#include "support/ManualScheduler.h"
#include "support/ScopedShared.h"
#include "support/WaitFor.h"
#include "support/WidgetInput.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vintrel::testing {

// The screens the picker tests run on: a 1000 x 600 primary at scale 1, red, and to its right
// a monitor of 1600 x 1200 pixels at scale 2 (800 x 600 points), blue. Time moves only when a
// test advances it.
class PickerTest : public ::testing::Test {
protected:
    static constexpr QRgb red = 0xffd01010;
    static constexpr QRgb blue = 0xff1010d0;
    static constexpr QRgb green = 0xff10d010;
    static constexpr uint32_t foreignWindow = 77; // another program's, active at the start
    static constexpr uint32_t ourWindow = 78;     // one of this program's windows

    void SetUp() override { furnish(*server); }

    // The two screens, and two windows the picks may find active: another program's, active,
    // and one of ours.
    static void furnish(FakeDisplayServer &fake)
    {
        fake.screenList = {screen(1, Rect(0, 0, 1000, 600), 1, true),
                           screen(2, Rect(1000, 0, 1600, 1200), 2, false)};
        fake.paint(Rect(0, 0, 1000, 600), red);
        fake.paint(Rect(1000, 0, 1600, 1200), blue);
        fake.unlisted[foreignWindow] = window(foreignWindow, Rect(50, 50, 200, 200), false);
        fake.unlisted[ourWindow] = window(ourWindow, Rect(300, 50, 200, 200), true);
        fake.active = foreignWindow;
    }
    static std::shared_ptr<FakeDisplayServer> newServer()
    {
        return std::make_shared<FakeDisplayServer>(QSize(2600, 1200));
    }

    static ScreenInfo screen(uint32_t id, Rect native, double scale, bool primary)
    {
        ScreenInfo info;
        info.id = id;
        info.name = QStringLiteral("M%1").arg(id);
        info.nativeFrame = native;
        info.nativeVisibleFrame = native;
        info.scale = scale;
        info.primary = primary;
        return info;
    }

    static WindowInfo window(uint32_t id, Rect native, bool ours,
                             QString owner = QStringLiteral("Editor"))
    {
        WindowInfo w;
        w.id = id;
        w.frameId = id;
        w.nativeFrame = native;
        w.nativeClientRect = native;
        w.className = std::move(owner);
        w.title = QStringLiteral("Window %1").arg(id);
        w.viewable = true;
        w.pid = QCoreApplication::applicationPid() + (ours ? 0 : 1);
        return w;
    }

    // Lets the panels' settle pause pass, so a pending completion runs.
    void settle() { scheduler->advance(PanelSettle::settlePause + 0.001); }

    QTemporaryDir folder;
    ScopedShared<PreferenceStore> preferences{
        std::make_shared<PreferenceStore>(folder.filePath(QStringLiteral("preferences.json")))};
    ScopedShared<DisplayServer, FakeDisplayServer> server{newServer()};
    ScopedShared<Scheduler, ManualScheduler> scheduler;
};

template <typename Outcome> using Calls = CompletionCalls<Outcome>;

} // namespace vintrel::testing
