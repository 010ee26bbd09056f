#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace vintrel {

// What the translation bubble shows and translates: the current request's texts and language
// names. `changed` follows a change of the generation or of the names. GUI thread only.
class AppleTranslateBubbleState : public QObject {
    Q_OBJECT
public:
    explicit AppleTranslateBubbleState(QObject *parent = nullptr)
        : QObject(parent), requestID(QUuid::createUuid())
    {
    }

    std::int64_t generation = 0;
    QString sourceName; // "Detected language" without a source
    QString targetName;
    QUuid requestID;
    QString text;
    std::optional<QString> source;
    QString target;

signals:
    void changed();
};

} // namespace vintrel
