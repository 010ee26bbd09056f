#pragma once

// A fresh application model per test: private preferences, the manual scheduler, a history
// store in a temporary folder and fresh renderer caches.

#include "App/AppModel.h"
#include "Foundation/PreferenceStore.h"
#include "Rendering/RedactTileCache.h"
#include "support/ManualScheduler.h"
#include "support/RecordingHistoryStore.h"
#include "support/ScopedShared.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace vintrel::testing {

inline Image solidImage(double width, double height, QColor color = Qt::white, double scale = 1)
{
    QImage bitmap(int(width * scale), int(height * scale), QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(color);
    return Image::fromQImage(bitmap, scale);
}

inline Annotation arrow(Point start, Point end)
{
    return Annotation{.kind = AnnotationKind::arrow, .start = start, .end = end};
}

inline Annotation box(AnnotationKind kind, Point start, Point end)
{
    return Annotation{.kind = kind, .start = start, .end = end};
}

class ModelFixture : public ::testing::Test {
protected:
    ~ModelFixture() override
    {
        m_model.reset();
        m_store->flush();
        QCoreApplication::processEvents();
    }

    // Made on first use, so a test can set preferences or stored shots up first. The start-up
    // history load is left pending; settle() completes it.
    AppModel &model()
    {
        if (!m_model)
            m_model = std::make_unique<AppModel>();
        return *m_model;
    }

    // Lets the history store finish its work and hands its results to the model.
    void settle()
    {
        m_store->flush();
        QCoreApplication::processEvents();
    }

    // A new capture as the after-capture hub makes it: the editor state reset, a history entry
    // begun and the preview rebuilt.
    Image present(Image image = solidImage(800, 600))
    {
        model().resetEditorState(image);
        model().beginShot(image);
        model().rebuildPreview(0);
        return image;
    }

    // Adds annotations as the editor would, one step each, and selects nothing.
    std::vector<QUuid> add(const std::vector<Annotation> &notes)
    {
        std::vector<QUuid> ids;
        for (const Annotation &note : notes) {
            model().addAnnotation(note);
            ids.push_back(model().annotations().back().id);
        }
        model().setSelectedAnnotationIDs({});
        return ids;
    }

    const Annotation &note(const QUuid &id)
    {
        for (const Annotation &a : model().annotations()) {
            if (a.id == id)
                return a;
        }
        ADD_FAILURE() << "no annotation " << id.toString().toStdString();
        static const Annotation none;
        return none;
    }

    void advance(double seconds) { m_scheduler->advance(seconds); }
    RecordingHistoryStore &store() { return *m_store; }

    // Loads what the store holds, as a restart would.
    std::vector<CaptureShot> reload()
    {
        std::vector<CaptureShot> shots;
        QObject context;
        m_store->loadAsync(&context, [&](std::vector<CaptureShot> loaded) { shots = loaded; });
        settle();
        return shots;
    }

    QTemporaryDir m_dir;
    ScopedShared<PreferenceStore> m_preferences{
        std::make_shared<PreferenceStore>(m_dir.filePath("preferences.json"))};
    ScopedShared<Scheduler, ManualScheduler> m_scheduler;
    ScopedShared<CaptureHistoryStore, RecordingHistoryStore> m_store{
        std::make_shared<RecordingHistoryStore>(
            CaptureHistoryStore::Setup{.folder = m_dir.filePath("History")})};
    ScopedShared<RedactTileCache> m_tiles;
    std::unique_ptr<AppModel> m_model;
};

} // namespace vintrel::testing
