// The placement's decisions, case by case: what a window asks for, and when and where it moves, as
// window managers tell its frame before the map, later, by reparenting or never, and as they place it.
// The launcher's window (635x298) is centred on a 1024x768 screen: its frame's doubled centre is
// (1024, 768).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/backend/x11/X11Placement.h"

namespace win::backend::x11 {
namespace {

constexpr TSize kClient{635, 298};
constexpr Centre2 kScreenCentre{1024, 768};
constexpr Corner kOutOfSight{-835, -498};  // left of and above the screen by more than any frame

constexpr FrameExtents kOpenbox{1, 1, 20, 1};
constexpr FrameExtents kFvwm{7, 7, 30, 7};
constexpr FrameExtents kTwm{2, 2, 29, 2};  // its 2-pixel border on every side, the title above
constexpr FrameExtents kI3{2, 2, 18, 2};
constexpr FrameExtents kAwesome{1, 1, 22, 1};
constexpr FrameExtents kNone{};

enum class Kind { Place, FrameKnown, Shown, Configured };

// One thing that happens to the window, and what the placement must answer: the request (Place) or
// the move (the others; none when it stays).
struct Step {
    Kind kind;
    std::optional<FrameExtents> frame;
    Corner now{};
    std::optional<Corner> move{};
    PlaceRequest request{};
    bool parented = true;
};

Step Place(std::optional<FrameExtents> frame, PlaceRequest request) {
    return {Kind::Place, frame, {}, {}, request};
}
Step Known(FrameExtents frame, Corner now, std::optional<Corner> move = {}) {
    return {Kind::FrameKnown, frame, now, move};
}
Step Shown(Corner now, std::optional<FrameExtents> frame = {}, std::optional<Corner> move = {},
           bool parented = true) {
    return {Kind::Shown, frame, now, move, {}, parented};
}
Step Configured(Corner now, std::optional<FrameExtents> frame, std::optional<Corner> move = {}) {
    return {Kind::Configured, frame, now, move};
}

struct Case {
    std::string name;
    FrameTelling manager;
    std::vector<Step> steps;
};

const PlaceRequest kByCentre{{194, 235}, Gravity::Centre};

const std::vector<Case> kCases = {
    {"NoManagerAlreadyWhereMeant",
     FrameTelling::NoManager,
     {Place({}, {{194, 235}, Gravity::Static}), Shown({194, 235}, {}, {}, false),
      Configured({194, 235}, {})}},
    {"FrameKnownBeforeTheMap",
     FrameTelling::WhenAsked,
     {Place(kOpenbox, {{194, 244}, Gravity::Static}), Shown({194, 244}, kOpenbox),
      Configured({194, 244}, kOpenbox)}},
    {"UnknownThenToldAndTheGravityApplied",
     FrameTelling::WhenManaged,
     {Place({}, kByCentre), Known(kFvwm, {194, 247}), Shown({194, 247}, kFvwm),
      Configured({194, 247}, kFvwm)}},
    {"UnknownThenToldBeforeTheManagerShowsIt",
     FrameTelling::WhenManaged,
     {Place({}, kByCentre), Known(kOpenbox, {194, 235}, Corner{194, 244}),
      Shown({194, 235}, kOpenbox, Corner{194, 244}), Configured({194, 244}, kOpenbox)}},
    {"LearntFromTheReparentingFrameWithItsBorder",
     FrameTelling::ByReparenting,
     {Place({}, {kOutOfSight, Gravity::Centre}), Known(kTwm, kOutOfSight, Corner{194, 248}),
      Shown(kOutOfSight), Configured({194, 248}, kTwm)}},
    {"ReparentingFrameTellingNothingComesIntoSightOnShow",
     FrameTelling::ByReparenting,
     {Place({}, {kOutOfSight, Gravity::Centre}), Shown(kOutOfSight, {}, Corner{194, 235})}},
    {"MappedWithoutAFrameComesIntoSight",
     FrameTelling::ByReparenting,
     {Place({}, {kOutOfSight, Gravity::Centre}), Shown(kOutOfSight, {}, Corner{194, 235}, false)}},
    {"LearntLateAfterShownMovesOnceNeverTwice",
     FrameTelling::WhenAsked,
     {Place({}, kByCentre), Shown({194, 235}), Known(kOpenbox, {194, 235}, Corner{194, 244}),
      Known(kOpenbox, {194, 235}), Configured({194, 235}, kOpenbox)}},
    {"AnswerLaterThanTheFirstConfigureIsWaitedFor",
     FrameTelling::WhenAsked,
     {Place({}, kByCentre), Shown({194, 235}), Configured({194, 235}, {}),
      Known(kOpenbox, {194, 235}, Corner{194, 244}), Configured({194, 244}, kOpenbox)}},
    {"AnswerOfNothingBeforeTheRealFrameIsNoFrame",
     FrameTelling::WhenAsked,
     {Place(kNone, kByCentre), Shown({194, 235}), Configured({194, 235}, {}),
      Known(kOpenbox, {194, 235}, Corner{194, 244}), Configured({194, 244}, kOpenbox)}},
    {"ManagerCentringByItsOwnRuleIsMovedOnce",
     FrameTelling::WhenManaged,
     {Place({}, kByCentre), Known(kI3, {195, 233}, Corner{194, 243}), Shown({195, 233}, {}, Corner{194, 243}),
      Configured({194, 243}, kI3)}},
    {"MoveDroppedWhileTheManagerPlacedItIsAskedAgainOnce",
     FrameTelling::WhenManaged,
     {Place({}, kByCentre), Known(kFvwm, {194, 235}, Corner{194, 246}),
      Shown({194, 235}, kFvwm, Corner{194, 246}), Configured({194, 235}, kFvwm),
      Configured({194, 246}, kFvwm)}},
    {"ManagerCentringExactlyStays",
     FrameTelling::WhenManaged,
     {Place({}, kByCentre), Known(kI3, {194, 243}), Shown({194, 243}), Configured({194, 243}, kI3)}},
    {"ManagerPlacingAfterTheMapIsFollowedOnce",
     FrameTelling::WhenManaged,
     {Place({}, kByCentre), Shown({194, 235}, kNone), Known(kNone, {194, 235}),
      Configured({1, 567}, kAwesome, Corner{194, 245}), Configured({1, 567}, kAwesome)}},
    {"ManagerWithoutFramesSettlesAtTheFirstConfigure",
     FrameTelling::WhenManaged,
     {Place({}, kByCentre), Shown({194, 235}), Configured({194, 235}, {}), Configured({5, 5}, {})}},
    {"MovedByAnotherClientOnceSettledStaysThere",
     FrameTelling::WhenAsked,
     {Place(kOpenbox, {{194, 244}, Gravity::Static}), Shown({194, 244}, kOpenbox),
      Configured({40, 60}, kOpenbox), Known(kOpenbox, {40, 60})}},
    {"PlacedAgainOnceShownGoesStraightThere",
     FrameTelling::WhenAsked,
     {Place(kOpenbox, {{194, 244}, Gravity::Static}), Shown({194, 244}, kOpenbox),
      Place({}, {{94, 144}, Gravity::Static}), Configured({40, 60}, kOpenbox)}},
};

class PlacementCase : public testing::TestWithParam<Case> {};

TEST_P(PlacementCase, AsksAndMovesAsTheManagerTells) {
    Placement placement(GetParam().manager);
    int index = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        switch (step.kind) {
            case Kind::Place: {
                const Centre2 centre = index == 1 ? kScreenCentre : Centre2{824, 568};
                EXPECT_EQ(placement.Place(centre, kClient, step.frame), step.request);
                break;
            }
            case Kind::FrameKnown:
                EXPECT_EQ(placement.FrameKnown(*step.frame, step.now), step.move);
                break;
            case Kind::Shown:
                EXPECT_EQ(placement.Shown(step.now, step.parented, step.frame), step.move);
                break;
            case Kind::Configured:
                EXPECT_EQ(placement.Configured(step.now, step.frame), step.move);
                break;
        }
    }
    EXPECT_FALSE(placement.Pending());
}

INSTANTIATE_TEST_SUITE_P(Managers, PlacementCase, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& row) { return row.param.name; });

// The frame a window around the client shows: its border counts on every side; a container far
// larger than the client, or a window just the client's size, is no frame (yet).
TEST(FrameAround, CountsTheBorderAndRefusesContainers) {
    const auto twm = FrameAround({{0, 27}, 635, 325, 2}, kClient).value();
    EXPECT_EQ((std::vector{twm.left, twm.right, twm.top, twm.bottom}), (std::vector{2, 2, 29, 2}));
    EXPECT_FALSE(FrameAround({{0, 0}, 1024, 768, 0}, kClient));  // a tiling manager's first container
    EXPECT_FALSE(FrameAround({{0, 0}, 635, 298, 0}, kClient));   // decorations not added yet
}

// A caller's outer corner, worked out with the frame it was told, keeps the frame's centre; halves
// are not lost.
TEST(CentreOf, IsWhereTheFrameGoesBack) {
    EXPECT_EQ(CentreOf({193, 224}, kClient, kOpenbox), (Centre2{1023, 767}));
    EXPECT_EQ(ClientCornerFor({1023, 767}, kClient, kOpenbox), (Corner{194, 244}));
    EXPECT_EQ(ClientCornerFor(CentreOf({10, 20}, {5, 5}, kNone), {5, 5}, kNone), (Corner{10, 20}));
}

}  // namespace
}  // namespace win::backend::x11
