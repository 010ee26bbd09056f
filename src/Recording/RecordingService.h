#pragma once

namespace vintrel {

// The screen recorder; the application model owns the program's one instance. It is made idle:
// no stream, no writer, nothing recorded until a recording is started.
class RecordingService {
public:
    RecordingService() = default;
    RecordingService(const RecordingService &) = delete;
    RecordingService &operator=(const RecordingService &) = delete;
};

} // namespace vintrel
