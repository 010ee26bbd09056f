// Plays short 1 kHz beeps into the sound server's default output and prints, for each, the
// moment its first sample sounds: milliseconds of the monotonic clock (the clock recordings
// stamp their frames and sound by), one line each, as soon as it is known. Between beeps it
// plays silence, so the stream never runs dry and each beep's moment holds.
//
//   vintrel-beeper [count] [interval-seconds]
//
// The first beep comes two seconds after the start, once the stream plays steadily (a beep one
// second in was now and then heard up to 0.3 s early). Exits 1 when no server answers.

#include <pulse/error.h>
#include <pulse/simple.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

constexpr int rate = 48000;
constexpr int block = rate / 200;             // 5 ms a write
constexpr int beepSamples = rate * 60 / 1000; // 60 ms of tone

double monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 5;
    const double interval = argc > 2 ? std::atof(argv[2]) : 1.0;
    if (count < 1 || count > 1000 || !(interval >= 0.1 && interval <= 60)) {
        std::fprintf(stderr, "usage: vintrel-beeper [count 1-1000] [interval 0.1-60 s]\n");
        return 2;
    }
    const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, rate, 1};
    // A small target length keeps what waits in the server, and so the error of each moment, to
    // a few milliseconds.
    pa_buffer_attr attributes{};
    attributes.maxlength = uint32_t(-1);
    attributes.tlength = uint32_t(pa_usec_to_bytes(20000, &format));
    attributes.prebuf = uint32_t(-1);
    attributes.minreq = uint32_t(-1);
    attributes.fragsize = uint32_t(-1);
    int error = 0;
    pa_simple *stream = pa_simple_new(nullptr, "vintrel-beeper", PA_STREAM_PLAYBACK, nullptr,
                                      "beeps", &format, nullptr, &attributes, &error);
    if (!stream) {
        std::fprintf(stderr, "vintrel-beeper: %s\n", pa_strerror(error));
        return 1;
    }
    const long first = 2 * rate;
    const long step = std::lround(interval * rate);
    const long end = first + (count - 1) * step + rate / 2;
    std::vector<float> samples(block);
    for (long at = 0; at < end; at += block) {
        for (int i = 0; i < block; ++i) {
            const long n = at + i - first;
            const long inBeep = n >= 0 && n / step < count ? n % step : -1;
            samples[size_t(i)] =
                inBeep >= 0 && inBeep < beepSamples
                    ? 0.5f * float(std::sin(2 * M_PI * 1000 * double(inBeep) / rate))
                    : 0.0f;
        }
        // The block that starts a beep: what waits in the server plays first.
        const long n = at - first;
        const long onset = n < 0 ? -n : (step - n % step) % step;
        const bool starts = onset < block && (at + onset - first) / step < count;
        if (starts) {
            const pa_usec_t latency = pa_simple_get_latency(stream, &error);
            std::printf("%.1f\n", monotonicMs() + double(latency) / 1000 + onset * 1000.0 / rate);
            std::fflush(stdout);
        }
        if (pa_simple_write(stream, samples.data(), samples.size() * sizeof(float), &error) < 0) {
            std::fprintf(stderr, "vintrel-beeper: %s\n", pa_strerror(error));
            pa_simple_free(stream);
            return 1;
        }
    }
    pa_simple_drain(stream, &error);
    pa_simple_free(stream);
    return 0;
}
