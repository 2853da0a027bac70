/*
 * Drives a CWorldView with synthetic SDL events and direct calls, and checks the world, the
 * camera, the command list and the animation manager afterwards. The fixture builds a root widget
 * holding the view before each test; a test attaches a world with setWorld() and takes it off
 * again before that world goes away. Pointer events go in through the root, while the buttons held
 * down come from a shared fake pointer that has to agree with them. Strokes and erasures end up as
 * commands with the newest at index 0, the order in which undo() takes them back. Widget statics,
 * the animation manager, the mouse source and the resource cache are shared by the whole process,
 * so they are reset around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "gui/anim_manager.h"
#include "gui/label.h"
#include "gui/mouse_state.h"
#include "gui/resource_loader.h"
#include "gui/widget_tree.h"
#include "media/screen.h"
#include "play/world_view.h"
#include "tests/support/event_probe.h"
#include "tests/support/solution_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/world_fixture.h"
#include "world/accel_track.h"
#include "world/drawing.h"
#include "world/entity.h"
#include "world/physics_settings.h"
#include "world/track.h"
#include "world/world.h"

using Zarvoline::CWorldView;

namespace
{

// Zeroed in full, for handlers that are called directly and whose event carries nothing the test
// depends on.
SEvent noEvent()
{
    SEvent e = {};
    return e;
}

// A 1024 x 768 view at (100, 50) inside a root, over the fixture's world of
// 1000 x 1000 (not attached unless a test attaches it), in an empty home.
class WorldViewTest : public zvtest::WorldTest
{
protected:
    void SetUp() override
    {
        // Drag state is kept in CWidget statics, so a drag that one test leaves unfinished would
        // carry over into the next.
        zvtest::resetWidgetStatics();
        CAnimManagerNG::getInstance()->deleteAll();
        // The pointer the tests hold stands over the view.
        zvtest::heldPointer = zvtest::SHeldPointer{0, 600, 400};
        // Held buttons are polled through this source and not only taken from events, so a test
        // presses or lets go of a button by changing heldPointer.buttons.
        CMouseState::setSource(&zvtest::heldPointerState);
        root.reset(new CWidget(QVX::CRect(0, 0, 1300, 900), nullptr, 0));
        view = new CWorldView(QVX::CRect(100, 50, 1024, 768), nullptr, 0, nullptr);
        // The root owns the view from here on; deleting the root deletes the view.
        ASSERT_TRUE(root->addWidget(view, "worldView"));
    }
    void TearDown() override
    {
        // Animations go before the widgets they act on, so none is left pointing at a deleted
        // widget.
        CAnimManagerNG::getInstance()->deleteAll();
        root.reset();
        CMouseState::setSource(nullptr);
        CResourceLoader::clearCache();
        zvtest::resetWidgetStatics();
    }

    // Eases the scale all the way to its target.
    void settle() { view->animCamera(10000); }

    void send(SDL_Event e) { root->handleEvent(e, 0, 0); }
    // A left drag from one screen point through moves to the last.
    void drag(int x0, int y0, const std::vector<std::pair<int, int>>& moves, Uint8 button = SDL_BUTTON_LEFT)
    {
        // The mask is set before the press is sent, because the view's handling of a press also
        // depends on which buttons are held at that moment.
        zvtest::heldPointer.buttons = SDL_BUTTON(button);
        send(zvtest::press(x0, y0, button));
        int x = x0;
        int y = y0;
        for (const auto& m : moves) {
            // Each motion carries its distance from the previous point, as SDL reports it: moves
            // to 320 and then 340 from a press at 300 both give 20.
            send(zvtest::motion(m.first, m.second, m.first - x, m.second - y));
            x = m.first;
            y = m.second;
        }
    }
    void release(int x, int y, Uint8 button = SDL_BUTTON_LEFT)
    {
        // Cleared before the event goes out, so that the poll and the release agree that no button
        // is down.
        zvtest::heldPointer.buttons = 0;
        send(zvtest::release(x, y, button));
    }

    // Gives the uid stored in command i, where 0 is the newest. The result stays 0 when the record
    // has no "id".
    unsigned commandId(size_t i) const
    {
        unsigned id = 0;
        view->getCommands().at(i).data.get<unsigned>("id", id);
        return id;
    }

    // A plain track through points 100 apart on y = 500: segment i is
    // centred on x = 150 + 100 i.
    Zarvoline::CTrack* straightTrack(unsigned segments, bool accelerating = false)
    {
        Zarvoline::SAccelTrackParms accel;
        Zarvoline::STrackParms plain;
        // Binding a reference to the chosen record keeps its real type, so add() receives the
        // accelerating parameters whole and not cut down to the plain base.
        Zarvoline::STrackParms& parms = accelerating ? accel : plain;
        parms.bodyDef.position.Set(100.0f, 500.0f);
        // One more point than segments: 4 segments need the points x = 100, 200, 300, 400 and 500.
        // The points are in world coordinates, and the body stands on the first one.
        for (unsigned i = 0; i <= segments; ++i)
            parms.points.push_back(b2Vec2(100.0f + 100.0f * i, 500.0f));
        return dynamic_cast<Zarvoline::CTrack*>(add(parms));
    }

    // The points a run needs, at (100, 100) and (900, 100).
    void addStartAndFinish()
    {
        Zarvoline::SEntityParms start = circle(Zarvoline::ET_START_POINT, b2Vec2(100.0f, 100.0f), 30.0f, 0.0f);
        start.solid = false;
        Zarvoline::SEntityParms finish = circle(Zarvoline::ET_FINISH_POINT, b2Vec2(900.0f, 100.0f), 30.0f, 0.0f);
        finish.solid = false;
        add(start);
        add(finish);
    }

    zvtest::TempHome home;
    WidgetTreePtr root;
    // Not owning, and left dangling once root is reset.
    CWorldView* view = nullptr;
};

TEST_F(WorldViewTest, ZoomLadderIsPresetWithoutAWorldAndFittedToAnAttachedOne)
{
    // Thirty rungs from 0.1 to 3.0.
    for (unsigned i = 0; i < CWorldView::ZOOM_LEVELS; ++i)
        EXPECT_FLOAT_EQ((i + 1) * 0.1f, view->getZoomLevelValue(i)) << i;

    // Without a world zoom still changes the target scale.
    view->zoomIn(noEvent());
    view->zoomIn(noEvent());
    // Zooming starts at rung 0 although the current scale is 1, so two steps lead to rung 2, whose
    // value is (2 + 1) * 0.1 = 0.3.
    EXPECT_EQ(2u, view->getZoomLevel());
    EXPECT_FLOAT_EQ(0.3f, view->getTargetScale().x);

    // 2048 x 768 in 1024 x 768: fit = max(0.5, 1) = 1.
    Zarvoline::SWorldParams wide = params(10.0f, 768.0f);
    wide.worldBox.upperBound.Set(2048.0f, 768.0f);
    Zarvoline::CWorld wideWorld(wide);
    view->setWorld(&wideWorld);
    EXPECT_EQ(0u, view->getZoomLevel());
    for (unsigned i = 0; i < CWorldView::ZOOM_LEVELS; ++i)
        EXPECT_FLOAT_EQ(1.0f + i * (2.0f / 30.0f), view->getZoomLevelValue(i)) << i;
    EXPECT_LT(view->getZoomLevelValue(29), CWorldView::maxZoom);
    // The current scale is not changed at once.
    float sx = 0, sy = 0;
    view->getWorldScale(sx, sy);
    EXPECT_FLOAT_EQ(1.0f, sx);
    // Attaching replaced the old target of 0.3 by the lowest rung of the new ladder.
    EXPECT_FLOAT_EQ(1.0f, view->getTargetScale().x);

    // A world far larger than the view on both axes fits its nearer axis.
    Zarvoline::SWorldParams big = params(10.0f, 4096.0f);
    big.worldBox.upperBound.Set(4096.0f, 1536.0f);
    Zarvoline::CWorld bigWorld(big);
    view->setWorld(&bigWorld);
    // 1024 / 4096 = 0.25 and 768 / 1536 = 0.5. The larger ratio wins, so at the lowest rung the
    // view is filled on both axes and shows nothing outside the world.
    EXPECT_FLOAT_EQ(0.5f, view->getZoomLevelValue(0));
    // Both worlds are locals that end with this function, while the view lives until TearDown.
    view->setWorld(nullptr);
}

// Forty steps on thirty rungs push past each end. The handlers go on returning true there, and
// also with zoom switched off, so the event counts as consumed even though nothing changes.
TEST_F(WorldViewTest, ZoomStopsAtBothEndsAndWhenNotAllowedButStillHandlesTheEvent)
{
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(view->zoomIn(noEvent()));
    EXPECT_EQ(29u, view->getZoomLevel());
    EXPECT_FLOAT_EQ(3.0f, view->getTargetScale().x);
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(view->zoomOut(noEvent()));
    EXPECT_EQ(0u, view->getZoomLevel());

    view->setZoomAllowed(false);
    EXPECT_TRUE(view->zoomIn(noEvent()));
    EXPECT_EQ(0u, view->getZoomLevel());

    // The wheel reaches the same operations.
    view->setZoomAllowed(true);
    // The wheel arrives as button presses, as in SDL 1.2. Two up and one down leave rung 1.
    send(zvtest::press(500, 400, SDL_BUTTON_WHEELUP));
    send(zvtest::press(500, 400, SDL_BUTTON_WHEELUP));
    send(zvtest::press(500, 400, SDL_BUTTON_WHEELDOWN));
    EXPECT_EQ(1u, view->getZoomLevel());
}

TEST_F(WorldViewTest, ScaleEasesAtOnePerSecondWithoutPassingItsTarget)
{
    // Only the target is set here; the current scale stays at 1 on both axes until animCamera() is
    // given some milliseconds.
    view->setWorldScale(2.0f, 0.25f);
    float sx = 0, sy = 0;
    view->getWorldScale(sx, sy);
    EXPECT_FLOAT_EQ(1.0f, sx);

    view->animCamera(500);
    view->getWorldScale(sx, sy);
    EXPECT_FLOAT_EQ(1.5f, sx);
    // Each axis moves by ms / 1000: after 500 ms x has gone from 1 to 1.5 and y from 1 to 0.5.
    EXPECT_FLOAT_EQ(0.5f, sy);
    view->animCamera(400);
    view->getWorldScale(sx, sy);
    EXPECT_FLOAT_EQ(1.9f, sx);
    // Another 400 ms would take y to 0.1, so it stops at its target of 0.25, while x goes on to
    // 1.9.
    EXPECT_FLOAT_EQ(0.25f, sy);
    view->animCamera(500);
    view->getWorldScale(sx, sy);
    // The step would reach 2.4 and is cut to 2.0.
    EXPECT_FLOAT_EQ(2.0f, sx);
    EXPECT_FLOAT_EQ(0.25f, sy);
}

TEST_F(WorldViewTest, CameraStaysInsideTheWorldBoxAndCentresAWorldSmallerThanTheView)
{
    view->setWorld(world.get());
    view->setWorldScale(2.0f, 2.0f);
    // The limits below depend on the scale actually in force, so it has to arrive at its target
    // before the offset is set.
    settle();
    // At scale 2 the view shows 512 x 384 world units.
    view->setWorldOffset(100.0f, 900.0f);
    float x = 0, y = 0;
    view->getWorldOffset(x, y);
    // Half the visible area is 256 x 192, so the offset, which is the point in the middle of the
    // view, may lie within 256..744 on x and 192..808 on y. The request (100, 900) is pulled to
    // (256, 808).
    EXPECT_FLOAT_EQ(256.0f, x);
    EXPECT_FLOAT_EQ(808.0f, y);
    view->setWorldOffset(500.0f, 500.0f);
    view->getWorldOffset(x, y);
    EXPECT_FLOAT_EQ(500.0f, x);
    EXPECT_FLOAT_EQ(500.0f, y);

    // At scale 1 the view is 1024 wide, wider than the world: centred on x,
    // and it stays there call after call.
    view->setWorldScale(1.0f, 1.0f);
    settle();
    view->setWorldOffset(300.0f, 100.0f);
    for (int i = 0; i < 3; ++i) {
        view->adjustCamera();
        view->getWorldOffset(x, y);
        EXPECT_FLOAT_EQ(500.0f, x);
        // The axes are treated separately: y still has room to move, with half a view of 384, so
        // the 100 asked for is raised to 384 while x is centred.
        EXPECT_FLOAT_EQ(384.0f, y);
    }
    const b2AABB shown = view->calcViewAABB();
    // 500 - 512 = -12 and 500 + 512 = 1012: the view shows 12 units beyond the world on either
    // side.
    EXPECT_FLOAT_EQ(-12.0f, shown.lowerBound.x);
    EXPECT_FLOAT_EQ(1012.0f, shown.upperBound.x);
    view->setWorld(nullptr);
}

// Converts world points to the screen and back at three scales. The two calls differ in their
// origin: getScreenCoords() answers relative to the view, getWorldCoords() expects the view's
// position (100, 50) added.
TEST_F(WorldViewTest, ScreenAndWorldCoordinatesRoundTrip)
{
    view->setWorld(world.get());
    struct Case {
        float scale;
        float ox, oy;
    };
    for (const Case& c : {Case{1.0f, 500.0f, 500.0f}, Case{2.5f, 300.0f, 700.0f}, Case{1.4f, 620.0f, 410.0f}}) {
        view->setWorldScale(c.scale, c.scale);
        settle();
        view->setWorldOffset(c.ox, c.oy);
        float ox = 0, oy = 0;
        // Read back because the camera limits may have changed the offset that was asked for.
        view->getWorldOffset(ox, oy);
        for (const b2Vec2& p : {b2Vec2(ox, oy), b2Vec2(ox + 40.0f, oy - 25.0f), b2Vec2(ox - 100.0f, oy + 90.0f)}) {
            float sx = 0, sy = 0;
            view->getScreenCoords(p.x, p.y, sx, sy);
            // getWorldCoords takes whole logical screen units, the view's
            // own position included.
            float wx = 0, wy = 0;
            view->getWorldCoords(static_cast<int>(std::lround(sx + 100.0f)), static_cast<int>(std::lround(sy + 50.0f)),
                                 wx, wy);
            // Rounding to a whole screen unit loses up to half of one, which is 0.5 / scale in the
            // world: 0.5 at scale 1 but 0.2 at scale 2.5. The extra 0.001 covers float error.
            EXPECT_NEAR(p.x, wx, 0.5f / c.scale + 1e-3f) << c.scale;
            EXPECT_NEAR(p.y, wy, 0.5f / c.scale + 1e-3f) << c.scale;
        }
    }
    // The centre of the widget is the offset.
    float ox = 0, oy = 0, wx = 0, wy = 0;
    view->getWorldOffset(ox, oy);
    view->getWorldCoords(100 + 512, 50 + 384, wx, wy);
    EXPECT_FLOAT_EQ(ox, wx);
    EXPECT_FLOAT_EQ(oy, wy);
    float cx = 0, cy = 0;
    view->getCameraCenter(cx, cy);
    // Half the widget's size is added to the offset without dividing by the scale, which is still
    // 1.4 here: an x offset of 620 gives 1132.
    EXPECT_FLOAT_EQ(512.0f + ox, cx);
    EXPECT_FLOAT_EQ(384.0f + oy, cy);
    view->setWorld(nullptr);
}

// Covers an initial zoom above the ladder, one on it and a negative one. 40 is cut to the top rung
// 29, 3 is taken as it is, and -1 leaves the zoom at rung 0 and the camera where it was.
TEST_F(WorldViewTest, AttachingAWorldTakesItsInitialZoomAndLooksAtTheStartPoint)
{
    struct Case {
        int32_t initialZoom;
        unsigned level;
        bool moves;
    };
    for (const Case& c : {Case{40, 29, true}, Case{3, 3, true}, Case{-1, 0, false}}) {
        Zarvoline::SWorldParams p = params(10.0f, 2000.0f);
        p.initialZoom = c.initialZoom;
        Zarvoline::CWorld level(p);
        Zarvoline::SEntityParms start = circle(Zarvoline::ET_START_POINT, b2Vec2(1200.0f, 1000.0f), 30.0f, 0.0f);
        level.createEntity(&start);
        // Set before attaching, so that the -1 case can show the offset untouched and the others
        // show it replaced by the start point.
        view->setWorldOffset(600.0f, 600.0f);
        view->setAttempts(5);
        view->setWorld(&level);
        EXPECT_EQ(c.level, view->getZoomLevel());
        // The 5 set above belongs to the previous world; attaching starts the count again.
        EXPECT_EQ(0u, view->getAttempts());
        float x = 0, y = 0;
        view->getWorldOffset(x, y);
        if (c.moves) {
            EXPECT_FLOAT_EQ(1200.0f, x);
            EXPECT_FLOAT_EQ(1000.0f, y);
            EXPECT_FLOAT_EQ(view->getZoomLevelValue(c.level), view->getTargetScale().x);
        } else {
            EXPECT_FLOAT_EQ(600.0f, x);
            EXPECT_FLOAT_EQ(600.0f, y);
        }
        // The world is local to the loop body, so the view must let go of it on every pass.
        view->setWorld(nullptr);
    }
}

TEST_F(WorldViewTest, PickingTakesTheNearestCentreAndTheFirstOnTies)
{
    // Without a world both forms answer null.
    EXPECT_EQ(nullptr, view->getShapeAt(0.0f, 0.0f));
    EXPECT_EQ(nullptr, view->getEntityAt(0.0f, 0.0f));
    view->setWorld(world.get());
    Zarvoline::CEntity* a = add(circle(Zarvoline::ET_ENTITY, b2Vec2(400.0f, 400.0f), 50.0f, 0.0f));
    Zarvoline::CEntity* b = add(circle(Zarvoline::ET_ENTITY, b2Vec2(460.0f, 400.0f), 50.0f, 0.0f));

    // The circles overlap from x = 410 to 450. The point 440 is 40 from a's centre and 20 from
    // b's, so b is taken; 420 is 20 from a and 40 from b, so a is.
    EXPECT_EQ(b, Zarvoline::CEntity::fromShape(view->getShapeAt(440.0f, 400.0f)));
    EXPECT_EQ(a, Zarvoline::CEntity::fromShape(view->getShapeAt(420.0f, 400.0f)));
    EXPECT_EQ(b, view->getEntityAt(440.0f, 400.0f));
    EXPECT_EQ(a, view->getEntityAt(425.0f, 400.0f));
    EXPECT_EQ(nullptr, view->getShapeAt(800.0f, 800.0f));

    // Equally far: the first the world returns, the smaller uid for entities.
    std::vector<b2Fixture*> both;
    // x = 430 is 30 away from both centres. The order in which the world lists the fixtures
    // decides for shapes, so it is asked for here and not assumed.
    world->getShapesAtPoint(b2Vec2(430.0f, 400.0f), both);
    ASSERT_EQ(2u, both.size());
    EXPECT_EQ(both[0], view->getShapeAt(430.0f, 400.0f));
    EXPECT_EQ(a, view->getEntityAt(430.0f, 400.0f));

    // A box's centre is its centroid: a point inside a long box but nearer
    // the circle's centre picks the circle.
    Zarvoline::CEntity* wall = add(box(Zarvoline::ET_ENTITY, b2Vec2(400.0f, 700.0f), 200.0f, 10.0f, 0.0f));
    Zarvoline::CEntity* ball = add(circle(Zarvoline::ET_ENTITY, b2Vec2(580.0f, 700.0f), 15.0f, 0.0f));
    // 575 lies inside both shapes, 175 from the wall's centre and 5 from the ball's.
    EXPECT_EQ(ball, Zarvoline::CEntity::fromShape(view->getShapeAt(575.0f, 700.0f)));
    EXPECT_EQ(wall, Zarvoline::CEntity::fromShape(view->getShapeAt(420.0f, 700.0f)));

    // The mouse forms convert first: the view shows the world centred at scale 1.
    float sx = 0, sy = 0;
    view->getScreenCoords(440.0f, 400.0f, sx, sy);
    // The view's own position is added, since the mouse forms take coordinates of the whole
    // screen.
    EXPECT_EQ(b, view->getEntityAtMouse(static_cast<int>(sx) + 100, static_cast<int>(sy) + 50));
    view->setWorld(nullptr);
}

// Goes through the overrides of the middle and right buttons first, then each tool in turn, and
// ends with the hand tool dragged by real events.
TEST_F(WorldViewTest, MouseEventsReachTheToolsAsTheRoutingTableSays)
{
    view->setWorld(world.get());
    view->setWorldScale(2.0f, 2.0f);
    settle();
    view->setWorldOffset(500.0f, 500.0f);

    // A middle press with the left button held does not pan; alone it does.
    zvtest::heldPointer.buttons = SDL_BUTTON(SDL_BUTTON_LEFT) | SDL_BUTTON(SDL_BUTTON_MIDDLE);
    send(zvtest::press(600, 400, SDL_BUTTON_MIDDLE));
    EXPECT_FALSE(view->isPanning());
    send(zvtest::release(600, 400, SDL_BUTTON_MIDDLE));
    drag(600, 400, {{640, 420}, {660, 440}}, SDL_BUTTON_MIDDLE);
    EXPECT_TRUE(view->isPanning());
    float x = 0, y = 0;
    view->getWorldOffset(x, y);
    // Moved 60 x 40 screen units at scale 2: the world follows the mouse.
    EXPECT_FLOAT_EQ(470.0f, x);
    EXPECT_FLOAT_EQ(480.0f, y);
    EXPECT_TRUE(view->getPoints().empty());
    // Releasing the middle button ends panning at the next tick, without a drag end.
    zvtest::heldPointer.buttons = 0;
    SDL_Event tick = zvtest::userEvent(EV_TICK);
    send(tick);
    EXPECT_FALSE(view->isPanning());
    // The pan ended without a drag end, so the widgets' own drag state is cleared by hand before
    // the next press.
    zvtest::resetWidgetStatics();

    // The right button erases; not while its override is not allowed.
    view->setRightEraseAllowed(false);
    zvtest::heldPointer.buttons = SDL_BUTTON(SDL_BUTTON_RIGHT);
    send(zvtest::press(600, 400, SDL_BUTTON_RIGHT));
    EXPECT_FALSE(view->isRightErasing());
    view->setRightEraseAllowed(true);
    send(zvtest::press(600, 400, SDL_BUTTON_RIGHT));
    EXPECT_TRUE(view->isRightErasing());
    // A second press while an override holds is not handled.
    EXPECT_FALSE(view->mouseDown(noEvent()));
    // Cancelling the drag is also what lifts the erase override.
    EXPECT_TRUE(view->dragFail(noEvent()));
    EXPECT_FALSE(view->isRightErasing());

    // Drag starts per tool: TOOL_NONE alone refuses.
    struct Case {
        CWorldView::ETool tool;
        bool dragStartHandled;
        bool dragMoveHandled;
    };
    for (const Case& c : {Case{CWorldView::TOOL_PEN, true, true}, Case{CWorldView::TOOL_ACCEL, true, true},
                          Case{CWorldView::TOOL_DECEL, true, true}, Case{CWorldView::TOOL_ERASER, true, true},
                          Case{CWorldView::TOOL_HAND, true, true}, Case{CWorldView::TOOL_NONE, false, false}}) {
        view->setTool(c.tool);
        SEvent e = noEvent();
        e.event = zvtest::motion(600, 400, 5, 5);
        // The handlers are called directly, so the tool alone decides the result. dragFail() is
        // handled even for TOOL_NONE, and it leaves no points or drag origin behind for the next
        // row.
        EXPECT_EQ(c.dragStartHandled, view->dragStart(e)) << c.tool;
        EXPECT_EQ(c.dragMoveHandled, view->dragMove(e)) << c.tool;
        EXPECT_TRUE(view->dragFail(e)) << c.tool;
        EXPECT_TRUE(view->getPoints().empty());
        EXPECT_EQ(nullptr, CWidget::st_dragOrigin);
    }

    // The hand pans with the left button.
    view->setTool(CWorldView::TOOL_HAND);
    // The middle-button pan above left the camera at (470, 480).
    view->setWorldOffset(500.0f, 500.0f);
    drag(600, 400, {{620, 400}, {640, 400}});
    release(640, 400);
    view->getWorldOffset(x, y);
    // 40 screen units at scale 2 are 20 world units, so 500 becomes 480.
    EXPECT_FLOAT_EQ(480.0f, x);
    EXPECT_FLOAT_EQ(500.0f, y);
    view->setWorld(nullptr);
}

// Follows a stroke from its points to the track and the command it leaves, for the pen and for
// both line tools, and then the cases that must leave nothing.
TEST_F(WorldViewTest, StrokesCollectPointsOnlyWhileEditingAndCommitOnlyRealStrokes)
{
    view->setWorld(world.get());
    const size_t before = world->getEntities().size();

    // Pen: the mouse-down point, the drag start and every move (the motion
    // that starts the drag is its first move too).
    std::vector<std::pair<int, int>> moves;
    for (int i = 1; i <= 30; ++i)
        moves.push_back({300 + 10 * i, 300 + (i % 5)});
    drag(300, 300, moves);
    // 1 for the press, 1 for the drag start and 30 moves.
    ASSERT_EQ(32u, view->getPoints().size());
    float wx = 0, wy = 0;
    view->getWorldCoords(300, 300, wx, wy);
    EXPECT_FLOAT_EQ(wx, view->getPoints()[0].x);
    release(600, 300);
    EXPECT_TRUE(view->getPoints().empty());
    // A release makes exactly one entity and one command, and the command's "id" is the uid of the
    // new track.
    ASSERT_EQ(before + 1, world->getEntities().size());
    ASSERT_EQ(1u, view->getCommands().size());
    EXPECT_EQ(CWorldView::CMD_DRAW_TRACK, view->getCommands().front().type);
    auto* pen = dynamic_cast<Zarvoline::CTrack*>(world->getEntity(commandId(0)));
    ASSERT_NE(nullptr, pen);
    EXPECT_EQ(Zarvoline::ET_TRACK, pen->getType());
    EXPECT_EQ(32u, pen->getTrackParms().points.size());
    EXPECT_EQ("imagenes/track.xml", pen->getTrackParms().spriteFile);
    view->getWorldCoords(300, 300, wx, wy);
    // The body is placed on the first point of the stroke.
    EXPECT_FLOAT_EQ(wx, pen->getTrackParms().bodyDef.position.x);
    // This is the largest finite float, so a pen stroke has in effect no limit on the length of
    // its segments. The line tools below use 350.
    EXPECT_FLOAT_EQ(3.4028235e38f, pen->getTrackParms().maxSegmentLength);
    EXPECT_EQ(50u, pen->getTrackParms().breakage);
    EXPECT_TRUE(view->getCountAttempts());

    // Accelerating and decelerating: a straight line of two points.
    for (CWorldView::ETool tool : {CWorldView::TOOL_ACCEL, CWorldView::TOOL_DECEL}) {
        view->setTool(tool);
        drag(300, 500, {{350, 510}, {400, 520}, {450, 530}});
        // Every move replaces the second point and adds none, so three moves still leave the start
        // and the latest position.
        ASSERT_EQ(2u, view->getPoints().size());
        view->getWorldCoords(450, 530, wx, wy);
        EXPECT_FLOAT_EQ(wx, view->getPoints()[1].x);
        EXPECT_FLOAT_EQ(wy, view->getPoints()[1].y);
        release(450, 530);
        auto* accel = dynamic_cast<Zarvoline::CAccelTrack*>(world->getEntity(commandId(0)));
        ASSERT_NE(nullptr, accel);
        const Zarvoline::SAccelTrackParms& record = accel->getAccelParms();
        EXPECT_EQ(2u, record.points.size());
        EXPECT_FLOAT_EQ(wx, record.points[1].x);
        EXPECT_FLOAT_EQ(tool == CWorldView::TOOL_ACCEL ? 1000.0f : 0.999f, record.factor);
        EXPECT_EQ(tool == CWorldView::TOOL_ACCEL ? "imagenes/trackA.xml" : "imagenes/trackD.xml", record.spriteFile);
        EXPECT_FLOAT_EQ(350.0f, record.maxSegmentLength);
        EXPECT_EQ(6u, record.breakage);
    }
    ASSERT_EQ(3u, view->getCommands().size());
    // Newest first: the decelerating line, the accelerating one, then the pen stroke at index 2.
    EXPECT_EQ(CWorldView::CMD_DRAW_DECEL, view->getCommands()[0].type);
    EXPECT_EQ(CWorldView::CMD_DRAW_ACCEL, view->getCommands()[1].type);

    // Escape with no drag, or a drag ended at once: nothing committed.
    view->setTool(CWorldView::TOOL_PEN);
    // Lowered so that a commit by mistake would show, since committing a stroke raises it.
    view->setCountAttempts(false);
    EXPECT_TRUE(view->dragFail(noEvent()));
    SEvent down = noEvent();
    down.event = zvtest::press(300, 300);
    // The press alone records a first point; cancelling straight after it must not turn that point
    // into a track.
    view->mouseDown(down);
    view->dragFail(noEvent());
    EXPECT_EQ(3u, view->getCommands().size());
    EXPECT_FALSE(view->getCountAttempts());

    // A drag started while the world runs collects nothing.
    startRun();
    drag(300, 300, {{320, 300}, {340, 300}});
    EXPECT_TRUE(view->getPoints().empty());
    release(340, 300);
    EXPECT_EQ(3u, view->getCommands().size());
    view->setWorld(nullptr);
}

// play() starts a run only from editing, pause() acts only on a running world and unPause() only
// on a paused one. In other states, or with no world, the calls change nothing.
TEST_F(WorldViewTest, PlayCountsAttemptsAndPauseOnlyTogglesARun)
{
    view->pause();
    view->play();
    view->setWorld(world.get());
    addStartAndFinish();

    view->unPause();
    EXPECT_EQ(Zarvoline::WS_EDITING, world->getState());
    view->play();
    EXPECT_EQ(Zarvoline::WS_RUNNING, world->getState());
    // A run counts as an attempt only while the count flag is up. It is down after attaching, and
    // a second play() during the run adds nothing either.
    EXPECT_EQ(0u, view->getAttempts());
    view->play();
    EXPECT_EQ(0u, view->getAttempts());
    view->pause();
    EXPECT_EQ(Zarvoline::WS_PAUSED, world->getState());
    view->pause();
    EXPECT_EQ(Zarvoline::WS_PAUSED, world->getState());
    view->unPause();
    EXPECT_EQ(Zarvoline::WS_RUNNING, world->getState());

    // Failing and resetting brings the world back to editing, from where it can be played again.
    world->fail();
    world->reset();
    view->setCountAttempts(true);
    view->play();
    EXPECT_EQ(1u, view->getAttempts());
    // Counting does not lower the flag, so starting a run leaves it as it was.
    EXPECT_TRUE(view->getCountAttempts());
    view->setWorld(nullptr);
}

TEST_F(WorldViewTest, PlayWithTheButtonHeldCommitsTheStrokeOnceAndCountsIt)
{
    view->setWorld(world.get());
    addStartAndFinish();
    // The flag starts down so that only the commit inside play() can raise it.
    view->setCountAttempts(false);

    drag(300, 300, {{320, 310}, {340, 320}, {360, 330}});
    ASSERT_EQ(5u, view->getPoints().size());
    view->play();
    EXPECT_EQ(Zarvoline::WS_RUNNING, world->getState());
    ASSERT_EQ(1u, view->getCommands().size());
    auto* track = dynamic_cast<Zarvoline::CTrack*>(world->getEntity(commandId(0)));
    ASSERT_NE(nullptr, track);
    EXPECT_EQ(5u, track->getTrackParms().points.size());
    EXPECT_TRUE(view->getCountAttempts());
    // Depends on the order inside play(): the stroke is committed first, which raises the flag,
    // and only then is the run counted. The other way round this would be 0.
    EXPECT_EQ(1u, view->getAttempts()) << "the run with the stroke counts";

    // The rest of the drag and its end add nothing.
    send(zvtest::motion(380, 340, 20, 10));
    release(380, 340);
    EXPECT_EQ(1u, view->getCommands().size());
    view->setWorld(nullptr);
}

// A stroke that would not get a box for every segment is not made: the
// player is told by the view's notice, which goes away after a while.
TEST_F(WorldViewTest, AStrokeWithoutRoomForItsBoxesIsNotMadeAndTheNoticeSaysSo)
{
    auto* notice = new CWidget(QVX::CRect(0, 0, 300, 40), nullptr, 0);
    notice->setVisible(false);
    // The view finds the notice among its children by this name.
    ASSERT_TRUE(view->addWidget(notice, CWorldView::NO_ROOM_NOTICE));
    view->setWorld(world.get());
    // Room left for three boxes.
    add(track(zvtest::manySegments(2045, 600.0f)));
    const size_t entities = world->getEntities().size();
    view->setCountAttempts(false);

    // Five segments.
    drag(300, 300, {{400, 300}, {500, 300}, {600, 300}, {700, 300}, {800, 300}});
    release(800, 300);
    EXPECT_TRUE(view->getCommands().empty());
    EXPECT_EQ(entities, world->getEntities().size());
    // A refused stroke changes nothing in the drawing, so it must not make the next run count.
    EXPECT_FALSE(view->getCountAttempts());
    EXPECT_TRUE(notice->isVisible());

    // Two segments fit.
    drag(300, 400, {{400, 400}, {500, 400}});
    release(500, 400);
    ASSERT_EQ(1u, view->getCommands().size());
    auto* made = dynamic_cast<Zarvoline::CTrack*>(world->getEntity(commandId(0)));
    ASSERT_NE(nullptr, made);
    // The press and the drag start give two points besides the moves, but a repeated position
    // makes no segment: 300, 400 and 500 leave two.
    EXPECT_EQ(2u, made->getTotalSegments());
    EXPECT_TRUE(made->hasEveryBox());
    EXPECT_TRUE(view->getCountAttempts());

    // The notice is hidden by an animation, so time passes for it only when the manager is run:
    // five seconds here.
    for (int second = 0; second < 5; ++second)
        CAnimManagerNG::getInstance()->run(1000);
    EXPECT_FALSE(notice->isVisible());
    view->setWorld(nullptr);
}

// The editor makes no drawing that its solution file would not load again:
// a stroke that takes the drawing past its limits is refused as one without
// room. The stroke below is three points 100 apart.
TEST_F(WorldViewTest, AStrokePastTheLimitsOfADrawingIsNotMade)
{
    struct Row {
        const char* what;
        unsigned tracks;
        unsigned points;
        bool made;
    };
    // Each limit is tried on both sides. The stroke adds one track and counts as three points, so
    // a drawing 3 points short of the limit is filled exactly and one 2 points short would go over
    // it.
    const Row rows[] = {
        {"the 2048th track", Zarvoline::DRAWING_MAX_TRACKS - 1, 0, true},
        {"the 2049th track", Zarvoline::DRAWING_MAX_TRACKS, 0, false},
        {"the 32768th point", 0, Zarvoline::DRAWING_MAX_POINTS - 3, true},
        {"the 32769th point", 0, Zarvoline::DRAWING_MAX_POINTS - 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Replacing the world destroys the previous one, which is why each row detaches the view
        // at its end.
        world = std::make_unique<Zarvoline::CWorld>(params());
        view->setWorld(world.get());
        // A track of a single point has no segment, so the count of tracks can reach its limit
        // without using up the boxes, which would refuse the stroke for another reason.
        for (unsigned i = 0; i < row.tracks; ++i)
            add(track({b2Vec2(100.0f, 100.0f)}));
        if (row.points > 0) {
            // Points 100 apart, every segment erased: no box taken.
            std::vector<b2Vec2> points;
            for (unsigned i = 0; i < row.points; ++i)
                points.push_back(b2Vec2(i % 2 == 0 ? 100.0f : 200.0f, 900.0f));
            dynamic_cast<Zarvoline::CTrack*>(add(track(points)))->setDeletedAllSegments(true);
        }
        const size_t entities = world->getEntities().size();

        drag(300, 300, {{400, 300}, {500, 300}});
        release(500, 300);
        EXPECT_EQ(row.made, !view->getCommands().empty());
        EXPECT_EQ(entities + (row.made ? 1 : 0), world->getEntities().size());
        // Holds for the refused rows too: what was there before stays within the limits.
        EXPECT_EQ("", Zarvoline::Drawing::overLimit(Zarvoline::Drawing::sizeOf(*world)));
        // The next row judges by whether this list is empty.
        view->clearCommands();
        view->setWorld(nullptr);
    }
}

TEST_F(WorldViewTest, UndoRemovesDrawnTracksNewestFirst)
{
    // With no world, and then with nothing to undo, undo() reports false and leaves the count flag
    // down.
    EXPECT_FALSE(view->undo());
    view->setWorld(world.get());
    EXPECT_FALSE(view->undo());
    EXPECT_FALSE(view->getCountAttempts());

    drag(300, 300, {{320, 300}, {340, 300}});
    release(340, 300);
    drag(300, 400, {{320, 400}, {340, 400}});
    release(340, 400);
    ASSERT_EQ(2u, view->getCommands().size());
    unsigned first = 0, second = 0;
    // Index 1 is the older stroke, because new commands go to the front.
    view->getCommands()[1].data.get<unsigned>("id", first);
    view->getCommands()[0].data.get<unsigned>("id", second);

    view->setCountAttempts(false);
    EXPECT_TRUE(view->undo());
    // Taking back a stroke changes the drawing, so the next run counts as an attempt again.
    EXPECT_TRUE(view->getCountAttempts());
    EXPECT_EQ(nullptr, world->getEntity(second));
    EXPECT_NE(nullptr, world->getEntity(first));
    // A track the world already removed: the record is dropped without error.
    world->destroyEntity(first);
    EXPECT_TRUE(view->undo());
    EXPECT_TRUE(view->getCommands().empty());
    view->setWorld(nullptr);
}

TEST_F(WorldViewTest, ErasedSegmentsComeBackInReverseOrder)
{
    view->setWorld(world.get());
    Zarvoline::CTrack* track = straightTrack(4);
    ASSERT_NE(nullptr, track);
    ASSERT_EQ(4u, track->getSegments().size());

    // Three segments erased one by one with the eraser's clicks.
    view->setTool(CWorldView::TOOL_ERASER);
    // In this order the clicks hit segments 2, 0 and 1: segment i is centred on 150 + 100 * i.
    for (float x : {350.0f, 150.0f, 250.0f}) {
        float sx = 0, sy = 0;
        view->getScreenCoords(x, 500.0f, sx, sy);
        SEvent down = noEvent();
        down.event = zvtest::press(static_cast<int>(sx) + 100, static_cast<int>(sy) + 50);
        EXPECT_TRUE(view->mouseDown(down));
    }
    ASSERT_EQ(3u, view->getCommands().size());
    EXPECT_TRUE(track->getDeletedSegment(2));
    EXPECT_TRUE(track->getDeletedSegment(0));
    EXPECT_TRUE(track->getDeletedSegment(1));
    EXPECT_FALSE(track->getDeletedSegment(3));
    EXPECT_TRUE(track->isAlive());
    // Starts at a number the track has no segment for, so the 1 below can only come from the
    // record.
    unsigned segment = 9;
    view->getCommands()[0].data.get<unsigned>("segment", segment);
    EXPECT_EQ(1u, segment);
    EXPECT_EQ(track->getUid(), commandId(0));
    Zarvoline::STrackParms none;
    // The full parameters are stored only when an erasure takes the last segment. Segment 3 is
    // still there, so the uid and the segment number are enough to undo this one.
    EXPECT_FALSE(view->getCommands()[0].data.get<Zarvoline::STrackParms>("track_parms", none));

    // A point with no segment (erased already, or empty) erases nothing.
    view->eraseAt(250.0f, 500.0f);
    view->eraseAt(800.0f, 800.0f);
    EXPECT_EQ(3u, view->getCommands().size());

    // Undo runs 1, 0, 2, the clicks in reverse, and each step restores its own segment and no
    // other.
    EXPECT_TRUE(view->undo());
    EXPECT_FALSE(track->getDeletedSegment(1));
    EXPECT_TRUE(track->getDeletedSegment(0));
    EXPECT_TRUE(view->undo());
    EXPECT_FALSE(track->getDeletedSegment(0));
    EXPECT_TRUE(track->getDeletedSegment(2));
    EXPECT_TRUE(view->undo());
    EXPECT_FALSE(track->getDeletedSegment(2));
    EXPECT_EQ(4u, track->getTotalSegments());
    EXPECT_FALSE(view->undo());

    // Erasing needs an editing world.
    startRun();
    view->eraseAt(150.0f, 500.0f);
    EXPECT_TRUE(view->getCommands().empty());
    view->setWorld(nullptr);
}

// Runs once with a plain and once with an accelerating track. Erasing the last segment kills the
// track and the world then removes it, so undo() has to build it again under a new uid and point
// the older records at that uid.
TEST_F(WorldViewTest, UndoReCreatesATrackTheWorldRemovedAndRemapsItsOlderRecords)
{
    view->setWorld(world.get());
    for (bool accelerating : {false, true}) {
        view->clearCommands();
        Zarvoline::CTrack* track = straightTrack(2, accelerating);
        const unsigned oldUid = track->getUid();
        // An older drawing record of the same track, as a stroke leaves it.
        drag(300, 100, {{320, 100}, {340, 100}});
        release(340, 100);
        view->eraseAt(150.0f, 500.0f);
        view->eraseAt(250.0f, 500.0f);
        ASSERT_EQ(3u, view->getCommands().size());
        EXPECT_FALSE(track->isAlive());
        Zarvoline::STrackParms plain;
        Zarvoline::SAccelTrackParms accel;
        // The second erasure took the last segment, so its record holds a copy of the parameters,
        // under a key that depends on the kind of track. The first one, at index 1, holds none.
        EXPECT_EQ(!accelerating, view->getCommands()[0].data.get<Zarvoline::STrackParms>("track_parms", plain));
        EXPECT_EQ(accelerating, view->getCommands()[0].data.get<Zarvoline::SAccelTrackParms>("accel_parms", accel));
        EXPECT_FALSE(view->getCommands()[1].data.get<Zarvoline::STrackParms>("track_parms", plain));

        // The world removes the dead track at its first step.
        startRun();
        world->run(10);
        EXPECT_EQ(nullptr, world->getEntity(oldUid));
        // Undo works on the drawing, so the world goes back to editing after the step that removed
        // the track.
        world->reset();

        EXPECT_TRUE(view->undo());
        // The record just undone is gone, so index 0 is now the older erase record, already
        // carrying the new uid.
        const unsigned newUid = commandId(0);
        EXPECT_NE(oldUid, newUid);
        auto* again = dynamic_cast<Zarvoline::CTrack*>(world->getEntity(newUid));
        ASSERT_NE(nullptr, again);
        EXPECT_EQ(accelerating ? Zarvoline::ET_ACCEL_TRACK : Zarvoline::ET_TRACK, again->getType());
        if (accelerating) {
            EXPECT_FLOAT_EQ(accel.factor, dynamic_cast<Zarvoline::CAccelTrack*>(again)->getFactor());
        }
        // Only the segment of that record is back.
        EXPECT_TRUE(again->getDeletedSegment(0));
        EXPECT_FALSE(again->getDeletedSegment(1));
        // The drawing record of another track keeps its id.
        EXPECT_NE(newUid, commandId(1));

        EXPECT_TRUE(view->undo());
        EXPECT_FALSE(again->getDeletedSegment(0));
        EXPECT_EQ(2u, again->getTotalSegments());
        // Undoing the older drawing reaches the other track, not this one.
        EXPECT_TRUE(view->undo());
        EXPECT_NE(nullptr, world->getEntity(newUid));
        // Clears both kinds of leftovers so that the next pass starts without tracks from this
        // one.
        world->destroyEntity(newUid);
        world->clearTracks();
    }
    view->setWorld(nullptr);
}

// The same re-creation when the older record is the drawing of the very track: its "id" must be
// remapped as well, or undoing the drawing would look for a uid that is gone and leave the new
// track standing.
TEST_F(WorldViewTest, UndoOfAReCreatedTrackDrawingDestroysTheNewTrack)
{
    view->setWorld(world.get());
    drag(300, 300, {{400, 300}, {500, 300}});
    release(500, 300);
    const unsigned oldUid = commandId(0);
    auto* track = dynamic_cast<Zarvoline::CTrack*>(world->getEntity(oldUid));
    ASSERT_NE(nullptr, track);
    for (size_t i = 0; i < track->getSegments().size(); ++i) {
        const Zarvoline::CTrack::SSegmentInfo& s = track->getSegments()[i];
        // Segment centres are stored relative to the body, so they are turned into world
        // coordinates before erasing. An erased segment keeps its place in the list, which lets
        // the index walk on.
        const b2Vec2 centre = track->getBody()->GetWorldPoint(b2Vec2(s.x, s.y));
        view->eraseAt(centre.x, centre.y);
    }
    ASSERT_FALSE(track->isAlive());
    startRun();
    world->run(10);
    world->reset();
    // The first of these undos builds the track again and the rest give back its other segments,
    // until only the drawing record is left.
    while (view->getCommands().size() > 1)
        EXPECT_TRUE(view->undo());
    const unsigned newUid = commandId(0);
    EXPECT_NE(oldUid, newUid);
    ASSERT_NE(nullptr, world->getEntity(newUid));
    EXPECT_TRUE(view->undo());
    EXPECT_EQ(nullptr, world->getEntity(newUid));
    view->setWorld(nullptr);
}

// Damages one record step by step and undoes it each time. The exception has to come before the
// record is dropped, so the same record is still at the front for the next step.
TEST_F(WorldViewTest, RecordsWithoutTheirKeysThrowAndStayAtTheFront)
{
    view->setWorld(world.get());
    Zarvoline::CTrack* track = straightTrack(2);
    view->eraseAt(150.0f, 500.0f);
    ASSERT_EQ(1u, view->getCommands().size());
    // Undo of an erase whose track is now a plain entity's uid.
    Zarvoline::CEntity* rock = add(circle(Zarvoline::ET_ENTITY, b2Vec2(700.0f, 700.0f), 10.0f, 0.0f));
    // The list is only handed out as const; the cast lets the test spoil the record in place.
    auto& front = const_cast<CWorldView::Command&>(view->getCommands().front());
    // The uid exists but belongs to a circle, so the lookup succeeds and the check for a track is
    // what fails.
    front.data.set<unsigned>("id", rock->getUid());
    try {
        view->undo();
        FAIL();
    } catch (const CException& e) {
        EXPECT_EQ(-1, e.obtenerCodigo());
        EXPECT_EQ("CTrackEditor::undo DELETE Entity " + std::to_string(rock->getUid()) + " not a track\n",
                  std::string(e.what()));
    }
    front.data.erase("segment");
    try {
        view->undo();
        FAIL();
    } catch (const CException& e) {
        EXPECT_STREQ("CTrackEditor::undo DELETE Command data invalid\n", e.what());
    }
    front.type = CWorldView::CMD_DRAW_ACCEL;
    front.data.erase("id");
    try {
        view->undo();
        FAIL();
    } catch (const CException& e) {
        EXPECT_STREQ("CTrackEditor::undo DRAW Command data invalid \n", e.what());
    }
    EXPECT_EQ(1u, view->getCommands().size());
    // A key of another type is the data store's type error.
    front.data.set<int>("id", 3);
    // The key is there but holds an int, while undo() asks for an unsigned.
    EXPECT_THROW(view->undo(), CException);
    // None of the failed undos touched the track: the segment erased at the start is still erased.
    EXPECT_TRUE(track->getDeletedSegment(0));
    view->setWorld(nullptr);
}

// Floating widgets are deleted at the end of their first animation while
// others still run on them, and all at once when a run starts: the
// remaining animations must never reach them (run under the sanitizers).
TEST_F(WorldViewTest, FloatingLabelsAndFacesOutliveNoneOfTheirAnimations)
{
    home.write("imagenes/pasajeros/pasajeros.xml", R"(<void name="cara" w="48" h="48"/>)");
    SDL_Color white = {255, 255, 255, 255};
    auto* score = new CLabel(QVX::CRect(0, 0, 40, 20), "+1", "missing", white, 0, CLabel::ELA_LEFT, CLabel::ELV_TOP);
    ASSERT_TRUE(root->addWidget(score, "masuno2"));
    auto* face = new CWidget(QVX::CRect(0, 0, 48, 48), nullptr, 0);
    face->setCurrentFrame(5);
    ASSERT_TRUE(root->addWidget(face, "caraanim1"));
    auto* hidden = new CWidget(QVX::CRect(0, 0, 48, 48), nullptr, 0);
    hidden->setVisible(false);
    ASSERT_TRUE(root->addWidget(hidden, "caraanim2"));
    CAnimManagerNG* anims = CAnimManagerNG::getInstance();

    // Copies are launched and the originals hidden. A widget that is hidden beforehand, like the
    // third one, gives no copy, hence two labels.
    view->launchFloatingLabels(b2Vec2(200.0f, 300.0f));
    ASSERT_EQ(2u, view->getLabels().size());
    EXPECT_FALSE(score->isVisible());
    EXPECT_FALSE(face->isVisible());
    // Slot by slot: face slot 0 comes before score slot 2.
    CWidget* copy = view->getLabels()[0];
    CWidget* label = view->getLabels()[1];
    ASSERT_NE(nullptr, dynamic_cast<CLabel*>(label));
    EXPECT_EQ("+1", dynamic_cast<CLabel*>(label)->getText());
    EXPECT_EQ(5u, copy->getCurrentFrame());
    // Slot 2 rises at cabin + 0, face slot 0 at cabin + 30, from 30 above the cabin.
    EXPECT_FLOAT_EQ(200.0f, label->getGeom().x);
    // 300 - 30 = 270, and a smaller y is higher up. The face starts at the same height but 30 to
    // the right, at 230.
    EXPECT_FLOAT_EQ(270.0f, label->getGeom().y);
    EXPECT_FLOAT_EQ(230.0f, copy->getGeom().x);
    anims->run(250);
    // 25 units in 250 ms, a rise of 100 units per second.
    EXPECT_FLOAT_EQ(245.0f, label->getGeom().y);
    // Five animations share two widgets, so at least one widget has several, and the first of them
    // to end must take the others with it.
    EXPECT_EQ(5u, anims->getNumAnimations());

    for (int i = 0; i < 30; ++i)
        anims->run(100);
    EXPECT_TRUE(view->getLabels().empty());
    EXPECT_EQ(0u, anims->getNumAnimations());

    // A run deletes whatever still floats.
    view->setWorld(world.get());
    add(circle(Zarvoline::ET_START_POINT, b2Vec2(100.0f, 100.0f), 30.0f, 0.0f));
    add(circle(Zarvoline::ET_FINISH_POINT, b2Vec2(900.0f, 100.0f), 30.0f, 0.0f));
    // The first launch hid the originals, and hidden widgets are not copied, so they have to be
    // shown again before each launch.
    score->setVisible(true);
    face->setVisible(true);
    view->launchFloatingLabels(b2Vec2(200.0f, 300.0f));
    anims->run(100);
    ASSERT_EQ(2u, view->getLabels().size());
    view->play();
    EXPECT_TRUE(view->getLabels().empty());
    EXPECT_EQ(0u, anims->getNumAnimations());
    // Runs well past the life of a label: an animation left behind by play() would touch a deleted
    // widget here.
    anims->run(3000);

    // And the view's destructor too.
    score->setVisible(true);
    view->launchFloatingLabels(b2Vec2(200.0f, 300.0f));
    view->setWorld(nullptr);
    // Deletes the view while a label is still floating. TearDown resets the root again, which does
    // nothing on an empty pointer.
    root.reset();
    anims->run(100);
    EXPECT_EQ(0u, anims->getNumAnimations());
}

} // namespace

TEST_F(WorldViewTest, TheViewMovesWhileTheWorldRunsOrTheCameraEases)
{
    view->setWorld(world.get());
    // Attaching sets a new target scale, so the view counts as moving until the scale has reached
    // it.
    settle();
    EXPECT_FALSE(view->isMoving());
    // flip() clears the invalid mark, so the check after it sees only what animCamera() does. An
    // idle view must not ask for a redraw.
    CScreen::getInstance()->flip();
    view->animCamera(10);
    EXPECT_FALSE(CScreen::getInstance()->isInvalid());

    view->zoomIn(noEvent());
    // The zoom itself asks for a redraw, before the camera has moved at all.
    EXPECT_TRUE(CScreen::getInstance()->isInvalid());
    EXPECT_TRUE(view->isMoving());
    CScreen::getInstance()->flip();
    view->animCamera(10);
    EXPECT_TRUE(CScreen::getInstance()->isInvalid());
    settle();
    EXPECT_FALSE(view->isMoving());

    addStartAndFinish();
    // The scale has settled, so from here on only the running world can make the view move;
    // pausing is then enough to stop it.
    view->play();
    CScreen::getInstance()->flip();
    view->animCamera(10);
    EXPECT_TRUE(view->isMoving());
    EXPECT_TRUE(CScreen::getInstance()->isInvalid());
    view->pause();
    EXPECT_FALSE(view->isMoving());
    view->setWorld(nullptr);
}
