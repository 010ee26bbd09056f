/*
 * Tests for which controls the properties strip shows, by name and in order. They cover a tool
 * alone, a selection under a tool, the state after a crop, the hint text and the context ID. All
 * cases in a test run one after another on the same view, so each case sets every input it depends
 * on before reading the strip: arrow type, conceal type, tool and selection. The expected lists
 * are built from groups: the stroke group, then any selection buttons, then the groups of the tool
 * and of the selected kinds, with the hint last.
 */
#include "EditorFixture.h"

#include "Design/Controls/DesignText.h"
#include "Editor/PropertiesStrip.h"
#include "support/DrainEvents.h"

namespace vintrel::testing {
namespace {

using K = AnnotationKind;
using T = EditorTool;

class PropertiesStripContents : public EditorFixture {
protected:
    void SetUp() override
    {
        present(solidImage(400, 300));
        makeView();
    }
    // The names of the strip's controls, in display order.
    QStringList shown() const { return m_view->propertiesStrip()->controlNames(); }
};

TEST_F(PropertiesStripContents, ToolsAloneShowTheirGroupsInOrder)
{
    // This stroke group leads for every tool in the table; only the counter replaces it, using
    // counterSizeMenu and no handDrawnToggle.
    const QStringList stroke{"inkWell", "strokeSizeMenu", "handDrawnToggle", "divider"};
    struct Case {
        T tool;
        std::optional<ArrowType> arrowType;
        std::optional<ConcealType> conceal;
        QStringList context;
    };
    const Case cases[] = {
        {T::select, {}, {}, {}},
        {T::arrow, ArrowType::shape, {}, {"arrowType", "pathMenu"}},
        {T::arrow, ArrowType::classic, {}, {"arrowType", "startCap", "endCap", "pathMenu", "dash"}},
        {T::rectangle, {}, {}, {"shapeFill", "corners", "shapeCorrection", "dash"}},
        {T::oval, {}, {}, {"shapeFill", "shapeCorrection", "dash"}},
        {T::line, {}, {}, {"dash"}},
        {T::ruler, {}, {}, {"units"}},
        {T::conceal, {}, ConcealType::blur, {"effect", "blurStrength"}},
        {T::conceal, {}, ConcealType::pixelate, {"effect"}},
        {T::conceal, {}, ConcealType::erase, {"effect", "matchBackground"}},
        {T::spotlight, {}, {}, {"spotlightShape"}},
        {T::text, {}, {}, {"bubble", "textFace", "textSize"}},
        {T::crop, {}, {}, {}},
        {T::freehand, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.tool)));
        // Arrow and conceal types are set before the tool so the tool's group matches that type. A
        // classic arrow adds caps and dash, blur adds a strength control, and erase adds
        // matchBackground.
        if (c.arrowType)
            view().setArrowType(*c.arrowType);
        if (c.conceal)
            view().setConcealType(*c.conceal);
        view().setTool(c.tool);
        EXPECT_EQ(shown(), stroke + c.context + QStringList{"hint"});
    }
    // The counter adds reassign after its divider.
    view().setTool(T::counter);
    EXPECT_EQ(shown(), (QStringList{"inkWell", "counterSizeMenu", "divider", "reassign", "hint"}));
}

TEST_F(PropertiesStripContents, SelectionsAddTheirButtonsAndGroupsBesideTheTools)
{
    // Any selection adds these buttons after the stroke group and before the groups of the tool
    // and the selection.
    const QStringList selectionButtons{"duplicate", "delete", "divider"};
    Annotation classic = arrow(Point(0, 0), Point(50, 50));
    classic.arrowType = ArrowType::classic;
    const auto ids = add({box(K::rectangle, Point(10, 10), Point(60, 60)),
                          box(K::text, Point(70, 70), Point(160, 100)), classic,
                          box(K::counter, Point(200, 200), Point(210, 210)),
                          box(K::oval, Point(10, 100), Point(60, 150))});
    struct Case {
        const char *name;
        T tool;
        QList<QUuid> selection;
        QStringList expected;
    };
    // The selected annotation's kind picks its group even when the view's settings differ. A
    // classic arrow shows its caps although the view's arrow type is shape. Text selected under
    // the arrow tool shows the arrow's shape group followed by the text group.
    const Case cases[] = {
        {"rectangle",
         T::select,
         {ids[0]},
         QStringList{"inkWell", "strokeSizeMenu", "handDrawnToggle", "divider"} + selectionButtons +
             QStringList{"shapeFill", "corners", "shapeCorrection", "dash", "hint"}},
        {"oval",
         T::select,
         {ids[4]},
         QStringList{"inkWell", "strokeSizeMenu", "handDrawnToggle", "divider"} + selectionButtons +
             QStringList{"shapeFill", "shapeCorrection", "dash", "hint"}},
        {"text under the arrow tool",
         T::arrow,
         {ids[1]},
         QStringList{"inkWell", "strokeSizeMenu", "handDrawnToggle", "divider"} + selectionButtons +
             QStringList{"arrowType", "pathMenu", "bubble", "textFace", "textSize", "hint"}},
        {"classic arrow",
         T::select,
         {ids[2]},
         QStringList{"inkWell", "strokeSizeMenu", "handDrawnToggle", "divider"} + selectionButtons +
             QStringList{"arrowType", "startCap", "endCap", "pathMenu", "dash", "hint"}},
        {"counter",
         T::select,
         {ids[3]},
         QStringList{"inkWell", "counterSizeMenu", "divider"} + selectionButtons +
             QStringList{"reassign", "hint"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The view's arrow type is reset to shape in each case, so only a selected classic arrow
        // can bring in the classic controls.
        view().setArrowType(ArrowType::shape);
        view().setTool(c.tool);
        model().setSelectedAnnotationIDs(QSet<QUuid>(c.selection.begin(), c.selection.end()));
        EXPECT_EQ(shown(), c.expected);
    }
}

TEST_F(PropertiesStripContents, UncropIsOfferedOnceThereIsACropToUndo)
{
    // Cropping the 400 × 300 image to 200 × 150 leaves a crop for uncrop to undo.
    model().setMarqueeRect(Rect(0, 0, 200, 150));
    model().cropToMarquee();
    view().setTool(T::crop);
    EXPECT_TRUE(shown().contains("uncropChip"));
    const QUuid id = add({box(K::rectangle, Point(10, 10), Point(60, 60))}).front();
    view().setTool(T::select);
    model().setSelectedAnnotationIDs({id});
    // With a selection, uncrop sits right after the four stroke names and ahead of the selection
    // buttons.
    EXPECT_EQ(shown().mid(4, 4), (QStringList{"uncrop", "duplicate", "delete", "divider"}));
}

TEST_F(PropertiesStripContents, TheHintFollowsTheSelection)
{
    const auto ids =
        add({arrow(Point(0, 0), Point(50, 50)), box(K::conceal, Point(100, 100), Point(160, 140)),
             box(K::rectangle, Point(10, 200), Point(60, 250))});
    // The hint for a selection that holds an arrow. Other selections show the hint of their kind's
    // tool, and an empty one shows the current tool's hint.
    const QString selectionHint = QStringLiteral(u"Drag ends · bend · Backspace deletes");
    struct Case {
        const char *name;
        T tool;
        QList<QUuid> selection;
        QString expected;
    };
    // One after another, as a user picks them: each hint replaces the one before.
    const Case cases[] = {
        {"the arrow", T::arrow, {ids[0]}, selectionHint},
        {"then the blur note", T::arrow, {ids[1]}, hint(T::conceal)},
        {"then the rectangle", T::select, {ids[2]}, hint(T::rectangle)},
        {"the arrow and the blur note", T::select, {ids[0], ids[1]}, selectionHint},
        {"nothing", T::oval, {}, hint(T::oval)},
        {"the blur note again", T::oval, {ids[1]}, hint(T::conceal)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view().setTool(c.tool);
        model().setSelectedAnnotationIDs(QSet<QUuid>(c.selection.begin(), c.selection.end()));
        // Events queued by the changes are run before the hint's text is read.
        drainEvents();
        const auto *shownHint =
            qobject_cast<DesignText *>(m_view->propertiesStrip()->control(QStringLiteral("hint")));
        ASSERT_TRUE(shownHint);
        EXPECT_EQ(shownHint->text(), c.expected);
    }
}

TEST_F(PropertiesStripContents, TheContextNamesTheToolAndTheSortedSelection)
{
    const auto ids = add({box(K::rectangle, Point(10, 10), Point(60, 60)),
                          box(K::oval, Point(10, 100), Point(60, 150))});
    // The context ID with no selection, kept for comparison.
    const QString before = view().propertiesContextID();
    model().setSelectedAnnotationIDs({ids[1], ids[0]});
    const QString both = view().propertiesContextID();
    EXPECT_NE(both, before);
    model().setSelectedAnnotationIDs({ids[0], ids[1]});
    EXPECT_EQ(view().propertiesContextID(), both) << "order does not matter";
    view().setTool(T::oval);
    // Changing the tool changes the ID even when the selection stays the same.
    EXPECT_NE(view().propertiesContextID(), both);
    // Counter size labels are checked at four sizes, one of them fractional.
    EXPECT_EQ(EditorView::counterSizeLabel(10), "XS");
    EXPECT_EQ(EditorView::counterSizeLabel(22.9), "2XL");
    EXPECT_EQ(EditorView::counterSizeLabel(28), "3XL");
    EXPECT_EQ(EditorView::counterSizeLabel(13), "3XL");
}

} // namespace
} // namespace vintrel::testing
