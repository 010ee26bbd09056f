#pragma once

// An editor view over a fresh model: private preferences, the manual scheduler, a fake
// clipboard and desktop, views that keep the editor window and the pins, and a text recognizer
// the test answers by hand.

#include "App/CapturePreferences.h"
#include "Editor/EditorKeyPress.h"
#include "Editor/EditorView.h"
#include "Intelligence/Recognition/CaptureIntelligence.h"
#include "support/FakeDesktop.h"
#include "support/FakePlatform.h"
#include "support/ModelFixture.h"

#include "support/WidgetInput.h"

#include "EditorTestViews.h"

#include <QKeyEvent>

#include <deque>
#include <memory>

namespace vintrel::testing {

class EditorFixture : public ModelFixture {
protected:
    struct PendingRecognition {
        Image image;
        OCRService::TextHandler done;
    };

    ~EditorFixture() override
    {
        m_view.reset();
        QCoreApplication::processEvents();
    }

    // A new editor for the model, as the window builds one for each presented capture.
    EditorView &makeView()
    {
        m_view.reset();
        EditorView::Setup setup;
        setup.recognizeText = [this](const Image &image, QObject *, OCRService::TextHandler done) {
            m_recognitions.push_back({image, std::move(done)});
        };
        setup.intelligence = m_intelligence.get();
        m_view = std::make_unique<EditorView>(model(), setup);
        m_view->resize(900, 600);
        return *m_view;
    }
    EditorView &view() { return *m_view; }

    // Answers the oldest recognition still waiting.
    void answerRecognition(Result<QString, OCRError> result)
    {
        ASSERT_FALSE(m_recognitions.empty());
        PendingRecognition next = std::move(m_recognitions.front());
        m_recognitions.pop_front();
        next.done(std::move(result));
    }

    // A key-down press delivered to the view as the window delivers it; whether it was taken.
    bool type(int key, const QString &text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              bool autoRepeat = false)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text, autoRepeat);
        QCoreApplication::sendEvent(m_view.get(), &event);
        return event.isAccepted();
    }

    static EditorKeyPress press(int key, const QString &characters = {}, bool command = false,
                                bool shift = false)
    {
        return EditorKeyPress{key, characters, command, shift};
    }

    std::unique_ptr<CaptureIntelligence> m_intelligence = std::make_unique<CaptureIntelligence>();
    ScopedShared<Clipboard, FakeClipboard> m_clipboard;
    ScopedShared<Desktop, FakeDesktop> m_desktop;
    ScopedShared<CaptureViews, EditorTestViews> m_views;
    std::deque<PendingRecognition> m_recognitions;
    std::unique_ptr<EditorView> m_view;
};

} // namespace vintrel::testing
