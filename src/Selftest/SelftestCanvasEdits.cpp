// The checks that change the model's capture and take the changes back: deleting, undo and
// redo, cropping and canvas growth, and the crop function on its own.

#include "App/AppModel.h"
#include "Markup/ImageCrop.h"
#include "Rendering/PixelTools.h"
#include "Selftest/SelftestCanvasChecks.h"

namespace vintrel {

void SelftestCanvasChecks::checkDeleteUndoRedo()
{
    QSet<QUuid> firstTwo;
    for (const Annotation &note : m_model.annotations()) {
        if (firstTwo.size() == 2)
            break;
        firstTwo.insert(note.id);
    }
    m_model.setSelectedAnnotationIDs(firstTwo);
    const std::size_t before = m_model.annotations().size();
    m_model.deleteSelected();
    m_records.check(QStringLiteral("delete-selected"), m_model.annotations().size() + 2 == before);
    m_model.undo();
    m_records.check(QStringLiteral("undo-delete"), m_model.annotations().size() == before);
    m_model.redo();
    m_records.check(QStringLiteral("redo-delete"), m_model.annotations().size() + 2 == before);
    // The two deleted annotations come back for the checks that follow.
    m_model.undo();
}

void SelftestCanvasChecks::checkCrop()
{
    m_model.setMarqueeRect(Rect{100, 50, 160, 120});
    m_model.cropToMarquee();
    const std::optional<Size> cropped = modelImageSize();
    m_records.check(QStringLiteral("crop-size"), modelImageIs({160, 120}),
                    cropped ? sizeText(*cropped) : QStringLiteral("nil"));
    m_records.check(QStringLiteral("crop-keeps-preview"), m_model.previewImage().has_value());
    m_records.check(QStringLiteral("crop-rejects-empty"),
                    !ImageCrop::crop(m_fixture, Rect{0, 0, 1, 1}).has_value());
    m_model.undo();
    m_records.check(QStringLiteral("undo-crop"), modelImageIs({400, 300}));
}

void SelftestCanvasChecks::checkCanvasGrowth()
{
    // Its end lies 40 points above the 300-point top edge.
    Annotation arrow{.kind = AnnotationKind::arrow, .start = {200, 260}, .end = {200, 340}};
    arrow.lineWidth = 4;
    m_model.addAnnotation(arrow);

    const Size grown = modelImageSize().value_or(Size{0, 0});
    const bool grew = grown.height > 300;
    m_records.check(QStringLiteral("canvas-grows-past-top"), grew, sizeText(grown));

    // A band 2 to 8 points below the new top edge, inside the added strip.
    std::optional<QColor> band;
    if (grew && m_model.capturedImage())
        band =
            PixelTools::averageColor(*m_model.capturedImage(), Rect{10, grown.height - 8, 80, 6});
    if (band)
        m_records.check(QStringLiteral("canvas-fill-matches-edge"), brightness(*band) < 0.3,
                        PixelTools::hex(*band));
    else
        m_records.check(QStringLiteral("canvas-fill-matches-edge"), grew);

    // Takes the arrow and the growth back in one step.
    m_model.undo();
    m_records.check(QStringLiteral("undo-canvas-grow"), modelImageIs({400, 300}));
}

void SelftestCanvasChecks::checkCropFunction()
{
    // Half outside the image: clipped to it, or refused; both are sound.
    const std::optional<Image> clipped = ImageCrop::crop(m_fixture, Rect{-20, -20, 40, 40});
    m_records.check(QStringLiteral("crop-clamp-or-nil"),
                    !clipped || (clipped->size().width > 1 && clipped->size().height > 1));
}

} // namespace vintrel
