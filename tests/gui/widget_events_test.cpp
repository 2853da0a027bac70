/*
 * Checks how a widget tree routes SDL events: hit testing, focus, clicks, enter and leave, drag
 * and drop, keys, and the lifetime of handlers. Events are mostly handed to a root widget, and an
 * EventProbe subscribed to chosen widgets writes "name:number" into a shared log, the number being
 * the event type. The first list given to listen holds the events heard, the second those the
 * handler answers with true. Comparing the whole log therefore checks both who was called and in
 * which order. The focused widget and the drag origin are statics of CWidget, so they are reset
 * around each fixture test.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/event_wrapper.h"
#include "gui/widget.h"
#include "tests/support/event_probe.h"

using zvtest::EventProbe;
using zvtest::key;
using zvtest::motion;
using zvtest::press;
using zvtest::release;
using zvtest::userEvent;

namespace
{

typedef std::vector<std::string> Log;

// A root of 200 x 200 with the toolkit's statics reset around each test.
class WidgetEvents : public ::testing::Test
{
protected:
    void SetUp() override { zvtest::resetWidgetStatics(); }
    void TearDown() override
    {
        // Members are destroyed in reverse order, so probe and log would go before root. Emptying
        // root here removes the subscribed widgets while both still exist, and the reset that
        // follows leaves no static pointing at a deleted widget.
        root.destroyAllWidgets();
        zvtest::resetWidgetStatics();
    }

    // The tree owns the new widget. Coordinates are relative to the parent, which is root when
    // none is given, and a lower z lies further to the front. The counter keeps the names
    // distinct: w0, w1 and so on.
    CWidget* add(float x, float y, float w, float h, int z = 0, CWidget* parent = nullptr)
    {
        CWidget* child = new CWidget(QVX::CRect(x, y, w, h), nullptr, z);
        const std::string name = "w" + std::to_string(counter++);
        EXPECT_TRUE((parent ? parent : &root)->addWidget(child, name));
        return child;
    }

    // Hands an event to the root and returns what it answered.
    bool send(SDL_Event e) { return root.handleEvent(e, 0, 0); }

    CWidget root{QVX::CRect(0, 0, 200, 200), nullptr, 0};
    Log log;
    // Built from log, which must therefore be declared before it.
    EventProbe probe{log};
    int counter = 0;
};

// One release gives two events, the mouse up first and then the click; answering the mouse up with
// true does not suppress the click.
TEST_F(WidgetEvents, PressAndReleaseInPlaceClick)
{
    CWidget* b = add(10, 10, 20, 20);
    probe.listen(b, "b", {EV_MOUSE_DOWN, EV_MOUSE_UP, EV_CLICK}, {EV_MOUSE_DOWN, EV_MOUSE_UP, EV_CLICK});
    EXPECT_TRUE(send(press(15, 15)));
    EXPECT_EQ(CWidget::st_focusedWidget, b);
    EXPECT_TRUE(send(release(15, 15)));
    EXPECT_EQ((Log{"b:0", "b:1", "b:6"}), log);
}

// The press stays pending after the release at (100, 100), which lies outside the widget's 10 to
// 30 range, so a second release over it completes the click.
TEST_F(WidgetEvents, PendingPressClicksOnALaterReleaseOverTheWidget)
{
    CWidget* b = add(10, 10, 20, 20);
    probe.listen(b, "b", {EV_MOUSE_DOWN, EV_CLICK}, {EV_MOUSE_DOWN, EV_CLICK});
    send(press(15, 15));
    send(release(100, 100));
    EXPECT_EQ((Log{"b:0"}), log) << "no click when released elsewhere";
    send(release(15, 15));
    EXPECT_EQ((Log{"b:0", "b:6"}), log);
}

// The widget hears the press but does not answer it with true, so no press becomes pending.
// Neither the drag nor the click starts, although it is draggable and would accept both.
TEST_F(WidgetEvents, UnhandledPressCountsForNothing)
{
    CWidget* w = add(10, 10, 20, 20);
    w->setDraggable(true);
    probe.listen(w, "w", {EV_MOUSE_DOWN, EV_CLICK, EV_DRAG_START}, {EV_CLICK, EV_DRAG_START});
    send(press(15, 15));
    send(motion(16, 15, 1, 0));
    send(release(16, 15));
    EXPECT_EQ((Log{"w:0"}), log);
    EXPECT_EQ(CWidget::st_dragOrigin, nullptr);
}

// With no click handler the release stays unhandled, even though button answers its mouse up with
// true. It goes on to behind, which has the higher z, then to the bubbling parent, and root
// reports false.
TEST_F(WidgetEvents, ReleaseWithoutClickHandlerFallsThroughToWidgetsBehindAndBubblingParent)
{
    CWidget* parent = add(0, 0, 100, 100, 5);
    parent->setEventBubbling(true);
    CWidget* button = add(10, 10, 20, 20, 1, parent);
    CWidget* behind = add(0, 0, 50, 50, 2, parent);
    probe.listen(parent, "parent", {EV_MOUSE_UP});
    probe.listen(button, "button", {EV_MOUSE_DOWN, EV_MOUSE_UP}, {EV_MOUSE_DOWN, EV_MOUSE_UP});
    probe.listen(behind, "behind", {EV_MOUSE_UP});
    send(press(15, 15));
    log.clear();
    EXPECT_FALSE(send(release(15, 15)));
    EXPECT_EQ((Log{"button:1", "behind:1", "parent:1"}), log);
}

// The wheel arrives as mouse buttons. Pressing them gives types 2 and 3 in place of the mouse
// down, type 0, which the right button still gives; their releases are plain mouse ups, type 1.
TEST_F(WidgetEvents, WheelPressGivesWheelEventsAndItsReleaseAMouseUp)
{
    CWidget* w = add(0, 0, 50, 50);
    probe.listen(w, "w", {EV_MOUSE_DOWN, EV_MOUSE_UP, EV_WHEEL_UP, EV_WHEEL_DOWN});
    send(press(5, 5, SDL_BUTTON_WHEELUP));
    send(release(5, 5, SDL_BUTTON_WHEELUP));
    send(press(5, 5, SDL_BUTTON_WHEELDOWN));
    send(release(5, 5, SDL_BUTTON_WHEELDOWN));
    send(press(5, 5, SDL_BUTTON_RIGHT));
    EXPECT_EQ((Log{"w:2", "w:1", "w:3", "w:1", "w:0"}), log);
}

// The widgets are added out of order on purpose: z decides, not insertion. front hears the press
// and leaves it, back takes it, and farBack is not asked.
TEST_F(WidgetEvents, OverlappingSiblingsAreAskedFrontToBackUntilOneHandles)
{
    CWidget* back = add(0, 0, 50, 50, 2);
    CWidget* front = add(0, 0, 50, 50, 1);
    CWidget* farBack = add(0, 0, 50, 50, 3);
    probe.listen(front, "front", {EV_MOUSE_DOWN});
    probe.listen(back, "back", {EV_MOUSE_DOWN}, {EV_MOUSE_DOWN});
    probe.listen(farBack, "farBack", {EV_MOUSE_DOWN}, {EV_MOUSE_DOWN});
    EXPECT_TRUE(send(press(5, 5)));
    EXPECT_EQ((Log{"front:0", "back:0"}), log) << "a handler returning true stops the routing";
    EXPECT_EQ(CWidget::st_focusedWidget, front) << "the front-most widget is under the mouse";
}

// Without bubbling the parent is asked before its children. Since it answers true, the child is
// not visited and cannot become the focused widget either.
TEST_F(WidgetEvents, NonBubblingParentThatHandlesHidesTheEventFromItsChildren)
{
    CWidget* parent = add(0, 0, 100, 100);
    CWidget* child = add(0, 0, 50, 50, 0, parent);
    probe.listen(parent, "parent", {EV_MOUSE_MOVE}, {EV_MOUSE_MOVE});
    probe.listen(child, "child", {EV_MOUSE_MOVE}, {EV_MOUSE_MOVE});
    EXPECT_TRUE(send(motion(6, 6, 1, 1)));
    EXPECT_EQ((Log{"parent:4"}), log);
    EXPECT_EQ(CWidget::st_focusedWidget, parent);
}

// With bubbling the child is asked first. It leaves the press and the key up, so the parent hears
// types 0 and 14, but it takes the key down, type 13.
TEST_F(WidgetEvents, BubblingParentHearsOnlyWhatItsChildLeaves)
{
    CWidget* parent = add(0, 0, 100, 100);
    parent->setEventBubbling(true);
    CWidget* child = add(0, 0, 50, 50, 0, parent);
    probe.listen(parent, "parent", {EV_MOUSE_DOWN, EV_KEY_DOWN, EV_KEY_UP}, {EV_MOUSE_DOWN, EV_KEY_DOWN, EV_KEY_UP});
    probe.listen(child, "child", {EV_MOUSE_DOWN, EV_KEY_DOWN, EV_KEY_UP}, {EV_KEY_DOWN});
    send(press(5, 5));
    send(key(SDL_KEYDOWN, SDLK_a));
    send(key(SDL_KEYUP, SDLK_a));
    EXPECT_EQ((Log{"child:0", "parent:0", "child:13", "child:14", "parent:14"}), log);
    EXPECT_EQ(CWidget::st_focusedWidget, child) << "the deepest visited widget is under the mouse";
}

// The second widget is both invisible and placed outside its parent, which would exclude it from a
// mouse event. Keys have no position, so they pass from the parent, which does not answer, down to
// it.
TEST_F(WidgetEvents, KeysReachTheWholeTreeWhateverItsVisibility)
{
    CWidget* parent = add(0, 0, 10, 10);
    CWidget* hidden = add(500, 500, 10, 10, 0, parent);
    hidden->setVisible(false);
    probe.listen(parent, "parent", {EV_KEY_DOWN});
    probe.listen(hidden, "hidden", {EV_KEY_DOWN}, {EV_KEY_DOWN});
    EXPECT_TRUE(send(key(SDL_KEYDOWN, SDLK_ESCAPE)));
    EXPECT_EQ((Log{"parent:13", "hidden:13"}), log);
    EXPECT_EQ(probe.last().event.key.keysym.sym, SDLK_ESCAPE);
}

// Positions and relative motion are divided by the scale and truncated: x 101 / 2 gives 50, y 25 /
// 0.5 gives 50, and the motion 3, 1 becomes 1, 2. The widget spans 40 to 60, so the raw y of 25
// would miss it.
TEST_F(WidgetEvents, MouseCoordinatesAreRescaledInPlace)
{
    CWidget::st_xScale = 2.0f;
    CWidget::st_yScale = 0.5f;
    CWidget* w = add(40, 40, 20, 20);
    probe.listen(w, "w", {EV_MOUSE_DOWN, EV_MOUSE_MOVE});
    // Calls root directly because send takes the event by value, and the change made in place
    // would be lost with the copy.
    SDL_Event e = press(101, 25);
    root.handleEvent(e, 0, 0);
    EXPECT_EQ(e.button.x, 50);
    EXPECT_EQ(e.button.y, 50);
    EXPECT_EQ(probe.last().event.button.x, 50);
    SDL_Event m = motion(103, 26, 3, 1);
    root.handleEvent(m, 0, 0);
    EXPECT_EQ(probe.last().event.motion.x, 51);
    EXPECT_EQ(probe.last().event.motion.xrel, 1);
    EXPECT_EQ(probe.last().event.motion.y, 52);
    EXPECT_EQ(probe.last().event.motion.yrel, 2);
    EXPECT_EQ((Log{"w:0", "w:4"}), log);
}

// The tested point is the position minus the relative motion. The widget spans x 20 to 70: 30 - 20
// = 10 misses, 40 - 10 = 30 enters, 100 - 60 = 40 is still inside, and 110 - 10 = 100 leaves. The
// move comes before the enter it causes.
TEST_F(WidgetEvents, MotionIsHitTestedWhereItStarted)
{
    CWidget* w = add(20, 0, 50, 50);
    probe.listen(w, "w", {EV_MOUSE_MOVE, EV_MOUSE_ENTER, EV_MOUSE_LEAVE});
    send(motion(30, 10, 20, 0));
    EXPECT_TRUE(log.empty());
    send(motion(40, 10, 10, 0));
    send(motion(100, 10, 60, 0));
    send(motion(110, 10, 10, 0));
    EXPECT_EQ((Log{"w:4", "w:7", "w:4", "w:8"}), log) << "enter and leave follow one motion late";
}

// The relative motion is 0 throughout, so each event is tested at its own position. c spans x 50
// to 90 and y 0 to 40 on the screen, which leaves (95, 45) over b alone.
TEST_F(WidgetEvents, LeaveOfThePreviousWidgetComesBeforeEnterOfTheNext)
{
    CWidget* a = add(0, 0, 50, 50);
    CWidget* b = add(50, 0, 50, 50);
    b->setFocus(false);
    CWidget* c = add(0, 0, 40, 40, 0, b);
    probe.listen(a, "a", {EV_MOUSE_ENTER, EV_MOUSE_LEAVE});
    probe.listen(c, "c", {EV_MOUSE_ENTER, EV_MOUSE_LEAVE});
    probe.listen(&root, "root", {EV_MOUSE_ENTER, EV_MOUSE_LEAVE});
    send(motion(10, 10, 0, 0));
    send(motion(60, 10, 0, 0));
    send(motion(95, 45, 0, 0));
    EXPECT_EQ((Log{"a:7", "a:8", "c:7", "c:8", "root:7"}), log)
        << "b does not take focus, so over b but outside c the root is under the mouse";
    EXPECT_EQ(CWidget::st_focusedWidget, &root);
}

// The first motion after the press gives both the drag start, type 9, and a drag move, type 10.
// Later moves still go to the origin though the pointer is over bin. A drop that is taken ends the
// drag without a drag end.
TEST_F(WidgetEvents, DragStartMoveDropAndDragEnd)
{
    CWidget* item = add(0, 0, 20, 20);
    item->setDraggable(true);
    CWidget* bin = add(100, 100, 50, 50);
    probe.listen(item, "item", {EV_MOUSE_DOWN, EV_DRAG_START, EV_DRAG_MOVE, EV_DRAG_END},
                 {EV_MOUSE_DOWN, EV_DRAG_START, EV_DRAG_END});
    probe.listen(bin, "bin", {EV_DROP}, {EV_DROP});

    send(press(5, 5));
    send(motion(8, 5, 3, 0));
    EXPECT_EQ(CWidget::st_dragOrigin, item);
    send(motion(110, 110, 102, 105));
    EXPECT_TRUE(send(release(110, 110)));
    EXPECT_EQ(CWidget::st_dragOrigin, nullptr);
    EXPECT_EQ((Log{"item:0", "item:9", "item:10", "item:10", "bin:11"}), log);

    // Second round, released over neither widget: with no one to take the drop, the origin gets
    // the drag end, type 12, and its true becomes the answer to the release.
    log.clear();
    send(press(5, 5));
    send(motion(8, 5, 3, 0));
    EXPECT_TRUE(send(release(180, 10))) << "nobody takes the drop: the origin's drag end answers";
    EXPECT_EQ((Log{"item:0", "item:9", "item:10", "item:12"}), log);
    EXPECT_EQ(CWidget::st_dragOrigin, nullptr);
}

// The press was accepted and the release is still over the item, so a click would follow if the
// refused drag start had left the press pending.
TEST_F(WidgetEvents, DragStartRefusedEndsThePendingPress)
{
    CWidget* item = add(0, 0, 20, 20);
    item->setDraggable(true);
    probe.listen(item, "item", {EV_MOUSE_DOWN, EV_DRAG_START, EV_CLICK}, {EV_MOUSE_DOWN});
    send(press(5, 5));
    send(motion(6, 5, 1, 0));
    send(release(6, 5));
    EXPECT_EQ((Log{"item:0", "item:9"}), log) << "no drag and no click";
    EXPECT_EQ(CWidget::st_dragOrigin, nullptr);
}

// Destroys a widget when it takes a drop.
struct Shredder {
    // Not owned until the drop. It must still be in a tree when onDrop runs, because it is reached
    // through its parent, and one drop uses it up.
    CWidget* victim = nullptr;
    bool onDrop(const SEvent&)
    {
        // Detaching comes first, so the parent keeps no pointer to the deleted widget;
        // removeWidget leaves the deletion to the caller.
        victim->getParent()->removeWidget(victim);
        delete victim;
        // Leaves the drop unanswered. That is the case in which the origin would be sent a drag
        // end, so the routing has to notice that the origin is gone.
        return false;
    }
};

TEST_F(WidgetEvents, DropHandlerThatDestroysTheOriginEndsTheDragWithoutTouchingIt)
{
    CWidget* item = add(0, 0, 20, 20);
    item->setDraggable(true);
    CWidget* bin = add(100, 100, 50, 50);
    probe.listen(item, "item", {EV_MOUSE_DOWN, EV_DRAG_START}, {EV_MOUSE_DOWN, EV_DRAG_START});
    Shredder shredder{item};
    bin->subscribeEvent(EV_DROP, MakeEventWrapper(&Shredder::onDrop, &shredder, nullptr));
    send(press(5, 5));
    send(motion(8, 5, 3, 0));
    EXPECT_FALSE(send(release(110, 110)));
    EXPECT_EQ(CWidget::st_dragOrigin, nullptr);
    EXPECT_EQ(root.getNumWidgets(), 1u);
}

TEST_F(WidgetEvents, PeriodicEventReachesWidgetsUnderThePointerOnly)
{
    // Without a window SDL reports the pointer at (0, 0).
    CWidget* under = add(0, 0, 10, 10);
    CWidget* away = add(50, 50, 10, 10);
    probe.listen(under, "under", {EV_TICK, EV_MOUSE_ENTER});
    probe.listen(away, "away", {EV_TICK});
    // Must leave the widget under the mouse unset: if this event updated it, the enter, type 7,
    // would be logged before the tick, type 5.
    EXPECT_FALSE(send(userEvent(3)));
    send(userEvent(EV_TICK));
    EXPECT_EQ((Log{"under:5", "under:7"}), log);
}

// At 90 degrees the widget covers x 100 to 120 and y 50 to 100. The press at (105, 90) is local
// (10, 5) and hits; (105, 110) is local (-10, 5) and misses, though it lies within the rectangle
// before turning.
TEST_F(WidgetEvents, TransformedWidgetsAreHitInTheirOwnCoordinates)
{
    CWidget* turned = add(100, 100, 50, 20);
    turned->setAngle(90);
    probe.listen(turned, "turned", {EV_MOUSE_DOWN});
    send(press(105, 90));
    send(press(105, 110));
    EXPECT_EQ((Log{"turned:0"}), log);
    EXPECT_EQ(CWidget::st_focusedWidget, &root);
}

// Mapping a press to local coordinates has to undo the transform, which a scale of 0 or an angle
// of NAN or INFINITY does not allow. The last case has scales that are not 0, but their product,
// 1e-60, is too small for a float.
TEST_F(WidgetEvents, WidgetsWithTransformsThatAreNotFiniteAreNeverHit)
{
    struct {
        float angle, xscale, yscale;
    } cases[] = {{0, 0, 1}, {0, 1, 0}, {NAN, 1, 1}, {INFINITY, 1, 1}, {0, 1e-30f, 1e-30f}};
    for (const auto& c : cases) {
        CWidget* flat = add(50, 50, 20, 20);
        flat->setAngle(c.angle);
        flat->setScale(c.xscale, c.yscale);
        probe.listen(flat, "flat", {EV_MOUSE_DOWN});
        // One point before the rectangle, one inside its 50 to 70 range and one beyond it, so a
        // broken mapping is caught on either side.
        for (int at : {0, 55, 150})
            send(press(at, at));
        EXPECT_TRUE(log.empty()) << c.angle << " " << c.xscale << " " << c.yscale;
        EXPECT_EQ(CWidget::st_focusedWidget, &root);
        root.destroyAllWidgets();
        log.clear();
    }
}

TEST_F(WidgetEvents, InvisibleWidgetsAndTheirChildrenAreNotHit)
{
    CWidget* parent = add(0, 0, 100, 100);
    CWidget* child = add(0, 0, 50, 50, 0, parent);
    probe.listen(child, "child", {EV_MOUSE_DOWN});
    parent->setVisible(false);
    send(press(5, 5));
    EXPECT_TRUE(log.empty());
}

// A widget holds one handler per event type: the second subscription replaces the first, so only
// the other log gets the first press, and after the unsubscribe nobody hears the next one.
TEST_F(WidgetEvents, HandlersAreReplacedAndUnsubscribed)
{
    CWidget* w = add(0, 0, 50, 50);
    Log other;
    EventProbe second(other);
    probe.listen(w, "first", {EV_MOUSE_DOWN});
    second.listen(w, "second", {EV_MOUSE_DOWN});
    send(press(5, 5));
    w->unsubscribeEvent(EV_MOUSE_DOWN);
    send(press(5, 5));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ((Log{"second:0"}), other);

    // Calls the handler directly, without routing: false when there is none, otherwise the
    // handler's own answer, with the coordinates 7 and 8 passed on to it.
    SDL_Event e = userEvent(EV_LIST_UPDATED);
    EXPECT_FALSE(w->tryCallHandlerEvent(EV_LIST_UPDATED, e, 0, 0));
    probe.listen(w, "w", {EV_LIST_UPDATED}, {EV_LIST_UPDATED});
    EXPECT_TRUE(w->tryCallHandlerEvent(EV_LIST_UPDATED, e, 7, 8));
    EXPECT_EQ(probe.last().x, 7);
    EXPECT_EQ(probe.last().widget, w);
}

// Counts its own deletions, to show that widgets delete wrappers through the interface.
struct CountingWrapper : IEventWrapper {
    // The counter belongs to the test and must outlive the wrappers. A clone shares it, so
    // deleting a copy counts too.
    explicit CountingWrapper(int* deleted) : m_deleted(deleted) {}
    ~CountingWrapper() override { ++*m_deleted; }
    bool handleEvent(const SEvent&) override { return false; }
    IEventWrapper* clone() const override { return new CountingWrapper(m_deleted); }
    int* m_deleted;
};

TEST_F(WidgetEvents, WrappersAreDeletedThroughTheirVirtualDestructor)
{
    int deleted = 0;
    // Stays out of root because the test deletes it itself. The counts follow from that: 1 when
    // the second click wrapper replaces the first, 2 at the unsubscribe, 3 when the widget goes
    // with its remaining wrapper.
    CWidget* w = new CWidget(QVX::CRect(0, 0, 1, 1), nullptr, 0);
    w->subscribeEvent(EV_CLICK, new CountingWrapper(&deleted));
    w->subscribeEvent(EV_CLICK, new CountingWrapper(&deleted));
    EXPECT_EQ(deleted, 1);
    w->subscribeEvent(EV_TICK, new CountingWrapper(&deleted));
    w->unsubscribeEvent(EV_TICK);
    EXPECT_EQ(deleted, 2);
    delete w;
    EXPECT_EQ(deleted, 3);
}

TEST(EventWrapper, CloneKeepsHandlerObjectAndUserData)
{
    Log log;
    EventProbe probe(log);
    int tag = 0;
    CWidget w(QVX::CRect(0, 0, 1, 1), nullptr, 0);
    // Subscribes to no event; it only gives the probe the name that the log entry for this widget
    // needs.
    probe.listen(&w, "w", {});
    // Neither wrapper is given to a widget, so both remain the test's to delete.
    IEventWrapper* wrapper = MakeEventWrapper(&EventProbe::on, &probe, &tag);
    IEventWrapper* copy = wrapper->clone();
    EXPECT_EQ(static_cast<CEventWrapper<EventProbe>*>(copy)->getUserData(), &tag);
    SEvent e = {};
    e.type = EV_CLICK;
    e.widget = &w;
    copy->handleEvent(e);
    EXPECT_EQ((Log{"w:6"}), log);
    delete wrapper;
    delete copy;
}

} // namespace
