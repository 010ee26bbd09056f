// The translate panel and the translation bubble on a real X server with a window manager.

#include "Foundation/PreferenceStore.h"
#include "Intelligence/Translation/AppleTranslateBubbleController.h"
#include "Intelligence/Translation/TranslateCache.h"
#include "Intelligence/Translation/TranslateHUDPanel.h"
#include "Intelligence/Translation/TranslatePanelController.h"
#include "Intelligence/Translation/TranslatePanelView.h"
#include "Intelligence/Translation/TranslateSessionState.h"
#include "Intelligence/Translation/TranslateSettings.h"
#include "Intelligence/Translation/TranslationTextView.h"
#include "Platform/Apertium.h"
#include "Platform/Desktop.h"
#include "TranslationFixture.h"
#include "support/FakeApertium.h"
#include "support/FakeDesktop.h"
#include "support/ScopedShared.h"
#include "support/X11TestWindow.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

// Sends real input through the X server with xdotool. It returns true only if the tool finishes
// within 10 s with exit code 0, so a hang or failure fails the calling assertion.
bool xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

// Each test gets its own preference file in a temporary directory, plus the m_apertium and
// m_desktop fakes, and a TranslatePanelController whose release hook counts into m_releases.
class TranslatePanelX11Test : public X11ConnectionTest {
protected:
    void SetUp() override
    {
        X11ConnectionTest::SetUp();
        // The base may have skipped the test. GTEST_SKIP only returns from the function it is
        // written in, so this one has to check and return as well.
        if (IsSkipped())
            return;
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is missing";
        // Clears translations cached by earlier tests, so results from those tests cannot carry
        // over.
        TranslateCache::clearForTesting();
        // Only the third hook is set. It counts releases, and each test that closes the panel
        // expects exactly one.
        m_controller.setAppHooks({{}, {}, [this] { ++m_releases; }, {}});
    }

    // The visible frame of the primary screen, in Qt's global space.
    static QRect visibleFrame()
    {
        for (const ScreenInfo &screen : DisplayServer::shared().screens()) {
            if (screen.primary)
                return screen.visibleFrame().toQt().toRect();
        }
        // Returns an empty rect when no screen is marked primary.
        return {};
    }

    // Waits until `widget`'s window is where it asked to be and has the keyboard focus.
    static bool settledAndFocused(QWidget &widget, const QRect &frame)
    {
        // Full opacity is required along with the exact frame and the focus, so a window still on
        // its way in does not count as settled.
        return waitFor([&] {
            return widget.geometry() == frame && widget.windowOpacity() == 1 &&
                   QGuiApplication::focusWindow() == widget.windowHandle();
        });
    }

    // Declared before m_preferences, which builds its file path from this directory in its
    // initializer.
    QTemporaryDir m_dir;
    ScopedShared<PreferenceStore> m_preferences{
        std::make_shared<PreferenceStore>(m_dir.filePath("preferences.json"))};
    ScopedShared<Apertium, FakeApertium> m_apertium;
    ScopedShared<Desktop, FakeDesktop> m_desktop;
    TranslatePanelController m_controller;
    int m_releases = 0;
};

TEST_F(TranslatePanelX11Test, ThePanelSlidesInAtTheRightEdgeAndEscapeOnItClosesIt)
{
    int finished = 0;
    m_controller.translate(blankImage(), std::nullopt, [&] { ++finished; });
    TranslateHUDPanel &panel = *m_controller.panel();
    const QRect visible = visibleFrame();
    // The expected resting frame is 392 wide, 12 in from the visible right edge and 8 below its
    // top. Its height is the visible height less 16, but at least 420. For a visible frame of
    // 1920×1080 at (0,0), this gives x 1516, y 8 and height 1064.
    const QRect resting(visible.right() + 1 - 392 - 12, visible.top() + 8, 392,
                        std::max(420, visible.height() - 16));
    ASSERT_TRUE(settledAndFocused(panel, resting))
        << panel.geometry().x() << "," << panel.geometry().y() << " " << panel.geometry().width()
        << "x" << panel.geometry().height() << " opacity " << panel.windowOpacity() << " focus "
        << (QGuiApplication::focusWindow() == panel.windowHandle());
    // The completion callback must run exactly once; up to 60 s is allowed for the translation to
    // end.
    ASSERT_TRUE(waitFor([&] { return finished == 1; }, 60000));
    // On every desktop.
    const auto desktop = xcbAsk<xcb_get_property_reply_t>(
        x->get(), xcb_get_property_reply,
        xcb_get_property(x->get(), 0, xcb_window_t(panel.winId()), x->atom("_NET_WM_DESKTOP"),
                         XCB_ATOM_CARDINAL, 0, 1));
    // The property is asked for as one 32-bit CARDINAL, so its value must be exactly 4 bytes
    // before it is read.
    ASSERT_TRUE(desktop && xcb_get_property_value_length(desktop.reply.get()) == 4);
    EXPECT_EQ(*static_cast<const uint32_t *>(xcb_get_property_value(desktop.reply.get())),
              0xFFFFFFFFu);

    // Escape is sent while the panel itself holds the keyboard focus.
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitFor([&] { return !panel.isVisible(); }));
    EXPECT_EQ(m_releases, 1);
}

TEST_F(TranslatePanelX11Test, EscapeInAnotherProgramClosesThePanel)
{
    // Apertium holds the request in flight, so the panel does not come forward again.
    TranslateSettings::setEngine(TranslateEngineKind::apple);
    TranslateSettings::setTargetLanguage(QStringLiteral("es"));
    ScopedShared<LanguageRecognizer, FakeLanguageRecognizer> recognizer;
    recognizer->answer = LanguageHypothesis{QStringLiteral("en"), 1};
    m_apertium->answer = [](const FakeApertium::Batch &) { return std::nullopt; };
    int finished = 0;
    m_controller.translate(textImage({"Hello world"}), std::nullopt, [&] { ++finished; });
    TranslateHUDPanel &panel = *m_controller.panel();
    // Waits until exactly one batch has reached m_apertium, so the request is known to be in
    // flight.
    ASSERT_TRUE(waitFor([&] { return m_apertium->batches().size() == 1; }, 60000));
    ASSERT_TRUE(waitFor([&] { return panel.isVisible() && panel.windowOpacity() == 1; }));

    const X11TestWindow other(*x, Rect(200, 200, 300, 200), 0xff2060c0, "VintrelOther");
    ASSERT_TRUE(other.waitUntilShown(DisplayServer::shared()));
    // Another program's window takes the keyboard.
    xcb_set_input_focus(x->get(), XCB_INPUT_FOCUS_POINTER_ROOT, other.id(), XCB_CURRENT_TIME);
    // Flushes so the focus request reaches the X server before the wait.
    xcb_flush(x->get());
    // No window of this application has focus any more.
    ASSERT_TRUE(waitFor([] { return QGuiApplication::focusWindow() == nullptr; }));

    ASSERT_TRUE(xdotool({"key", "Escape"}));
    // Escape pressed while the other window has focus must still close the panel and end the
    // session through the completion callback.
    ASSERT_TRUE(waitFor([&] { return finished == 1 && !panel.isVisible(); }));
    EXPECT_EQ(m_releases, 1);
}

TEST_F(TranslatePanelX11Test, TheBubbleHangsUnderTheAnchor)
{
    AppleTranslateBubbleController bubble;
    const QRect visible = visibleFrame();
    // The tray panel's frame in the y-up space: its right edge 40 points in from the screen's.
    const ScreenLayout layout = ScreenLayout::current();
    const double top = layout.primaryTop();
    // The anchor rect is in y-up coordinates and is 300 × 400. Its right edge is 40 in from the
    // visible right edge, and its top edge, at y + 400 = top − visible.top(), is the visible
    // frame's top expressed in y-up space.
    const Rect anchor(visible.right() + 1 - 40 - 300, top - visible.top() - 400, 300, 400);
    bubble.setAppHooks({{}, [&] { return std::optional(anchor); }});
    m_apertium->answer = [](const FakeApertium::Batch &) { return std::nullopt; };
    bubble.translate(QUuid::createUuid(), QStringLiteral("Hello"), QStringLiteral("en"),
                     QStringLiteral("es"), std::nullopt, [](Result<QString, TranslateError>) {});
    ASSERT_TRUE(bubble.panel());
    // The bubble is expected at 310 × 82, with its right edge aligned with the anchor's and its
    // top 8 below the visible frame's top.
    const QRect expected(visible.right() + 1 - 40 - 310, visible.top() + 8, 310, 82);
    EXPECT_TRUE(waitFor([&] { return bubble.panel()->geometry() == expected; }))
        << bubble.panel()->geometry().x() << "," << bubble.panel()->geometry().y();
}

TEST_F(TranslatePanelX11Test, AClickOpensOnlyWebLinks)
{
    TranslateSessionState state;
    TranslatePanelView view(state, {});
    view.resize(392, 560);
    view.move(100, 100);
    view.show();
    const QUuid id = QUuid::createUuid();
    // finish is handed the same id and the generation number that begin returned.
    const std::int64_t g = state.begin(id);
    // The translation holds two markdown links, one with a javascript: target and one with an
    // https target.
    ASSERT_TRUE(state.finish("[runme](javascript:void) and [site](https://example.com/x)", id, g,
                             std::nullopt));
    auto *text = view.findChild<TranslationTextView *>("translationText");
    ASSERT_TRUE(text);
    ASSERT_TRUE(waitFor([&] { return view.isVisible() && text->isVisible(); }));

    // Clicks the middle of a word of the text, with the real pointer.
    auto click = [&](const QString &word) {
        // Aims two characters into the word, so the click lands inside the link text rather than
        // on an edge.
        const int at = int(text->toPlainText().indexOf(word)) + 2;
        QTextCursor cursor(text->document());
        cursor.setPosition(at);
        // Maps the character's cursor rect centre from viewport to global coordinates, because
        // xdotool moves the real pointer in screen space.
        const QPoint point = text->viewport()->mapToGlobal(text->cursorRect(cursor).center());
        return xdotool({"mousemove", "--sync", QString::number(point.x()),
                        QString::number(point.y()), "click", "1"});
    };
    ASSERT_TRUE(click(QStringLiteral("runme")));
    // Lets 300 ms of events pass, so a click that wrongly opened the javascript link would have
    // reached the fake desktop before the check.
    waitFor([] { return false; }, 300);
    EXPECT_TRUE(m_desktop->calls.isEmpty());
    ASSERT_TRUE(click(QStringLiteral("site")));
    ASSERT_TRUE(waitFor([&] { return !m_desktop->calls.isEmpty(); }));
    EXPECT_EQ(m_desktop->calls, QStringList{"open https://example.com/x"});
}

} // namespace
