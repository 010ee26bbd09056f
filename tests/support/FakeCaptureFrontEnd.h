#pragma once

// Pickers that the test answers and views that record what opened, for the capture commands
// of the application model.

#include "App/AppModel.h"
#include "App/CapturePickers.h"
#include "App/CaptureViews.h"

#include <QString>

#include <optional>
#include <vector>

namespace vintrel::testing {

// Keeps every pick asked for; the test answers through the stored completion.
class FakeCapturePickers final : public CapturePickers {
public:
    struct RegionPick {
        RegionPickMode mode;
        ImageCompletion completion;
    };

    void pickRegion(RegionPickMode mode, const CaptureSettings &, ImageCompletion done) override
    {
        regionPicks.push_back({mode, std::move(done)});
    }
    void pickWindow(const CaptureSettings &, WindowCompletion done) override
    {
        windowPicks.push_back(std::move(done));
    }
    void pickDisplay(const CaptureSettings &, DisplayCompletion done) override
    {
        displayPicks.push_back(std::move(done));
    }
    std::optional<LastRegion> lastRegion() const override { return region; }

    // Answers the newest region pick as the overlay would: a picked image first sets the
    // remembered area.
    void pickImage(const Image &image, const std::optional<LastRegion> &area = std::nullopt)
    {
        if (area)
            region = area;
        regionPicks.back().completion(PickOutcome<Image>(std::optional<Image>(image)));
    }
    void cancelRegion() { regionPicks.back().completion(pickedNothing<Image>()); }

    std::vector<RegionPick> regionPicks;
    std::vector<WindowCompletion> windowPicks;
    std::vector<DisplayCompletion> displayPicks;
    std::optional<LastRegion> region;
};

// Records, in order, what the model opened.
class FakeCaptureViews final : public CaptureViews {
public:
    struct Opened {
        QString what; // "editor", "popover", "pin"
        Image image;  // the editor's, the popover's preview, the pin's
        std::optional<Image> base{};
    };

    void presentEditor(const Image &image, AppModel &model) override
    {
        opened.push_back({QStringLiteral("editor"), image});
        pendingWhenOpened.push_back(model.pendingActions().size());
    }
    void showPopover(const Image &preview, const Image &base, AppModel &) override
    {
        opened.push_back({QStringLiteral("popover"), preview, base});
    }
    void pin(const Image &image) override { opened.push_back({QStringLiteral("pin"), image}); }
    void presentRecording(const QString &path) override { recordings.push_back(path); }
    void showSettings(const std::optional<QString> &tab) override { settingsShown.push_back(tab); }
    void translate(const Image &image, const std::optional<Rect> &frame,
                   std::function<void()> onFinished) override
    {
        translations.push_back({image, frame, std::move(onFinished)});
    }
    void tellOutcome(const QString &text) override { outcomes.push_back(text); }
    void recognizeText(const Image &, QObject *, OCRService::TextHandler done) override
    {
        done(recognized);
    }

    QStringList kinds() const
    {
        QStringList names;
        for (const Opened &o : opened)
            names << o.what;
        return names;
    }

    struct Translation {
        Image image;
        std::optional<Rect> frame;
        std::function<void()> onFinished;
    };
    std::vector<Opened> opened;
    // How many URL actions were still pending as each editor opened.
    std::vector<std::size_t> pendingWhenOpened;
    std::vector<Translation> translations;
    // The files handed to review windows, in order.
    std::vector<QString> recordings;
    // The panes the settings were opened on.
    std::vector<std::optional<QString>> settingsShown;
    // The outcomes told where notices show, in order.
    QStringList outcomes;
    Result<QString, OCRError> recognized = QString();
};

} // namespace vintrel::testing
