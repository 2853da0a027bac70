/*
 * Exercises widgets as a tree of children sorted by z, as boxes with a position, angle and scale,
 * and as targets of animations. Attached children are left to the tree's deleter, while a widget
 * that a test detaches or never attaches is deleted by that test. The animation manager, the
 * screen and the focus and drag pointers are shared by the whole process, so tests take a count
 * first, or empty the manager and flip the screen, before they measure a change.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/anim_manager.h"
#include "gui/animation.h"
#include "gui/button.h"
#include "gui/pos_anim.h"
#include "gui/widget.h"
#include "gui/widget_tree.h"
#include "media/screen.h"

namespace
{

// A widget that logs its name when drawn instead of drawing.
class LoggingWidget : public CWidget
{
public:
    // The log is kept by reference and must outlive the widget. The widget has no sprite, and its
    // name is set here because draw() logs whatever getName() returns.
    LoggingWidget(std::vector<std::string>& log, const std::string& name, int z)
        : CWidget(QVX::CRect(0, 0, 10, 10), nullptr, z), m_log(log)
    {
        setName(name);
    }
    void draw() override
    {
        // Logged before descending, so a parent would stand ahead of its children in the log.
        // Since this override replaces the base draw(), children are reached through the explicit
        // call that follows.
        m_log.push_back(getName());
        CWidget::drawSubWidgets();
    }

private:
    std::vector<std::string>& m_log;
};

CWidget* makeWidget(float x, float y, float w, float h, int z = 0)
{
    return new CWidget(QVX::CRect(x, y, w, h), nullptr, z);
}

// A root with named children.
struct Tree {
    // Declared before root, whose initialiser reads it: members are initialised in order of
    // declaration.
    WidgetTreePtr owner{makeWidget(0, 0, 800, 600)};
    CWidget* root = owner.get();
    // Adds to the root when no parent is given. A name has to be unique among the children of one
    // parent, but the same name may be used under different parents.
    CWidget* add(const std::string& name, int z, CWidget* parent = nullptr)
    {
        CWidget* w = makeWidget(0, 0, 10, 10, z);
        w->setName(name);
        EXPECT_TRUE((parent ? parent : root)->addWidget(w, name));
        return w;
    }
};

// Index 0 is the front, so z values 5, 1, 3 are read back as 1, 3, 5, and an index past the last
// child gives null.
TEST(WidgetTree, ChildrenAreSortedByZSmallestInFront)
{
    Tree t;
    CWidget* back = t.add("back", 5);
    CWidget* front = t.add("front", 1);
    CWidget* middle = t.add("middle", 3);
    EXPECT_EQ(t.root->getWidget(0u), front);
    EXPECT_EQ(t.root->getWidget(1u), middle);
    EXPECT_EQ(t.root->getWidget(2u), back);
    EXPECT_EQ(t.root->getWidget(3u), nullptr);

    // Changing z moves the child within its parent at once, with no need to remove it and add it
    // again: z is now 0, 1, 3 for back, front, middle.
    back->setZ(0);
    EXPECT_EQ(t.root->getWidget(0u), back);
    EXPECT_EQ(back->getParent(), t.root);
    EXPECT_EQ((std::vector<std::string>{"back", "front", "middle"}), t.root->getNames());
}

TEST(WidgetTree, ChildrenEndSortedByZWhateverTheOrderTheyCameIn)
{
    // Values are distinct within each order because the names are made from them and a taken name
    // would be refused. In the fourth order 15 arrives after 30 and has to land between 10 and 20.
    const std::vector<std::vector<int>> orders = {
        {1, 2, 3, 0}, {0, 2, 1}, {3, 1, 2, 4, 0}, {0, 10, 20, 30, 15, 40}, {5, 4, 3, 2, 1}};
    for (const std::vector<int>& order : orders) {
        Tree t;
        for (int z : order)
            t.add("w" + std::to_string(z), z);
        std::vector<int> shown;
        for (unsigned i = 0; i < t.root->getNumWidgets(); ++i)
            shown.push_back(t.root->getWidget(i)->getZ());
        // The expectation is the input sorted ascending, so {1, 2, 3, 0} must be read back as 0,
        // 1, 2, 3, the front child first.
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, shown) << "added in order starting " << order.front();
    }
}

TEST(WidgetTree, DrawSubWidgetsDrawsBackToFront)
{
    std::vector<std::string> log;
    CWidget root(QVX::CRect(0, 0, 100, 100), nullptr, 0);
    LoggingWidget z1(log, "z1", 1), z5(log, "z5", 5);
    ASSERT_TRUE(root.addWidget(&z1, "z1"));
    ASSERT_TRUE(root.addWidget(&z5, "z5"));
    // Starts at the children, so the root itself draws nothing. The larger z lies further back and
    // is drawn first, which lets z1 cover z5.
    root.drawSubWidgets();
    EXPECT_EQ((std::vector<std::string>{"z5", "z1"}), log);
    // The children live on the stack, so they are detached while the root and both of them still
    // exist.
    root.removeWidget(&z1);
    root.removeWidget(&z5);
}

TEST(WidgetTree, AddWidgetRefusesNullTakenNamesAndAdoptedChildren)
{
    Tree t;
    CWidget* first = t.add("a", 0);
    // Stays without a parent through the refusal below, so the test still owns it and deletes it
    // at the end.
    CWidget* other = makeWidget(0, 0, 1, 1);
    EXPECT_FALSE(t.root->addWidget(nullptr, "n"));
    EXPECT_FALSE(t.root->addWidget(other, "a"));
    EXPECT_EQ(t.root->getWidget("a"), first);
    EXPECT_EQ(other->getParent(), nullptr);
    // A widget that already has a parent is refused even under a free name; it has to be removed
    // first.
    EXPECT_FALSE(t.root->addWidget(first, "b"));
    EXPECT_EQ(t.root->getNumWidgets(), 1u);
    delete other;
}

TEST(WidgetTree, RemovedChildIsIntactAndCanBeAddedElsewhere)
{
    Tree t;
    CWidget* a = t.add("a", 0);
    CWidget* grandchild = t.add("g", 0, a);
    // Removal unlinks the child without deleting it, and its own children stay attached. A second
    // removal by the same name finds nothing and returns false.
    EXPECT_TRUE(t.root->removeWidget("a"));
    EXPECT_FALSE(t.root->removeWidget("a"));
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(a->getWidget("g"), grandchild);
    EXPECT_FALSE(t.root->findWidget(a));

    CWidget* holder = t.add("holder", 0);
    EXPECT_TRUE(holder->addWidget(a, "moved"));
    EXPECT_TRUE(holder->findWidget(a));
    // Removal by pointer looks at direct children and not further down: a is now a grandchild of
    // the root, through holder.
    EXPECT_FALSE(t.root->removeWidget(a)) << "not the root's child";
    EXPECT_TRUE(holder->removeWidget(a));
    EXPECT_TRUE(holder->getNames().empty());
    // The cast selects the overload that takes a widget; a null pointer is refused.
    EXPECT_FALSE(holder->removeWidget(static_cast<CWidget*>(nullptr)));
    // The widget is detached and still has its child, which a plain delete would leave behind as
    // an orphan, so the tree deleter is used.
    SWidgetTreeDeleter()(a);
}

TEST(WidgetTree, GetWidgetRecursivePrefersDirectChildThenFrontToBack)
{
    Tree t;
    CWidget* back = t.add("back", 2);
    CWidget* front = t.add("front", 1);
    CWidget* deepInBack = t.add("x", 0, back);
    CWidget* deepInFront = t.add("x", 0, front);
    // Both subtrees hold an "x". The one under front is found first because z 1 comes before z 2.
    EXPECT_EQ(t.root->getWidgetRecursive("x"), deepInFront);
    EXPECT_EQ(back->getWidgetRecursive("x"), deepInBack);
    // With z 9 this child lies behind the others, yet it wins because direct children are checked
    // before any subtree is searched.
    CWidget* direct = t.add("x", 9);
    EXPECT_EQ(t.root->getWidgetRecursive("x"), direct);
    EXPECT_EQ(t.root->getWidgetRecursive("nothing"), nullptr);
}

TEST(WidgetTree, TryGetWidgetThrowsForMissingOrWrongClass)
{
    Tree t;
    t.add("plain", 0);
    CButton* button = new CButton(QVX::CRect(0, 0, 10, 10), nullptr, 0);
    ASSERT_TRUE(t.root->addWidget(button, "ok"));
    EXPECT_EQ(t.root->tryGetWidget<CButton>("ok"), button);
    EXPECT_NE(t.root->tryGetWidget<CWidget>("plain"), nullptr);
    // A name that is absent and a name whose widget is of another class end in the same code and
    // message, so a caller cannot tell the two apart.
    for (const char* name : {"missing", "plain"}) {
        try {
            t.root->tryGetWidget<CButton>(name);
            ADD_FAILURE() << name;
        } catch (const CException& e) {
            EXPECT_EQ(e.obtenerCodigo(), -13);
            EXPECT_EQ(std::string("CWidget::tryGetWidget Could not find widget ") + name + " \n", e.what());
        }
    }
}

// Plain delete frees one widget: it unlinks itself from its parent and clears the parent of its
// children, which then belong to the caller.
TEST(WidgetTree, DeletedWidgetLeavesItsParentAndOrphansItsChildren)
{
    Tree t;
    CWidget* a = t.add("a", 0);
    CWidget* child = t.add("c", 0, a);
    delete a;
    EXPECT_EQ(t.root->getWidget("a"), nullptr);
    EXPECT_EQ(t.root->getNumWidgets(), 0u);
    EXPECT_EQ(child->getParent(), nullptr);
    delete child;
}

// These static pointers do not own the widget. Its destructor has to clear them when they point to
// it, or later input handling would follow a dangling pointer.
TEST(WidgetTree, DeletedWidgetIsNeverLeftFocusedOrDragOrigin)
{
    CWidget* w = makeWidget(0, 0, 1, 1);
    CWidget::st_focusedWidget = w;
    CWidget::st_dragOrigin = w;
    delete w;
    EXPECT_EQ(CWidget::st_focusedWidget, nullptr);
    EXPECT_EQ(CWidget::st_dragOrigin, nullptr);
}

TEST(WidgetGeometry, AbsGeomAddsAncestorPositionsAndAlphaNeedsASprite)
{
    Tree t;
    CWidget* a = t.add("a", 0);
    a->setPosicion(10, 20);
    CWidget* b = t.add("b", 0, a);
    b->setPosicion(1, 2);
    b->setSize(30, 40);
    // Positions add up along the ancestors, 0 + 10 + 1 and 0 + 20 + 2, while the size is the
    // widget's own.
    const QVX::CRect abs = b->getAbsGeom();
    EXPECT_EQ(abs, QVX::CRect(11, 22, 30, 40));

    // Without a sprite there is nothing to hold an alpha, so both setters leave it at 255. The
    // frame number, in contrast, is stored unchecked, as there are no frames to compare it with.
    b->setAlpha(10);
    b->setAlphaRec(20);
    EXPECT_EQ(b->getAlpha(), 255);
    EXPECT_EQ(b->getNumFrames(), 0u);
    EXPECT_TRUE(b->setCurrentFrame(7));
    EXPECT_EQ(b->getCurrentFrame(), 7u);
}

// Maps a parent point through a widget's inverse transform.
QVXMath::Point2D toLocal(const CWidget& w, float x, float y)
{
    return w.getInverseTransform().transform(QVXMath::Point2D(x, y));
}

TEST(WidgetGeometry, InverseTransformUndoesTranslationScaleAndRotation)
{
    struct Case {
        QVX::CRect geom;
        float angle, sx, sy;
        float px, py; // parent point
        float lx, ly; // expected local point
        bool inside;
    } cases[] = {
        {{0, 0, 10, 10}, 0, 1, 1, 3, 4, 3, 4, true},           {{10, 20, 50, 50}, 0, 2, 2, 30, 40, 10, 10, true},
        {{100, 100, 50, 20}, 90, 1, 1, 105, 90, 10, 5, true},  {{100, 100, 50, 20}, 90, 1, 1, 105, 110, -10, 5, false},
        {{0, 0, 100, 100}, 180, 1, 1, -10, -20, 10, 20, true}, {{5, 5, 40, 40}, 0, 2, 0.5f, 25, 10, 10, 10, true},
    };
    // The inverse subtracts the position, undoes the rotation and divides by the scale. For the
    // second case that is (30 - 10) / 2 = 10 and (40 - 20) / 2 = 10. At 90 degrees the offset (5,
    // -10) becomes (10, 5), so the local x axis points up the window.
    for (const Case& c : cases) {
        CWidget w(c.geom, nullptr, 0);
        w.setAngle(c.angle);
        w.setScale(c.sx, c.sy);
        const QVXMath::Point2D p = toLocal(w, c.px, c.py);
        EXPECT_NEAR(p.x, c.lx, 1e-4) << c.angle;
        EXPECT_NEAR(p.y, c.ly, 1e-4) << c.angle;
        EXPECT_FLOAT_EQ(p.w, 1.0f);
        EXPECT_EQ(w.inBounds(p), c.inside) << c.px << "," << c.py;
    }
}

// The box is half open: x from 0 to 9 and y from 0 to 4 after truncation. So -0.5 counts as 0 and
// 4.9 as 4, while 10, 5 and -1 are outside. A hidden widget contains no point.
TEST(WidgetGeometry, InBoundsUsesStoredSizeVisibilityAndTruncation)
{
    CWidget w(QVX::CRect(0, 0, 10, 5), nullptr, 0);
    EXPECT_TRUE(w.inBounds(QVXMath::Point2D(0, 0)));
    EXPECT_TRUE(w.inBounds(QVXMath::Point2D(-0.5f, 4.9f))) << "truncated toward zero";
    EXPECT_FALSE(w.inBounds(QVXMath::Point2D(10, 0)));
    EXPECT_FALSE(w.inBounds(QVXMath::Point2D(0, 5)));
    EXPECT_FALSE(w.inBounds(QVXMath::Point2D(-1, 0)));
    w.setVisible(false);
    EXPECT_FALSE(w.inBounds(QVXMath::Point2D(1, 1)));
}

TEST(Matrix2D, MultComposesRightToLeftOnPoints)
{
    QVXMath::Matrix2D m = QVXMath::Matrix2D::translation(5, 0);
    // The matrix given to mult acts on the point first: (1, 1) is scaled to (2, 3), then moved to
    // (7, 3). The other way round x would be (1 + 5) * 2 = 12.
    m.mult(QVXMath::Matrix2D::scale(2, 3));
    const QVXMath::Point2D p = m.transform(QVXMath::Point2D(1, 1));
    EXPECT_FLOAT_EQ(p.x, 7);
    EXPECT_FLOAT_EQ(p.y, 3);
    const QVXMath::Point2D direction = m.transform(QVXMath::Point2D(1, 1, 0));
    EXPECT_FLOAT_EQ(direction.x, 2) << "w = 0 ignores the translation";
}

// An animation that records begin; it never ends by itself.
class ProbeAnimation : public IAnimation
{
public:
    // The counters belong to the test and are shared through pointers, so the prototype and its
    // clones all add to the same totals.
    ProbeAnimation(CWidget* target, int* begun, int* deleted) : IAnimation(target), m_begun(begun), m_deleted(deleted)
    {
    }
    ~ProbeAnimation() override { ++*m_deleted; }
    bool run(unsigned) override { return true; }
    void begin() override
    {
        ++*m_begun;
        IAnimation::begin();
    }
    IAnimation* clone() const override { return new ProbeAnimation(*this); }

private:
    int* m_begun;
    int* m_deleted;
};

TEST(WidgetAnimations, EnableStartsCopiesAndDestructionDropsThemAndThePrototypes)
{
    int begun = 0, deleted = 0;
    CAnimManagerNG* manager = CAnimManagerNG::getInstance();
    // The manager may already hold animations from elsewhere, so later checks are relative to this
    // count.
    const unsigned before = manager->getNumAnimations();
    CWidget* w = makeWidget(0, 0, 1, 1);
    w->getDataStore().set<IAnimation*>("fade", new ProbeAnimation(w, &begun, &deleted));
    w->getDataStore().set<IAnimation*>("unknown", nullptr);
    // A null entry and a name without an entry are both skipped, leaving "fade" as the one name
    // that starts something.
    w->getAnimNames() = {"fade", "unknown", "missing"};
    w->enableAnimations();
    // A second call starts another copy beside the first instead of replacing it, hence two
    // begins.
    w->enableAnimations();
    EXPECT_EQ(begun, 2);
    EXPECT_EQ(manager->getNumAnimations(), before + 2);

    delete w;
    EXPECT_EQ(manager->getNumAnimations(), before);
    EXPECT_EQ(deleted, 3) << "two running copies and the prototype";
}

TEST(WidgetAnimations, AnimationNameOfAnotherTypeThrowsOnEnableButNotOnDelete)
{
    CWidget* w = makeWidget(0, 0, 1, 1);
    w->getDataStore().set<int>("fade", 3);
    w->getAnimNames() = {"fade"};
    try {
        w->enableAnimations();
        ADD_FAILURE();
    } catch (const CException& e) {
        EXPECT_EQ(e.obtenerCodigo(), -1);
    }
    // The destructor meets the same mistyped entry but must not let an exception out, since that
    // would end the program.
    delete w;
}

// Each drawn property invalidates the screen when it changes, and only then:
// a still screen is not redrawn.
TEST(WidgetChanges, DrawnPropertiesInvalidateTheScreenOnlyWhenTheyChange)
{
    CScreen* screen = CScreen::getInstance();
    WidgetTreePtr root(makeWidget(0, 0, 100, 100));
    CWidget* w = makeWidget(0, 0, 10, 10);
    CWidget* other = makeWidget(0, 0, 10, 10);
    ASSERT_TRUE(root->addWidget(w, "w"));
    // Cases run in order on the same widgets. The first leaves w hidden, so the later ones also
    // show that a hidden widget invalidates the screen, and "child removed" needs "child added" to
    // have run.
    struct Case {
        const char* name;
        std::function<void()> same;
        std::function<void()> change;
    } cases[] = {
        {"visible", [&] { w->setVisible(true); }, [&] { w->setVisible(false); }},
        {"position", [&] { w->setPosicion(0, 0); }, [&] { w->setPosicion(1, 0); }},
        {"frame", [&] { w->setCurrentFrame(0); }, [&] { w->setCurrentFrame(2); }},
        {"size", [&] { w->setSize(10, 10); }, [&] { w->setSize(10, 11); }},
        {"angle", [&] { w->setAngle(0); }, [&] { w->setAngle(45); }},
        {"scale", [&] { w->setScale(1, 1); }, [&] { w->setScale(1, 2); }},
        {"z", [&] { w->setZ(0); }, [&] { w->setZ(3); }},
        {"clipping", [&] { w->setClipping(false); }, [&] { w->setClipping(true); }},
        {"draw mode", [&] { w->setDrawMode(CWidget::EDM_FIXED); }, [&] { w->setDrawMode(CWidget::EDM_STRETCH); }},
        {"flip", [&] { w->setFlipX(false); }, [&] { w->setFlipX(true); }},
        {"child added", [] {}, [&] { root->addWidget(other, "other"); }},
        {"child removed", [&] { root->removeWidget("none"); }, [&] { root->removeWidget(other); }},
    };
    for (const Case& c : cases) {
        // Clears the invalid state left by the previous case, so that each check sees just the
        // call before it.
        screen->flip();
        c.same();
        EXPECT_FALSE(screen->isInvalid()) << c.name;
        c.change();
        EXPECT_TRUE(screen->isInvalid()) << c.name;
    }
    // The last case detached it from the root, so the root's deleter does not reach it.
    delete other;
}

TEST(WidgetChanges, RunningAnimationsInvalidateTheScreen)
{
    CScreen* screen = CScreen::getInstance();
    CAnimManagerNG* anims = CAnimManagerNG::getInstance();
    anims->deleteAll();
    screen->flip();
    anims->run(10);
    EXPECT_FALSE(screen->isInvalid());

    WidgetTreePtr w(makeWidget(0, 0, 10, 10));
    // All the coordinates are zero, so the widget stays where it is: running an animation is
    // enough to invalidate. The flip comes after the adding, which leaves run() as the one
    // possible cause.
    anims->addAnimation(CPosAnim(w.get(), 0, 0, 0, 0, 100, false));
    screen->flip();
    anims->run(10);
    EXPECT_TRUE(screen->isInvalid());
    anims->deleteAll();
}

} // namespace
