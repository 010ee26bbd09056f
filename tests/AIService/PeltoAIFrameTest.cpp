/*
 * Checks the length-prefixed framing, where peltoai::frame puts a four-byte big-endian length
 * before each message and FrameReader buffers appended bytes and gives back whole messages through
 * next(). One stream is fed in many chunk sizes, and a length over the limit leaves the reader
 * failed, so it yields nothing more.
 */
#include "AIContract/PeltoAIFrame.h"

#include <gtest/gtest.h>

using namespace vintrel;

TEST(PeltoAIFrame, MessagesComeOutWholeHoweverTheBytesArrive)
{
    const QByteArray stream =
        peltoai::frame("first") + peltoai::frame("") + peltoai::frame(QByteArray(70000, 'x'));
    // The prefix of "first" is its length, 5, big-endian.
    EXPECT_EQ(stream.left(4), QByteArray("\x00\x00\x00\x05", 4));
    // Chunks of 1 and 3 split even the four-byte header, 4096 splits only the 70000-byte body, and
    // the last size delivers the whole stream at once.
    for (const int chunk : {1, 3, 4096, int(stream.size())}) {
        SCOPED_TRACE(chunk);
        peltoai::FrameReader reader;
        std::vector<QByteArray> messages;
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            reader.append(stream.mid(at, chunk));
            while (auto message = reader.next())
                messages.push_back(*message);
        }
        ASSERT_EQ(messages.size(), 3u);
        EXPECT_EQ(messages[0], "first");
        EXPECT_EQ(messages[1], "");
        EXPECT_EQ(messages[2], QByteArray(70000, 'x'));
        EXPECT_FALSE(reader.failed());
    }
}

TEST(PeltoAIFrame, ALengthOverSixteenMebibytesFailsTheStreamForGood)
{
    peltoai::FrameReader reader;
    // 0x01000000 is 16 MiB, so one byte more is over the limit.
    reader.append(QByteArray("\x01\x00\x00\x00", 4)); // exactly the limit: waits for its body
    EXPECT_FALSE(reader.next());
    EXPECT_FALSE(reader.failed());

    peltoai::FrameReader over;
    over.append(QByteArray("\x01\x00\x00\x01", 4) + peltoai::frame("later"));
    EXPECT_FALSE(over.next());
    EXPECT_TRUE(over.failed());
    over.append(peltoai::frame("more"));
    EXPECT_FALSE(over.next());
}
