#pragma once

#include "Foundation/Image.h"
#include "Markup/Annotation.h"
#include "Selftest/SelftestRecords.h"

#include <QString>

#include <optional>
#include <vector>

namespace vintrel {

class AppModel;

// The self-test's checks of the editing model, the preview, export, pixel readout and image
// geometry, made in a fixed order on the model's current capture, which starts as the fixture.
// Each records one case; they build on each other (13 annotations, deleted and restored, a
// crop undone, a growth undone), so every undo here reverses the step just before it. A
// failed export ends the block early, as later checks need the exported image.
//
// Drives the real model on the GUI thread; the caller sets the scratch canvas up around run()
// and puts the user's state back afterwards. Never throws; every failure is a case.
class SelftestCanvasChecks {
public:
    SelftestCanvasChecks(SelftestRecords &records, AppModel &model, Image fixture);

    void run();

    // The 13 annotations "annotate-all-tools" adds, one of every kind, with line width 4 and
    // `displayName` as the text of the text annotation. Image points of the 400 by 300 fixture.
    static std::vector<Annotation> markupSet(const QString &displayName);
    // "400x300": each side truncated toward zero.
    static QString sizeText(Size size);
    // The HSB brightness: the largest of red, green and blue, 0 to 1.
    static double brightness(const QColor &color);
    // Where the fixture's PNG is written and read back: the private temporary folder.
    static QString pngPath();

private:
    void checkFixtureLoaded();
    void checkPngRoundTrip();
    void checkAverageColor();
    void checkGeometryRoundTrip();
    void annotateAllTools();
    void checkCounterSteps();
    // False when the export gave no image or no PNG: the block ends there.
    bool checkExport();
    void checkDeleteUndoRedo();
    void checkCrop();
    void checkCanvasGrowth();
    void checkCropFunction();

    // The model's image size, none without an image.
    std::optional<Size> modelImageSize() const;
    bool modelImageIs(Size size) const;

    SelftestRecords &m_records;
    AppModel &m_model;
    const Image m_fixture;
    // From "annotate-all-tools" to "rebuild-budget".
    double m_annotationMilliseconds = 0;
};

} // namespace vintrel
