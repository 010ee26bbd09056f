/*
 * Checks the editor view's selection predicates, which report what kind of note is selected or
 * about to be drawn, and its next counter label, against small sets of notes added to the model.
 * The predicates read both the selection and the current tool with its arrow type.
 */
#include "EditorFixture.h"

namespace vintrel::testing {
namespace {

using K = AnnotationKind;

// Predicate fixture: a view over the default capture that is never shown, plus a helper that
// selects a list of ids.
class EditorViewPredicates : public EditorFixture {
protected:
    void SetUp() override
    {
        present();
        makeView();
    }
    void select(const QList<QUuid> &ids)
    {
        model().setSelectedAnnotationIDs(QSet<QUuid>(ids.begin(), ids.end()));
    }
};

// An arrow from (0, 0) to (40, 40) of the given arrow type.
Annotation arrowOf(ArrowType type)
{
    Annotation note = arrow(Point(0, 0), Point(40, 40));
    note.arrowType = type;
    return note;
}

// A small counter note carrying the given step value.
Annotation counter(std::int64_t step)
{
    Annotation note = box(K::counter, Point(10, 10), Point(20, 20));
    note.stepValue = step;
    return note;
}

TEST_F(EditorViewPredicates, TheFirstSelectedArrowDecidesWhetherItIsClassic)
{
    const auto ids = add({arrowOf(ArrowType::classic), arrowOf(ArrowType::shape),
                          box(K::rectangle, Point(0, 0), Point(10, 10))});
    // The tool's arrow type is shape, so a true result can only come from the selection.
    view().setArrowType(ArrowType::shape);
    select({ids[0], ids[1]});
    EXPECT_TRUE(view().selectedArrowIsClassic());
    std::vector<Annotation> swapped = model().annotations();
    // The selection is a set and has no order, so swapping the notes in the model shows that the
    // model's order decides which arrow is first.
    std::swap(swapped[0], swapped[1]);
    model().setAnnotations(swapped);
    EXPECT_FALSE(view().selectedArrowIsClassic()) << "the other one comes first now";

    select({ids[0]});
    EXPECT_FALSE(view().selectedHasDashableNonArrow()) << "a classic arrow alone";
    select({ids[2]});
    // A rectangle counts as a dashable non-arrow.
    EXPECT_TRUE(view().selectedHasDashableNonArrow());

    // With no arrow selected, the arrow tool and its type decide.
    view().setTool(EditorTool::arrow);
    // The rectangle is still selected, and the arrow tool with the classic type makes the arrow
    // predicates true.
    view().setArrowType(ArrowType::classic);
    EXPECT_TRUE(view().selectedArrowIsClassic());
    EXPECT_TRUE(view().selectedIsArrow());
    EXPECT_TRUE(view().selectedIsShape()) << "the tool and the selection both count";
}

TEST_F(EditorViewPredicates, NothingHoldsWithTheSelectToolAndNoSelection)
{
    EXPECT_FALSE(view().selectedIsArrow() || view().selectedIsText() ||
                 view().selectedIsCounter() || view().selectedIsRuler() ||
                 view().selectedIsConceal() || view().selectedIsSpotlight() ||
                 view().selectedIsShape() || view().selectedArrowIsClassic() ||
                 view().selectedHasDashableNonArrow());
    // With no counters the label starts at 1.
    EXPECT_EQ(view().nextCounterLabel(), "1");
}

TEST_F(EditorViewPredicates, TheNextCounterFollowsTheHighestStepSelectedOrNot)
{
    const auto ids = add({counter(1), counter(5), counter(2)});
    // The highest step is 5, so the next label is 6 even though none is selected.
    EXPECT_EQ(view().nextCounterLabel(), "6");
    select({ids[0], ids[1], ids[2]});
    // After all counters are deleted the numbering starts again at 1.
    model().deleteSelected();
    EXPECT_EQ(view().nextCounterLabel(), "1");
}

} // namespace
} // namespace vintrel::testing
