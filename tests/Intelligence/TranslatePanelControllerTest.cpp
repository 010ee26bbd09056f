/*
 * Exercises TranslatePanelController from the app's side: an image goes in, the HUD panel slides
 * in from the right, text is recognized and translated, and the session state and the panel's
 * widgets show the outcome. The fixture replaces the scheduler, the display server (one 1440 ×
 * 1000 screen), the global key monitor and the cloud server with fakes, and Apertium is the
 * fixture's fake. App hooks record status text, retain and release counts, and settings tabs
 * opened. Tests cover a request replaced mid-flight, text already in the target language, the
 * system engine, error messages from the private engines with no cloud traffic, dismissal by call,
 * Escape and close, and a moved panel returning to rest.
 */
#include "Intelligence/Translation/TranslatePanelController.h"

#include "Intelligence/Translation/AppleTranslateSessionView.h"
#include "Intelligence/Translation/TranslateHUDPanel.h"
#include "Intelligence/Translation/TranslatePanelView.h"
#include "Intelligence/Translation/TranslateSessionState.h"
#include "Intelligence/Translation/TranslateSettings.h"
#include "Intelligence/Translation/WindowSlide.h"
#include "TranslationFixture.h"
#include "support/EventWait.h"
#include "support/FakeDisplayServer.h"
#include "support/FakeGlobalKeyMonitor.h"
#include "support/ManualScheduler.h"
#include "support/TestHttpServer.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

using Phase = TranslateSessionState::Phase;

// One screen of 1440 × 1000 points: the panel rests at x 1036, y 8 (from the top), 392 × 984.
const QRect restingFrame(1036, 8, 392, 984);

class TranslatePanelControllerTest : public TranslationTest {
protected:
    // The screen's frame and visible area are both the full 1440 × 1000, which yields
    // restingFrame. A configured endpoint makes the cloud engine available, so tests can show it
    // is still never contacted. The hooks record, in order, status text, retains, releases and
    // settings tabs.
    TranslatePanelControllerTest()
    {
        m_display->screenList = {primaryScreen(Rect(0, 0, 1440, 1000), Rect(0, 0, 1440, 1000))};
        translatePreferenceKeys::endpoint.set(m_server.url("/api/translate").toString());
        m_server.setFallback(TestHttpServer::Response::withBody(R"({"translated":"cloud"})"));
        TranslateSettings::setTargetLanguage(QStringLiteral("es"));
        m_controller.setAppHooks({[this](const QString &text) { m_status.append(text); },
                                  [this] { ++m_retains; }, [this] { ++m_releases; },
                                  [this](const QString &tab) { m_settings.append(tab); }});
    }

    // Starts a request whose completion counts into `finished`.
    void translate(const Image &image, int &finished)
    {
        // finished is captured by reference, so it must outlive the request; each completion adds
        // one, which lets tests prove a request ends exactly once.
        m_controller.translate(image, std::nullopt, [&finished] { ++finished; });
    }

    // Dereferences without a check, so it is only used after a translate call has created the
    // panel.
    TranslateHUDPanel &panel() { return *m_controller.panel(); }
    const TranslateSessionState &state() { return m_controller.state(); }
    // Finds a panel widget by its object name, such as "errorMessage" or "copyButton".
    template <typename T> T *child(const char *name)
    {
        return panel().findChild<T *>(QString::fromLatin1(name));
    }

    // Lets running slides arrive and their endings run.
    void settle()
    {
        // Seeks the panel's slide forward so a running slide reaches its end. The first event pass
        // runs the endings that were queued, and the second runs anything those posted. The panel
        // check lets settle run before any panel exists.
        if (m_controller.panel())
            panel().slide().seek(10);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    ScopedShared<Scheduler, ManualScheduler> m_scheduler;
    ScopedShared<DisplayServer, FakeDisplayServer> m_display;
    ScopedShared<GlobalKeyMonitor, FakeGlobalKeyMonitor> m_keys;
    TestHttpServer m_server;
    // Declared after the fakes, so the controller is built after them and destroyed before them,
    // and never outlives the scheduler, display or key monitor it uses.
    TranslatePanelController m_controller;
    QStringList m_status;
    QStringList m_settings;
    int m_retains = 0;
    int m_releases = 0;
};

TEST_F(TranslatePanelControllerTest, ANewRequestEndsTheOldOneOnceAndSlidesInAgain)
{
    int first = 0;
    int second = 0;
    translate(textImage({"Hello world"}), first);
    ASSERT_TRUE(m_controller.panel());
    EXPECT_TRUE(panel().isVisible());
    // The first request retains the app once.
    EXPECT_EQ(m_retains, 1);
    QCoreApplication::processEvents(); // the first recognition is under way
    settle();
    EXPECT_EQ(panel().geometry(), restingFrame);

    // A blank image makes the second request fail quickly with "No text found".
    translate(blankImage(), second);
    // The old request completes inside the new translate call, before the new panel starts its
    // slide.
    EXPECT_EQ(first, 1); // before the second panel comes up
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(panel().isVisible());
    EXPECT_EQ(panel().windowOpacity(), 0);
    // The panel restarts its slide 36 points right of rest at opacity 0, and settle brings it to
    // restingFrame at opacity 1.
    EXPECT_EQ(panel().geometry(), restingFrame.translated(36, 0));
    settle();
    EXPECT_EQ(panel().geometry(), restingFrame);
    EXPECT_EQ(panel().windowOpacity(), 1);

    ASSERT_TRUE(waitUntil([&] { return second == 1; }, 60000));
    EXPECT_EQ(state().phase(), Phase::error("No text found in that area."));
    EXPECT_EQ(child<QLabel>("errorMessage")->text(), QStringLiteral("No text found in that area."));
    // The error state shows the message and an Open Settings button, and Copy stays disabled with
    // nothing to copy.
    EXPECT_TRUE(child<QPushButton>("openSettings")->isVisibleTo(&panel()));
    EXPECT_FALSE(child<QPushButton>("copyButton")->isEnabled());
    // The first request's recognition, when it lands, changes nothing.
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(state().phase().kind, Phase::Kind::error);
    EXPECT_EQ(state().original(), QString());
}

TEST_F(TranslatePanelControllerTest, TextAlreadyInTheTargetLanguageAsksNoEngine)
{
    // The recognizer reports "es", the target language, so neither Apertium nor the server is
    // asked.
    fakeRecognizer(QStringLiteral("es"));
    int finished = 0;
    translate(textImage({"Hola mundo"}), finished);
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }, 60000));
    EXPECT_EQ(state().phase(), Phase::done());
    EXPECT_TRUE(state().alreadyTarget());
    EXPECT_EQ(state().translated(), state().original());
    EXPECT_TRUE(m_server.requests().empty());
    EXPECT_TRUE(m_apertium->batches().empty());
    EXPECT_EQ(panel().findChild<TranslatePanelView *>()->titleText(),
              QStringLiteral("Already in ") +
                  panel().findChild<TranslatePanelView *>()->targetName());
    // The status hook hears "Ready" exactly once when the request ends.
    EXPECT_EQ(m_status, QStringList{"Ready"});
}

TEST_F(TranslatePanelControllerTest, TheSystemEngineTranslatesThroughTheHostedSession)
{
    fakeRecognizer(QStringLiteral("en"));
    // With the system engine stored, the fake Apertium translates in a single batch and the cloud
    // endpoint hears nothing.
    TranslateSettings::setEngine(TranslateEngineKind::apple);
    int finished = 0;
    translate(textImage({"Hello world"}), finished);
    auto *view = panel().findChild<TranslatePanelView *>();
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }, 60000));
    EXPECT_EQ(state().phase(), Phase::done());
    EXPECT_TRUE(state().translated().startsWith(QStringLiteral("[eng-spa]HELLO")));
    // The view is read before the wait, and once the request is done it holds no session host.
    EXPECT_EQ(view->appleSessionHost(), nullptr);
    ASSERT_EQ(m_apertium->batches().size(), 1u);
    EXPECT_TRUE(m_server.requests().empty());
    EXPECT_TRUE(child<QPushButton>("copyButton")->isEnabled());
}

// Nothing leaves this machine unless the stored engine is the cloud one: a system
// translation that cannot run or fails shows its error, and the service hears nothing.
TEST_F(TranslatePanelControllerTest, AFailedPrivateEngineShowsItsErrorAndSendsNothing)
{
    // before runs ahead of the translate call; afterCommand runs right after the call returns, so
    // it can change what is installed after the command's own check. source feeds the fake
    // recognizer, where nullopt means no language detected, and cloudConfigured blanks the
    // endpoint when false.
    struct Case {
        const char *name;
        TranslateEngineKind engine;
        std::function<void(FakeApertium &)> before;
        std::function<void(FakeApertium &)> afterCommand;
        QString message;
        std::optional<QString> source = QStringLiteral("en");
        bool cloudConfigured = true;
    };
    // The missing pair is named by the package that brings it, not by another engine.
    const QString installPair = QStringLiteral(
        "Translating English into Spanish on this computer needs the Apertium language pair. "
        "Install the package apertium-eng-spa.");
    // The two "no language detected" messages differ only by whether an endpoint is set: with one,
    // the user is pointed at Translate API. When the pairs are also removed after the command's
    // check, the message asks for Apertium and a pair instead.
    const std::vector<Case> cases{
        {"no pair at all",
         TranslateEngineKind::apple,
         [](FakeApertium &a) { a.installed.clear(); },
         {},
         installPair},
        {"no pair for these languages",
         TranslateEngineKind::apple,
         [](FakeApertium &a) { a.installed = {"fra-spa"}; },
         {},
         installPair},
        {"pair removed after the command's check",
         TranslateEngineKind::apple,
         {},
         [](FakeApertium &a) { a.installed.clear(); },
         installPair},
        {"a pair Debian does not ship",
         TranslateEngineKind::apple,
         {},
         {},
         QStringLiteral("No Apertium language pair for Japanese into Spanish is installed."),
         QStringLiteral("ja")},
        // The pairs are there: what is missing is the text's language, not a pair.
        {"no language detected, with the cloud engine configured",
         TranslateEngineKind::apple,
         {},
         {},
         QStringLiteral("Couldn’t tell which language this text is in. Select more of the text, "
                        "or switch to Translate API in Settings."),
         std::nullopt},
        {"no language detected, in a build without the cloud engine",
         TranslateEngineKind::apple,
         {},
         {},
         QStringLiteral("Couldn’t tell which language this text is in. Select more of the text "
                        "and try again."),
         std::nullopt,
         false},
        {"no language detected and no pair at all",
         TranslateEngineKind::apple,
         {},
         [](FakeApertium &a) { a.installed.clear(); },
         QStringLiteral("On-device translation needs Apertium with a language pair for this "
                        "text. Install apertium and a pair such as apertium-eng-spa."),
         std::nullopt,
         false},
        {"Apertium fails",
         TranslateEngineKind::apple,
         [](FakeApertium &a) {
             // Every batch fails with a detail of "exit 1", and the panel shows only a general
             // Apertium message, not that detail.
             a.answer = [](const FakeApertium::Batch &) {
                 return std::optional(Result<QStringList, ApertiumError>(
                     ApertiumError{ApertiumError::Kind::failed, "exit 1"}));
             };
         },
         {},
         QStringLiteral("Apertium could not translate this text.")},
        {"model not installed",
         TranslateEngineKind::localModel,
         {},
         {},
         QStringLiteral("The on-device model is not installed. Download it in Settings → "
                        "Intelligence, or switch engine.")},
    };
    // Saved once so each case can restore the configured endpoint or blank it.
    const QString endpoint = translatePreferenceKeys::endpoint.value();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own FakeApertium for its before and afterCommand hooks to act on.
        ScopedShared<Apertium, FakeApertium> apertium;
        if (c.before)
            c.before(*apertium);
        fakeRecognizer(c.source);
        translatePreferenceKeys::endpoint.set(c.cloudConfigured ? endpoint : QString());
        TranslateSettings::setEngine(c.engine);
        int finished = 0;
        // Each case reuses the controller, so its translate call replaces whatever request the
        // previous case left on the panel.
        translate(textImage({"Hello world"}), finished);
        if (c.afterCommand)
            c.afterCommand(*apertium);
        ASSERT_TRUE(waitUntil([&] { return finished == 1; }, 60000));
        EXPECT_EQ(state().phase(), Phase::error(c.message));
        EXPECT_EQ(child<QLabel>("errorMessage")->text(), c.message);
    }
    // Across all the cases, most of which had an endpoint configured, no request reached the
    // server.
    EXPECT_TRUE(m_server.requests().empty());

    // Open Settings… puts the panel away first.
    child<QPushButton>("openSettings")->click();
    // Open Settings on the last case's panel asks for the "translate" tab. A single release after
    // all the requests shows that replacing a request does not release the app; putting the panel
    // away does.
    EXPECT_EQ(m_settings, QStringList{"translate"});
    EXPECT_EQ(m_releases, 1);
}

TEST_F(TranslatePanelControllerTest, DismissingEndsTheRequestAndSlidesThePanelOut)
{
    int finished = 0;
    translate(textImage({"Hello world"}), finished);
    QCoreApplication::processEvents();
    settle();
    // Dismissal completes the request at once, reports "Ready", releases the app and starts the
    // slide out.
    m_controller.dismiss();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(m_status.last(), QStringLiteral("Ready"));
    EXPECT_EQ(m_releases, 1);
    EXPECT_TRUE(panel().slide().isRunning());
    settle();
    // After the slide the panel is hidden, and its opacity is back at 1 for the next slide in.
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(panel().windowOpacity(), 1);

    // Already gone: a second dismissal does nothing at all.
    m_controller.dismiss();
    // The panel is already gone, so a second dismissal releases nothing.
    EXPECT_EQ(m_releases, 1);
}

TEST_F(TranslatePanelControllerTest, ANewRequestDuringTheSlideOutKeepsThePanelUp)
{
    int first = 0;
    int second = 0;
    translate(blankImage(), first);
    settle();
    // The slide out is still running when the next request arrives.
    m_controller.dismiss();
    EXPECT_TRUE(panel().slide().isRunning());
    translate(blankImage(), second);
    settle();
    // The new request cancels the slide out, so the panel stays visible at rest; the first request
    // had already finished when it was dismissed.
    EXPECT_TRUE(panel().isVisible());
    EXPECT_EQ(panel().geometry(), restingFrame);
    ASSERT_TRUE(waitUntil([&] { return second == 1; }, 60000));
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(panel().isVisible());
}

TEST_F(TranslatePanelControllerTest, EscapeOnThePanelDismissesOnce)
{
    int finished = 0;
    translate(textImage({"Hello world"}), finished);
    settle();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key press goes to the panel's window handle, the same path a real Escape key takes.
    QCoreApplication::sendEvent(panel().windowHandle(), &escape);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(m_releases, 1);
    // Dismissal also removes the global key monitor's subscription.
    EXPECT_EQ(m_keys->subscriptions(), 0); // the monitors are gone with the panel
}

TEST_F(TranslatePanelControllerTest, ClosingTheWindowEndsTheRequestWithoutASlide)
{
    int finished = 0;
    translate(textImage({"Hello world"}), finished);
    settle();
    // While the panel is up it holds one global key subscription.
    EXPECT_EQ(m_keys->subscriptions(), 1);
    // Closing ends the request and releases the app like a dismissal, but sends no status text and
    // removes the key subscription with no slide.
    panel().close();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(m_releases, 1);
    EXPECT_TRUE(m_status.isEmpty());
    EXPECT_EQ(m_keys->subscriptions(), 0);
}

TEST_F(TranslatePanelControllerTest, AMovedPanelReturnsToItsRestAtTheEnd)
{
    // Apertium holds the request in flight until the test answers.
    fakeRecognizer(QStringLiteral("en"));
    TranslateSettings::setEngine(TranslateEngineKind::apple);
    // A nullopt answer leaves the batch pending, so the request stays in flight until reply is
    // called.
    m_apertium->answer = [](const FakeApertium::Batch &) { return std::nullopt; };
    int finished = 0;
    translate(textImage({"Hello world"}), finished);
    ASSERT_TRUE(waitUntil([&] { return m_apertium->batches().size() == 1; }, 60000));
    settle();
    // The user moves the panel while the translation is still in flight.
    panel().move(100, 100);
    // The assert confirms the pending batch took the reply; finishing with "Hola mundo" brings the
    // panel back to restingFrame.
    ASSERT_TRUE(m_apertium->reply(QStringList{"Hola mundo"}));
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
    EXPECT_EQ(state().translated(), QStringLiteral("Hola mundo"));
    EXPECT_EQ(panel().geometry(), restingFrame);
}

} // namespace
