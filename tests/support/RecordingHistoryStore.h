#pragma once

#include "App/CaptureHistoryStore.h"

#include <QUuid>

#include <vector>

namespace vintrel::testing {

// The real history store in a folder of the test's choosing, counting what it is asked to do.
class RecordingHistoryStore : public CaptureHistoryStore {
public:
    using CaptureHistoryStore::CaptureHistoryStore;

    void save(const CaptureShot &shot) override
    {
        saves.push_back(shot.id);
        CaptureHistoryStore::save(shot);
    }
    void updateAnnotations(const QUuid &id, const std::vector<Annotation> &list) override
    {
        annotationWrites.push_back(id);
        CaptureHistoryStore::updateAnnotations(id, list);
    }
    void updateMetadata(const QUuid &id, const QString &title, const QString &summary) override
    {
        metadataWrites.push_back({id, title, summary});
        CaptureHistoryStore::updateMetadata(id, title, summary);
    }
    void clear() override
    {
        ++clears;
        CaptureHistoryStore::clear();
    }

    // Every write the model has asked for, image saves and annotation updates alike.
    int writes() const { return int(saves.size() + annotationWrites.size()); }

    std::vector<QUuid> saves;
    std::vector<QUuid> annotationWrites;
    struct Metadata {
        QUuid id;
        QString title;
        QString summary;
    };
    std::vector<Metadata> metadataWrites;
    int clears = 0;
};

} // namespace vintrel::testing
