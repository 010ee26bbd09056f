#include "Shell/WindowCaptureViews.h"

#include "Editor/EditorView.h"
#include "Editor/EditorWindowController.h"
#include "Foundation/Brand.h"
#include "Platform/AppActivationCoordinator.h"
#include "Preferences/PreferenceTab.h"
#include "Preferences/PreferencesController.h"
#include "Preferences/PreferencesView.h"
#include "support/FakePinController.h"
#include "support/ModelFixture.h"

#include <QCoreApplication>
#include <QPointer>

namespace vintrel::testing {
namespace {

// The program's views, reached as the model and its windows reach them.
class WindowCaptureViewsTest : public ModelFixture {
protected:
    ~WindowCaptureViewsTest() override
    {
        if (QWidget *window = m_settings->window())
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ScopedShared<AppActivationCoordinator> m_coordinator;
    ScopedShared<PinController, FakePinController> m_pins;
    ScopedShared<PreferencesController> m_settings;
    ScopedShared<CaptureViews, WindowCaptureViews> m_views;
};

TEST_F(WindowCaptureViewsTest, ShowSettingsNamesThePane)
{
    // An id that names no tab stays pending, so what the model handed over can be read back.
    model().showSettings(QStringLiteral("Translate"));
    EXPECT_EQ(m_settings->pendingTab(), QStringLiteral("Translate"));
    ASSERT_NE(m_settings->window(), nullptr);
    EXPECT_TRUE(m_settings->window()->isVisible());
    m_settings->window()->close();

    // A pane that exists is the one the window opens on.
    model().showSettings(QStringLiteral("translate"));
    ASSERT_NE(m_settings->view(), nullptr);
    EXPECT_TRUE(m_settings->window()->isVisible());
    EXPECT_EQ(m_settings->view()->tab(), PreferenceTab::translate);
}

TEST_F(WindowCaptureViewsTest, TheEditorPinsAndReviewsOpenInTheProgramsWindows)
{
    // The editor, as the popover's Edit asks for it: the capture becomes the model's.
    const Image capture = solidImage(400, 300);
    CaptureViews::shared().presentEditor(capture, model());
    EditorWindowController &editor = m_views->editor();
    ASSERT_NE(editor.window(), nullptr);
    EXPECT_TRUE(editor.window()->isVisible());
    ASSERT_NE(editor.view(), nullptr);
    EXPECT_EQ(&editor.view()->model(), &model());
    ASSERT_TRUE(model().capturedImage());
    EXPECT_TRUE(model().capturedImage()->isSameObject(capture));

    // A pin, as the editor's Pin asks for it.
    CaptureViews::shared().pin(capture);
    ASSERT_EQ(m_pins->pinned.size(), 1u);
    EXPECT_TRUE(m_pins->pinned.front().isSameObject(capture));

    // A finished recording, as the model hands it over.
    CaptureViews::shared().presentRecording(QStringLiteral("/tmp/finished.mp4"));
    const QPointer<QWidget> review = editor.recordWindow();
    ASSERT_TRUE(review);
    EXPECT_EQ(review->windowTitle(), Brand::displayName() + QStringLiteral(" Recording"));
    review->close();
    editor.close();
}

} // namespace
} // namespace vintrel::testing
