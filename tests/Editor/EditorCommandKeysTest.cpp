/*
 * Checks the editor's command-key handling, and a few plain-key actions, on a view over a 400 x
 * 300 capture. SetUp points the screenshots folder into the fixture's directory, presents the
 * capture and builds the view. ctrl sends a key with the command flag set, with optional shift and
 * typed characters. A fake save dialog answers with whatever path a test sets and records each
 * request. Tests cover zoom steps and clamps, undo and redo, nudging, copying the colour under the
 * pointer, and the feedback from Save As.
 */
#include "EditorFixture.h"

#include "Editor/EditorCanvasArea.h"
#include "Markup/ImageGeometry.h"

#include <QDir>
#include <QFile>
#include <QPainter>

namespace vintrel::testing {
namespace {

using K = AnnotationKind;

class EditorCommandKeys : public EditorFixture {
protected:
    void SetUp() override
    {
        CapturePreferences::setScreenshotsFolder(m_dir.filePath("Shots"));
        present(solidImage(400, 300));
        makeView();
    }
    // The characters argument lets a test set the typed case of a key apart from the shift flag.
    KeyResult ctrl(int key, const QString &characters = {}, bool shift = false)
    {
        return view().handleCommandKey(press(key, characters, true, shift));
    }

    ScopedShared<SaveDialog, FakeSaveDialog> m_saveDialog;
};

TEST_F(EditorCommandKeys, ZoomStepsMultiplyTheStoredZoomWithinTheirClamps)
{
    // Fit stores 1, so the first step in is 1.25 whatever the fitted scale was.
    EXPECT_EQ(ctrl(Qt::Key_0), KeyResult::handled);
    EXPECT_TRUE(view().fitZoom());
    // Plus and Equal alternate, each stepping in by 1.25. Eight steps give 1.25^8 ≈ 5.9605, and
    // the ninth gives 7.4506.
    for (int press = 1; press <= 8; ++press)
        ctrl(press % 2 ? Qt::Key_Plus : Qt::Key_Equal);
    EXPECT_NEAR(view().zoom(), 5.9605, 1e-4);
    ctrl(Qt::Key_Plus);
    EXPECT_NEAR(view().zoom(), 7.4506, 1e-4) << "the ninth press";
    ctrl(Qt::Key_Plus);
    // A tenth step would reach about 9.31, so it is clamped to 8.
    EXPECT_DOUBLE_EQ(view().zoom(), 8) << "the tenth press is clamped";
    ctrl(Qt::Key_Minus);
    // Stepping out divides the clamped value: 8 / 1.25 = 6.4.
    EXPECT_DOUBLE_EQ(view().zoom(), 6.4) << "down from the clamp, not back to 7.45";
    EXPECT_FALSE(view().fitZoom());

    ctrl(Qt::Key_1);
    // From zoom 1, ten steps out give 0.8^10 ≈ 0.10737. The eleventh, about 0.0859, is clamped to
    // 0.1.
    for (int press = 1; press <= 10; ++press)
        ctrl(Qt::Key_Minus);
    EXPECT_NEAR(view().zoom(), 0.10737, 1e-5);
    ctrl(Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(view().zoom(), 0.1);
}

TEST_F(EditorCommandKeys, UndoRedoTakeEitherCaseAndUnlistedKeysGoOn)
{
    add({box(K::rectangle, Point(10, 10), Point(60, 60))});
    ctrl(Qt::Key_Z, "z");
    EXPECT_TRUE(model().annotations().empty());
    for (const char *text : {"Z", "z"}) {
        SCOPED_TRACE(text);
        // With shift, Z redoes whether the typed character is upper or lower case. Without shift,
        // either case undoes.
        ctrl(Qt::Key_Z, text, true);
        EXPECT_EQ(model().annotations().size(), 1u) << "redone";
        ctrl(Qt::Key_Z, text);
        EXPECT_TRUE(model().annotations().empty());
    }
    EXPECT_EQ(ctrl(Qt::Key_Z), KeyResult::handled) << "handled with nothing to undo";

    const QUuid id = add({box(K::rectangle, Point(10, 10), Point(60, 60))}).front();
    model().setSelectedAnnotationIDs({id});
    // These keys with the command flag are not handled, so they are left for other handlers.
    for (int key : {Qt::Key_Q, Qt::Key_W, Qt::Key_E, Qt::Key_Left, Qt::Key_Up}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ctrl(key), KeyResult::ignored);
    }
    EXPECT_EQ(note(id).start, Point(10, 10)) << "Ctrl+arrow does not nudge";
}

TEST_F(EditorCommandKeys, EachNudgeIsItsOwnUndoStep)
{
    const QUuid id = add({box(K::rectangle, Point(100, 100), Point(150, 150))}).front();
    EXPECT_EQ(view().nudge(press(Qt::Key_Up)), KeyResult::ignored) << "nothing selected";
    EXPECT_EQ(note(id).start, Point(100, 100));

    model().setSelectedAnnotationIDs({id});
    // At zoom 2 a step is still one image point.
    view().setFitZoom(false);
    view().setZoom(2);
    for (int press = 0; press < 5; ++press)
        EXPECT_EQ(view().nudge(EditorFixture::press(Qt::Key_Up)), KeyResult::handled);
    // Up adds to y because image y points up: five presses take 100 to 105.
    EXPECT_EQ(note(id).start, Point(100, 105));
    ctrl(Qt::Key_Z);
    EXPECT_EQ(note(id).start, Point(100, 104)) << "one undo takes back only the fifth press";
    // The selection is set again before the next nudge.
    model().setSelectedAnnotationIDs({id});
    // Shift with an arrow moves 10 points, taking x from 100 to 110.
    EXPECT_EQ(view().nudge(press(Qt::Key_Right, {}, false, true)), KeyResult::handled);
    EXPECT_EQ(note(id).start, Point(110, 104));
}

TEST_F(EditorCommandKeys, ShiftTabCopiesTheDarkestColourNearThePointerAtAnyZoom)
{
    // A white capture with a dark-blue dot at image point (40, 30), y up.
    QImage bitmap(400, 300, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::white);
    // Bitmap rows 269 to 271 and columns 39 to 41 put the dot's centre at image (40, 30), y up.
    QPainter(&bitmap).fillRect(QRect(39, 300 - 31, 3, 3), QColor(0x10, 0x20, 0x60));
    present(Image::fromQImage(bitmap));
    makeView();

    EXPECT_EQ(view().handleKey(press(Qt::Key_Tab, {}, false, true)), KeyResult::handled);
    EXPECT_EQ(m_clipboard->writes, 0) << "no pointer, no copy";

    view().show();
    view().setFitZoom(false);
    view().setZoom(2);
    QCoreApplication::processEvents();
    const ImageGeometry::Layout layout = view().canvasArea()->layout();
    ASSERT_DOUBLE_EQ(layout.scale, 2);
    struct Case {
        Point near;
        QString copied;
    };
    // (46, 34) is 6 and 4 image points from the dot, which is 12 and 8 view pixels at zoom 2, and
    // it still finds the dot's colour. (120, 120) sees only white.
    for (const Case &c : {Case{Point(46, 34), "#102060"}, Case{Point(120, 120), "#FFFFFF"}}) {
        const Point at = ImageGeometry::imageToView(c.near, layout);
        view().setHover(QPointF(at.x, at.y), QColor(Qt::white));
        EXPECT_EQ(view().handleKey(press(Qt::Key_Tab, {}, false, true)), KeyResult::handled);
        EXPECT_EQ(m_clipboard->text.toUpper(), c.copied);
    }
}

TEST_F(EditorCommandKeys, SaveAsConfirmsOnlyASaveItMade)
{
    QDir().mkpath(m_dir.filePath("Elsewhere"));
    m_saveDialog->answer = m_dir.filePath("Elsewhere/chosen.png");
    EXPECT_EQ(ctrl(Qt::Key_S, {}, true), KeyResult::handled);
    ASSERT_EQ(m_saveDialog->requests.size(), 1u);
    EXPECT_TRUE(QFile::exists(m_dir.filePath("Elsewhere/chosen.png")));
    EXPECT_EQ(view().toast(), "Saved chosen.png");
    EXPECT_TRUE(view().saveConfirmed());
    // After 1.5 seconds both the toast and the check have cleared.
    advance(1.5);
    ASSERT_FALSE(view().toast());
    ASSERT_FALSE(view().saveConfirmed());

    // Dismissed: the earlier "Saved …" still stands in the status, and is not shown again.
    m_saveDialog->answer.reset();
    view().saveImageAs();
    EXPECT_EQ(model().status(), "Saved chosen.png");
    EXPECT_FALSE(view().toast());
    EXPECT_FALSE(view().saveConfirmed());

    // A place that cannot be written, under a file: the failure is shown, without the check.
    QFile blocker(m_dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_saveDialog->answer = m_dir.filePath("blocked/chosen.png");
    view().saveImageAs();
    ASSERT_TRUE(view().toast());
    EXPECT_TRUE(view().toast()->startsWith(QString::fromUtf8("Save failed — ")))
        << view().toast()->toStdString();
    EXPECT_FALSE(view().saveConfirmed());

    // Without a capture nothing is asked.
    model().setCapturedImage(std::nullopt);
    view().saveImageAs();
    // The three requests came from the three earlier saves. With no captured image, no fourth is
    // made.
    EXPECT_EQ(m_saveDialog->requests.size(), 3u);
}

} // namespace
} // namespace vintrel::testing
