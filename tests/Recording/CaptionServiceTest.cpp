/*
 * Tests turning recognised words into caption cues: cues() gives each word a cue of at least 0.4 s
 * with a fresh id and untrimmed text, merge() joins cues whose gap is under 0.6 s into one phrase
 * keeping the first id, and transcribe() decodes a movie's audio, passes it to a SpeechRecognizer
 * and applies both steps. shownWord decides which recogniser tokens appear at all. A fake
 * recogniser records the sample count of each request and can be made unavailable or failing.
 */
#include "Recording/CaptionService.h"

#include "MovieFixtures.h"
#include "support/FakeMedia.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vintrel;
using vintrel::testing::FakeSpeechRecognizer;

TEST(CaptionService, EachWordLastsAtLeastFourTenths)
{
    // Words are given as start and duration: 0.0+0.2 is raised to 0.4, 0.5+0.6 already exceeds the
    // minimum and ends at 1.1.
    const auto cues = CaptionService::cues({{QStringLiteral(" Good"), 0.0, 0.2},
                                            {QStringLiteral("morning"), 0.5, 0.6},
                                            {QStringLiteral("x"), 3.0, 0.05}});
    ASSERT_EQ(cues.size(), 3u);
    EXPECT_DOUBLE_EQ(cues[0].end, 0.4);
    EXPECT_EQ(cues[0].text, QStringLiteral(" Good")) << "untrimmed";
    EXPECT_DOUBLE_EQ(cues[1].end, 1.1);
    EXPECT_DOUBLE_EQ(cues[2].start, 3.0);
    EXPECT_DOUBLE_EQ(cues[2].end, 3.4);
    EXPECT_NE(cues[0].id, cues[1].id);
}

TEST(CaptionService, CuesCloserThanSixTenthsJoinIntoPhrases)
{
    struct Case {
        const char *name;
        std::vector<CaptionCue> cues;
        std::vector<std::tuple<double, double, QString>> expected;
    };
    const Case cases[] = {
        {"short gap joins",
         {{0.0, 0.4, QStringLiteral("Good")}, {0.5, 0.9, QStringLiteral("morning")}},
         {{0.0, 0.9, QStringLiteral("Good morning")}}},
        {"gap of exactly 0.6 stays apart",
         {{0.0, 0.4, QStringLiteral("a")}, {1.0, 1.4, QStringLiteral("b")}},
         {{0.0, 0.4, QStringLiteral("a")}, {1.0, 1.4, QStringLiteral("b")}}},
        {"overlap joins",
         {{0.0, 1.0, QStringLiteral("a")}, {0.8, 1.2, QStringLiteral("b")}},
         {{0.0, 1.2, QStringLiteral("a b")}}},
        {"three in a row, then a pause",
         {{0.0, 0.4, QStringLiteral("a")},
          {0.5, 0.9, QStringLiteral("b")},
          {1.0, 1.4, QStringLiteral("c")},
          {3.0, 3.4, QStringLiteral("d")}},
         {{0.0, 1.4, QStringLiteral("a b c")}, {3.0, 3.4, QStringLiteral("d")}}},
        {"nothing", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto merged = CaptionService::merge(c.cues);
        ASSERT_EQ(merged.size(), c.expected.size());
        for (size_t i = 0; i < merged.size(); ++i) {
            EXPECT_DOUBLE_EQ(merged[i].start, std::get<0>(c.expected[i]));
            EXPECT_DOUBLE_EQ(merged[i].end, std::get<1>(c.expected[i]));
            EXPECT_EQ(merged[i].text, std::get<2>(c.expected[i]));
        }
    }
}

TEST(CaptionService, JoinedCueKeepsTheFirstIdentity)
{
    const std::vector<CaptionCue> cues = {{0.0, 0.4, QStringLiteral("Good")},
                                          {0.5, 0.9, QStringLiteral("morning")}};
    EXPECT_EQ(CaptionService::merge(cues).front().id, cues.front().id);
}

TEST(CaptionService, RecogniserWordsAreShownWithoutFillersOrPronunciationMarks)
{
    struct Case {
        const char *word;
        std::optional<QString> shown;
    };
    const Case cases[] = {
        {"hello", QStringLiteral("hello")},
        {"read(2)", QStringLiteral("read")},
        {"<s>", std::nullopt},
        {"</s>", std::nullopt},
        {"<sil>", std::nullopt},
        {"[NOISE]", std::nullopt},
        {"++BREATH++", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(SpeechRecognizer::shownWord(QString::fromUtf8(c.word)), c.shown);
    }
}

class CaptionTranscription : public ::testing::Test {
protected:
    QTemporaryDir folder;
    FakeSpeechRecognizer recognizer;
    // Members are initialised in declaration order, so folder exists before these paths are built
    // from it.
    QString withAudio = folder.filePath(QStringLiteral("audio.mp4"));
    QString silentFile = folder.filePath(QStringLiteral("silent.mp4"));

    void SetUp() override
    {
        ASSERT_TRUE(vintrel::testing::writeMovie(withAudio, 64, 48, 10, 0.1, 1.0));
        ASSERT_TRUE(vintrel::testing::writeMovie(silentFile, 64, 48, 10, 0.1));
        // Given as start and duration, these become cues 0.0–0.4 and 0.5–0.9, which merge across a
        // 0.1 s gap.
        recognizer.words = {{QStringLiteral("Good"), 0.0, 0.2},
                            {QStringLiteral("morning"), 0.5, 0.3}};
    }
};

TEST_F(CaptionTranscription, AudioTrackBecomesMergedCuesFromAboutASecondOfSamples)
{
    const auto cues = CaptionService::transcribe(withAudio, recognizer);
    ASSERT_TRUE(cues) << cues.error().message().toStdString();
    ASSERT_EQ(cues->size(), 1u);
    EXPECT_EQ(cues->front().text, QStringLiteral("Good morning"));
    EXPECT_DOUBLE_EQ(cues->front().end, 0.9);
    ASSERT_EQ(recognizer.sampleCounts.size(), 1u);
    // About one second of audio at 16 kHz mono, with 10% slack for decoding.
    EXPECT_NEAR(double(recognizer.sampleCounts.front()), 16000, 1600) << "mono at 16 kHz";
}

TEST_F(CaptionTranscription, NoAudioTrackOrNoModelGivesNoCuesWithoutAsking)
{
    const auto silent = CaptionService::transcribe(silentFile, recognizer);
    ASSERT_TRUE(silent);
    EXPECT_TRUE(silent->empty());
    recognizer.available = false;
    const auto withoutModel = CaptionService::transcribe(withAudio, recognizer);
    ASSERT_TRUE(withoutModel);
    EXPECT_TRUE(withoutModel->empty());
    // No sample counts were recorded, so neither case reached the recogniser.
    EXPECT_TRUE(recognizer.sampleCounts.empty());
}

TEST_F(CaptionTranscription, RecogniserAndFileErrorsAreReported)
{
    recognizer.failure = MediaError(MediaError::Kind::speechFailed, QStringLiteral("decode"));
    const auto failed = CaptionService::transcribe(withAudio, recognizer);
    ASSERT_FALSE(failed);
    // The recogniser's media error is reported as a recording error of kind media.
    EXPECT_EQ(failed.error().kind(), RecordingError::Kind::media);

    const QString garbage = folder.filePath(QStringLiteral("garbage.mp4"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a movie at all");
    file.close();
    // A file that is not a movie fails rather than giving an empty list.
    EXPECT_FALSE(CaptionService::transcribe(garbage, recognizer));
}
