#pragma once

#include "Foundation/Result.h"
#include "Platform/MediaError.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vintrel {

// One recognised word and when it was spoken, in seconds from the start of the audio.
struct SpeechSegment {
    QString word;
    double start = 0;
    double duration = 0;
};

// Speech to text on this computer, in US English: PocketSphinx with its en-us model. Nothing
// leaves the machine. Calls may come from any thread; they run one at a time.
class SpeechRecognizer {
public:
    static constexpr int sampleRate = 16000;

    virtual ~SpeechRecognizer() = default;

    // False when no model is installed; recognize() then fails with speechUnavailable.
    virtual bool isAvailable() = 0;
    // The words of mono 16-bit audio at 16 kHz, in the order spoken; silences and noises left out.
    virtual Result<std::vector<SpeechSegment>, MediaError>
    recognize(const std::vector<int16_t> &samples) = 0;

    static SpeechRecognizer &shared();
    // Null restores the PocketSphinx recogniser.
    static void setSharedForTesting(std::shared_ptr<SpeechRecognizer> recognizer);

    // A word as the recogniser spells it, made fit to show: fillers such as "<s>", "<sil>" and
    // "[NOISE]" give none, and the mark of an alternative pronunciation ("read(2)") is cut.
    static std::optional<QString> shownWord(const QString &word);
};

// The PocketSphinx recogniser over one model folder (acoustic model "en-us", language model
// "en-us.lm.bin", dictionary "cmudict-en-us.dict"). The model is loaded on first use and kept.
class PocketSphinxRecognizer final : public SpeechRecognizer {
public:
    // The folder Debian's pocketsphinx-en-us installs.
    static QString defaultModelFolder();

    explicit PocketSphinxRecognizer(QString modelFolder = defaultModelFolder());
    ~PocketSphinxRecognizer() override;

    bool isAvailable() override;
    Result<std::vector<SpeechSegment>, MediaError>
    recognize(const std::vector<int16_t> &samples) override;

private:
    struct Decoder;
    const QString m_folder;
    std::unique_ptr<Decoder> m_decoder;
};

} // namespace vintrel
