/*
 * Each setter emits the one changed() signal, so listeners re-read both values, whichever one
 * changed.
 */
#include "App/RecordingStatus.h"

namespace vintrel {

void RecordingStatus::setRecording(bool recording)
{
    m_isRecording = recording;
    emit changed();
}

void RecordingStatus::setElapsed(double seconds)
{
    m_elapsed = seconds;
    emit changed();
}

} // namespace vintrel
