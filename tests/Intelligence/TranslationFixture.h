#pragma once

#include "Foundation/Image.h"
#include "Foundation/PreferenceStore.h"
#include "Intelligence/Translation/LanguageRecognizer.h"
#include "Intelligence/Translation/TranslateCache.h"
#include "Platform/Apertium.h"
#include "Platform/Clipboard.h"
#include "Platform/DisplayServer.h"
#include "support/FakeApertium.h"
#include "support/FakeLanguageRecognizer.h"
#include "support/FakePlatform.h"
#include "support/QtPrinters.h"
#include "support/ScopedShared.h"

#include <QFont>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vintrel::testing {

// Black text on white, one line per entry, large enough to be recognised.
inline Image textImage(const QStringList &lines, QSize size = QSize(640, 240))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(36);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(30, 70 + i * 110, lines[i]);
    painter.end();
    return Image::fromQImage(image);
}

// One primary screen of the given root rectangles, for a fake display server.
inline ScreenInfo primaryScreen(const Rect &frame, const Rect &visibleFrame)
{
    ScreenInfo screen;
    screen.id = 1;
    screen.nativeFrame = frame;
    screen.nativeVisibleFrame = visibleFrame;
    screen.primary = true;
    return screen;
}

inline Image blankImage()
{
    QImage image(QSize(200, 120), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return Image::fromQImage(image);
}

// What every translation test stands on: its own preferences, Apertium without a child
// process, a clipboard of its own and an empty result cache. The real CLD2 recognizer stays
// unless a test puts `recognizer` in place with `fakeRecognizer()`.
class TranslationTest : public ::testing::Test {
protected:
    TranslationTest() { TranslateCache::clearForTesting(); }
    ~TranslationTest() override { TranslateCache::clearForTesting(); }

    // The language every text is detected as from now on, or none.
    FakeLanguageRecognizer &fakeRecognizer(std::optional<QString> code, double confidence = 0.9)
    {
        if (!m_recognizer)
            m_recognizer.emplace(std::make_shared<FakeLanguageRecognizer>());
        (*m_recognizer)->answer =
            code ? std::optional(LanguageHypothesis{*code, confidence}) : std::nullopt;
        return **m_recognizer;
    }

    QTemporaryDir m_dir;
    ScopedShared<PreferenceStore> m_preferences{
        std::make_shared<PreferenceStore>(m_dir.filePath("preferences.json"))};
    ScopedShared<Apertium, FakeApertium> m_apertium;
    ScopedShared<Clipboard, FakeClipboard> m_clipboard;
    std::optional<ScopedShared<LanguageRecognizer, FakeLanguageRecognizer>> m_recognizer;
};

} // namespace vintrel::testing
