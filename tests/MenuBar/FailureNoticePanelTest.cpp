#include "MenuBar/FailureNoticePanel.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace vintrel;

namespace {

// A quoted path in a notice breaks at its slashes where a line cannot hold it, but never right
// after its opening quote or before its closing one: the quotes stay with its first and last
// segments, even where a name longer than a line is cut. Each path is tried at every place
// along the line that the words before it give.
TEST(FailureNoticePanelTest, AQuotedPathKeepsItsQuotesWithItsFirstAndLastSegments)
{
    const struct {
        QString path;
        // Whether each of its segments fits on a line, so that it breaks only at slashes.
        bool segmentsFit;
    } paths[] = {
        {QStringLiteral("/proc/vintrel/Screenshots"), true},
        {QStringLiteral("/proc/1/task/1/Screenshots/2024/May"), true},
        {QStringLiteral("~/Pictures/Screenshots"), true},
        {QStringLiteral("/home/someone/Pictures/Screenshots/a-folder-with-a-long-name/Work"), true},
        {QStringLiteral("/proc/Vintrel-capture-of-the-whole-screen-taken-on-a-Monday-morning-"
                        "with-a-name-longer-than-any-line.png"),
         false},
    };
    // An opening quote followed by nothing but signs, or a closing one, at a line's edge.
    const QRegularExpression openAtEnd(QStringLiteral("“[^\\p{L}\\p{N}]*$"));
    const QRegularExpression closeAtStart(QStringLiteral("^”"));
    for (const auto &[path, segmentsFit] : paths) {
        for (int words = 0; words < 24; ++words) {
            const QString text =
                QStringLiteral("Save failed — %1Could not create the folder “%2”: No such file or "
                               "directory")
                    .arg(QStringLiteral("a ").repeated(words), path);
            SCOPED_TRACE(text.toStdString());
            const FailureNoticePanel notice(text);
            const QStringList lines = notice.lines();
            SCOPED_TRACE(lines.join(QStringLiteral(" | ")).toStdString());
            ASSERT_GT(lines.size(), 1);
            QString joined = lines.join(QString());
            EXPECT_EQ(joined.remove(u' '), QString(text).remove(u' ')) << "the text is whole";
            bool inPath = false;
            for (const QString &line : lines) {
                EXPECT_FALSE(openAtEnd.match(line).hasMatch());
                EXPECT_FALSE(closeAtStart.match(line).hasMatch());
                if (line.contains(u'“'))
                    inPath = true;
                if (line.contains(u'”'))
                    inPath = false;
                // Every segment fits a line, so a path breaks only after one of its slashes.
                if (inPath && segmentsFit) {
                    EXPECT_TRUE(line.endsWith(u'/'));
                }
            }
        }
    }
}

// Failures that keep coming while a notice is up are added under it, each once; it keeps the
// newest few, so that it never grows past the screen, and grows with each.
TEST(FailureNoticePanelTest, ANoticeKeepsItsNewestFailuresEachOnce)
{
    FailureNoticePanel notice(QStringLiteral("Save failed — 0"));
    QStringList expected{QStringLiteral("Save failed — 0")};
    int height = notice.height();
    for (int i = 1; i < FailureNoticePanel::maxFailures; ++i) {
        notice.add(QStringLiteral("Save failed — %1").arg(i));
        expected << QStringLiteral("Save failed — %1").arg(i);
        EXPECT_GT(notice.height(), height);
        height = notice.height();
    }
    notice.add(QStringLiteral("Save failed — 3"));
    EXPECT_EQ(notice.failures(), expected) << "a failure shown already";
    notice.add(QStringLiteral("Copy failed — the newest"));
    expected.removeFirst();
    expected << QStringLiteral("Copy failed — the newest");
    EXPECT_EQ(notice.failures(), expected);
    EXPECT_EQ(notice.height(), height);
    EXPECT_EQ(notice.lines(), expected);

    // An outcome that is no failure keeps its quiet look beside failures, and leaves with its
    // text when newer ones take its place.
    using commandFeedback::Tone;
    FailureNoticePanel mixed(QStringLiteral("No text found"), Tone::neutral);
    mixed.add(QStringLiteral("Save failed — 1"));
    EXPECT_EQ(mixed.tones(), (QList<Tone>{Tone::neutral, Tone::failure}));
    for (int i = 2; i <= FailureNoticePanel::maxFailures; ++i)
        mixed.add(QStringLiteral("Save failed — %1").arg(i));
    EXPECT_EQ(mixed.failures().first(), QStringLiteral("Save failed — 1"));
    EXPECT_EQ(mixed.tones(), QList<Tone>(FailureNoticePanel::maxFailures, Tone::failure));
}

} // namespace
