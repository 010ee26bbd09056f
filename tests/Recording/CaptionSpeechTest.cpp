/*
 * Checks real transcription from end to end. It makes a speech WAV with espeak-ng and uses ffmpeg
 * to put it one second into a six-second grey video. It then runs CaptionService::transcribe with
 * the installed PocketSphinx recogniser and does the same for a silent clip. The test skips itself
 * when either tool or the recogniser's model is missing, so the speech path is exercised only
 * where all three are present.
 */
#include "Recording/CaptionService.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vintrel;

namespace {

// True when the program is found on the executable search path, so a missing tool skips the test
// instead of failing it.
bool have(const char *program)
{
    return !QStandardPaths::findExecutable(QString::fromUtf8(program)).isEmpty();
}

// Runs the program to completion and returns its exit code; QProcess::execute gives negative
// values when the program cannot start or crashes, so the assertions below fail on any of those.
int run(const QString &program, const QStringList &arguments)
{
    return QProcess::execute(program, arguments);
}

} // namespace

// Real speech through the installed recogniser: a synthetic voice muxed under a test video.
TEST(CaptionSpeech, SpokenPhraseGivesACueInsideTheSpeechAndSilenceGivesNone)
{
    if (!have("espeak-ng") || !have("ffmpeg"))
        GTEST_SKIP() << "espeak-ng or ffmpeg is not installed";
    PocketSphinxRecognizer recognizer;
    if (!recognizer.isAvailable())
        GTEST_SKIP() << "no speech model installed";
    QTemporaryDir folder;
    const QString speech = folder.filePath(QStringLiteral("speech.wav"));
    // -s 140 sets the speaking rate in words per minute, and -w writes the voice to the WAV
    // instead of playing it.
    ASSERT_EQ(run(QStringLiteral("espeak-ng"),
                  {QStringLiteral("-s"), QStringLiteral("140"), QStringLiteral("-w"), speech,
                   QStringLiteral("hello world this is a test of the recording")}),
              0);
    // One second of silence, then the phrase.
    const QString movie = folder.filePath(QStringLiteral("speech.mp4"));
    // adelay=1000:all=1 delays every audio channel by 1000 ms and apad pads the end with silence,
    // while -t 6 cuts both streams at six seconds to match the six-second grey source.
    ASSERT_EQ(
        run(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("color=c=gray:s=64x48:d=6"), QStringLiteral("-i"), speech,
             QStringLiteral("-af"), QStringLiteral("adelay=1000:all=1,apad"), QStringLiteral("-t"),
             QStringLiteral("6"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
             QStringLiteral("-c:a"), QStringLiteral("aac"), movie}),
        0);
    const auto cues = CaptionService::transcribe(movie, recognizer);
    ASSERT_TRUE(cues) << cues.error().message().toStdString();
    ASSERT_FALSE(cues->empty());
    for (const CaptionCue &cue : *cues) {
        SCOPED_TRACE(cue.text.toStdString());
        // The phrase begins at 1.0 s, so 0.8 leaves 0.2 s of timing slack before it, and 5.0 keeps
        // every cue inside the speech and its padding.
        EXPECT_GE(cue.start, 0.8);
        EXPECT_LE(cue.start, 5.0);
        // Angle brackets and parentheses from the recogniser must not reach the cue text.
        EXPECT_FALSE(cue.text.contains(QLatin1Char('<')));
        EXPECT_FALSE(cue.text.contains(QLatin1Char('(')));
    }

    const QString silent = folder.filePath(QStringLiteral("silent.mp4"));
    // A two-second video with no audio stream at all; transcribe must still succeed, with an empty
    // list rather than an error.
    ASSERT_EQ(run(QStringLiteral("ffmpeg"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                   QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("color=c=gray:s=64x48:d=2"), QStringLiteral("-c:v"),
                   QStringLiteral("libx264"), silent}),
              0);
    const auto none = CaptionService::transcribe(silent, recognizer);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}
