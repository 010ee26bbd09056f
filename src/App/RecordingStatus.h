#pragma once

#include <QObject>

namespace vintrel {

// The state of the screen recording, kept apart from the application model so that views
// showing only it are not woken by every edit. Every assignment, of an equal value too, emits
// changed() once the value is stored. GUI thread only.
class RecordingStatus : public QObject {
    Q_OBJECT

public:
    explicit RecordingStatus(QObject *parent = nullptr) : QObject(parent) {}

    // From the recorder's start until its stop or failure.
    bool isRecording() const { return m_isRecording; }
    void setRecording(bool recording);
    // Seconds the current recording has run.
    double elapsed() const { return m_elapsed; }
    void setElapsed(double seconds);

signals:
    void changed();

private:
    bool m_isRecording = false;
    double m_elapsed = 0;
};

} // namespace vintrel
