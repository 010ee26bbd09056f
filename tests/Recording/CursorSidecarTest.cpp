/*
 * Tests the cursor sidecar, a JSON file beside a recording at the same path with a .json extension
 * that holds the recorded cursor samples. It checks the path mapping and that write replaces a
 * stale file with pretty-printed JSON whose only key is samples. Each sample is a t, x and y
 * object of floats, kept in the order given, and encoding no samples gives an empty array.
 */
#include "Recording/CursorSidecar.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace vintrel;

TEST(CursorSidecar, LiesBesideTheRecordingWithTheJsonExtension)
{
    EXPECT_EQ(cursorSidecar::pathFor(QStringLiteral("/run/v/pelto-AB-CD.mp4")),
              QStringLiteral("/run/v/pelto-AB-CD.json"));
}

TEST(CursorSidecar, HoldsTheSamplesInOrderAsNumbers)
{
    QTemporaryDir folder;
    const QString movie = folder.filePath(QStringLiteral("pelto-1.mp4"));
    // An older file of the same name is replaced.
    QFile old(cursorSidecar::pathFor(movie));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("stale");
    old.close();

    // The samples are given out of time order, 0.5 then 0.25, to show that write keeps their order
    // instead of sorting them.
    ASSERT_TRUE(cursorSidecar::write(movie, {{0.5, {10, 20.25}}, {0.25, {-3, 4}}}));
    QFile file(cursorSidecar::pathFor(movie));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("\n")) << "pretty-printed";
    const auto json = nlohmann::json::parse(bytes.toStdString());
    // Exactly one top-level key: the stale bytes are gone and nothing else is added.
    ASSERT_EQ(json.size(), 1u);
    const auto &samples = json.at("samples");
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0], nlohmann::json({{"t", 0.5}, {"x", 10.0}, {"y", 20.25}}));
    EXPECT_EQ(samples[1], nlohmann::json({{"t", 0.25}, {"x", -3.0}, {"y", 4.0}}));
    // The integer coordinate -3 is still stored as a float, so readers can take every coordinate
    // as a double.
    EXPECT_TRUE(samples[1].at("x").is_number_float());
}

TEST(CursorSidecar, NoSamplesGiveAnEmptyList)
{
    const auto json = nlohmann::json::parse(cursorSidecar::encode({}).toStdString());
    EXPECT_EQ(json, nlohmann::json({{"samples", nlohmann::json::array()}}));
}
