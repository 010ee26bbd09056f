/*
 * Holds the process-wide recogniser that shared() hands out, the filter that turns the
 * recogniser's word spellings into words fit to show, and the PocketSphinx implementation.
 * recognize() checks that the three model files are present, loads the decoder under the Decoder's
 * mutex on first use, and feeds all samples as one utterance in one-second pieces. It then turns
 * each word segment's frame numbers into seconds. A failed load is remembered, so later calls fail
 * at once instead of loading again.
 */
#include "Platform/SpeechRecognizer.h"

#include "Foundation/SharedInstance.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <mutex>

namespace vintrel {

namespace {

// The factory builds a PocketSphinxRecognizer over the default model folder; setSharedForTesting
// passes its argument to replace() on this same slot.
SharedInstance<SpeechRecognizer> &speechRecognizerSlot()
{
    static SharedInstance<SpeechRecognizer> instance(
        [] { return std::make_shared<PocketSphinxRecognizer>(); });
    return instance;
}

// PocketSphinx measures time in frames of 10 ms.
constexpr double framesPerSecond = 100.0;

} // namespace

SpeechRecognizer &SpeechRecognizer::shared()
{
    return speechRecognizerSlot().get();
}

void SpeechRecognizer::setSharedForTesting(std::shared_ptr<SpeechRecognizer> recognizer)
{
    speechRecognizerSlot().replace(std::move(recognizer));
}

std::optional<QString> SpeechRecognizer::shownWord(const QString &word)
{
    QString text = word.trimmed();
    // Fillers: sentence marks and silence in angle brackets, noises in square brackets or pluses.
    if (text.isEmpty() || text.startsWith(QLatin1Char('<')) || text.startsWith(QLatin1Char('[')) ||
        text.startsWith(QStringLiteral("++")))
        return std::nullopt;
    // Only a parenthesised number at the very end is cut: "read(2)" becomes "read", while "(2)"
    // alone becomes empty and gives none below.
    static const QRegularExpression alternative(QStringLiteral("\\(\\d+\\)$"));
    text.remove(alternative);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Owns the library handles, freeing the decoder before the configuration it was built from. The
// mutex makes recognize() calls run one at a time.
struct PocketSphinxRecognizer::Decoder {
    std::mutex mutex;
    bool tried = false;
    cmd_ln_t *config = nullptr;
    ps_decoder_t *decoder = nullptr;

    ~Decoder()
    {
        if (decoder)
            ps_free(decoder);
        if (config)
            cmd_ln_free_r(config);
    }
};

QString PocketSphinxRecognizer::defaultModelFolder()
{
    return QStringLiteral("/usr/share/pocketsphinx/model/en-us");
}

PocketSphinxRecognizer::PocketSphinxRecognizer(QString modelFolder)
    : m_folder(std::move(modelFolder)), m_decoder(std::make_unique<Decoder>())
{
}

PocketSphinxRecognizer::~PocketSphinxRecognizer() = default;

bool PocketSphinxRecognizer::isAvailable()
{
    const QDir folder(m_folder);
    return QFileInfo(folder.filePath(QStringLiteral("en-us"))).isDir() &&
           QFileInfo::exists(folder.filePath(QStringLiteral("en-us.lm.bin"))) &&
           QFileInfo::exists(folder.filePath(QStringLiteral("cmudict-en-us.dict")));
}

Result<std::vector<SpeechSegment>, MediaError>
PocketSphinxRecognizer::recognize(const std::vector<int16_t> &samples)
{
    if (!isAvailable())
        return MediaError(MediaError::Kind::speechUnavailable, m_folder);
    Decoder &d = *m_decoder;
    const std::lock_guard lock(d.mutex);
    if (!d.decoder) {
        // A load that failed before is not tried again; every later call gets this error.
        if (d.tried)
            return MediaError(MediaError::Kind::speechFailed, QStringLiteral("model did not load"));
        // Set before either step so that a failure of the configuration or of the decoder leaves
        // it set; it is cleared only once the decoder exists.
        d.tried = true;
        const QDir folder(m_folder);
        const QByteArray hmm = QFile::encodeName(folder.filePath(QStringLiteral("en-us")));
        const QByteArray lm = QFile::encodeName(folder.filePath(QStringLiteral("en-us.lm.bin")));
        const QByteArray dict =
            QFile::encodeName(folder.filePath(QStringLiteral("cmudict-en-us.dict")));
        err_set_logfp(nullptr); // the library logs chattily to stderr otherwise
        d.config =
            cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(),
                        "-dict", dict.constData(), "-samprate", "16000", nullptr);
        if (!d.config)
            return MediaError(MediaError::Kind::speechFailed, QStringLiteral("configuration"));
        d.decoder = ps_init(d.config);
        if (!d.decoder)
            return MediaError(MediaError::Kind::speechFailed, QStringLiteral("model did not load"));
        d.tried = false;
    }
    if (ps_start_utt(d.decoder) < 0)
        return MediaError(MediaError::Kind::speechFailed, QStringLiteral("start"));
    // Fed in pieces of a second, as the decoder expects a stream.
    constexpr size_t piece = sampleRate;
    // With 40000 samples the pieces are 16000, 16000 and 8000 samples long.
    for (size_t at = 0; at < samples.size(); at += piece) {
        const size_t count = std::min(piece, samples.size() - at);
        if (ps_process_raw(d.decoder, samples.data() + at, count, FALSE, FALSE) < 0) {
            // Closes the utterance opened above before the error is returned.
            ps_end_utt(d.decoder);
            return MediaError(MediaError::Kind::speechFailed, QStringLiteral("decode"));
        }
    }
    if (ps_end_utt(d.decoder) < 0)
        return MediaError(MediaError::Kind::speechFailed, QStringLiteral("end"));
    std::vector<SpeechSegment> words;
    for (ps_seg_t *seg = ps_seg_iter(d.decoder); seg; seg = ps_seg_next(seg)) {
        const auto shown = shownWord(QString::fromUtf8(ps_seg_word(seg)));
        if (!shown)
            continue;
        int first = 0;
        int last = 0;
        ps_seg_frames(seg, &first, &last);
        // The last frame is inclusive: first 150 and last 199 give a start of 1.5 s and a duration
        // of 50 / 100 = 0.5 s.
        words.push_back({*shown, first / framesPerSecond, (last - first + 1) / framesPerSecond});
    }
    return words;
}

} // namespace vintrel
