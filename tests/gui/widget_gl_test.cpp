/*
 * Draws widget trees into a real OpenGL window and reads single pixels back, to check that what is
 * seen and what the mouse hits agree. Each test builds sprites from small PNG files written by the
 * fixture, hangs them in a tree under root, draws, and compares colours; white means that nothing
 * was drawn there. Transforms, draw modes, clipping, button frames and drawing to a texture are
 * covered. Sprites share images through a global cache, and clipping works on planes kept by
 * another global cache, so state left over by one widget can show in the next.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/button.h"
#include "gui/widget.h"
#include "media/frame_cache.h"
#include "media/frame_sprite.h"
#include "media/image_cache.h"
#include "media/ogl_image.h"
#include "tests/support/event_probe.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"

using QVX::CRect;
using zvtest::GLWindow;
using zvtest::Rgba;

namespace
{

const Rgba WHITE = zvtest::WHITE;
const Rgba RED = zvtest::RED;
const Rgba GREEN = zvtest::GREEN;
const Rgba BLUE = zvtest::BLUE;
const Rgba YELLOW = zvtest::YELLOW;

// A 30 x 10 tile, red on its left half and green on its right; a 60 x 20
// sheet of three 20 x 20 frames, red, green and blue; a 50 x 20 picture in
// four coloured quadrants; a 20 x 20 square whose right half is transparent.
class WidgetGL : public zvtest::GLTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, as it prepares the window the tests draw in.
        zvtest::GLTest::SetUp();
        home.write("tile.png", zvtest::pngBytes(30, 10, [](int x, int) { return x < 15 ? RED : GREEN; }));
        home.write("sheet.png", zvtest::pngBytes(60, 20, [](int x, int) {
                       return x < 20 ? RED : x < 40 ? GREEN : BLUE;
                   }));
        home.write("quad.png", zvtest::quadrantPng(50, 20, RED, GREEN, BLUE, YELLOW));
        home.write("half.png", zvtest::pngBytes(20, 20, [](int x, int) { return x < 10 ? RED : zvtest::CLEAR; }));
        zvtest::resetWidgetStatics();
    }
    void TearDown() override
    {
        // Order matters: the widgets and the sprites they own go first, and the image cache those
        // sprites load from is emptied last, so the next test reads its own files.
        root.destroyAllWidgets();
        zvtest::resetWidgetStatics();
        CImageCache::getInstance()->clearCache();
    }

    // A sprite of the image with the given frames (none: the whole image).
    static CFrameSprite* sprite(const std::string& file, const std::vector<CRect>& frames = {})
    {
        // The caller owns the sprite; add passes that ownership to the widget.
        CFrameSprite* s = new CFrameSprite(file);
        for (const CRect& f : frames)
            s->addFrame(f);
        return s;
    }

    // Makes the widget own its sprite and the tree own the widget, so destroyAllWidgets frees
    // both. W allows subclasses such as CButton, and s may be null for a plain container.
    template <typename W = CWidget> W* add(const CRect& geom, CFrameSprite* s, int z = 0, CWidget* parent = nullptr)
    {
        W* w = new W(geom, s, z);
        w->setSpriteOwner(true);
        EXPECT_TRUE((parent ? parent : &root)->addWidget(w, "w" + std::to_string(counter++)));
        return w;
    }

    void redraw()
    {
        // Without clearing, pixels of the previous draw would still be read where the new one
        // leaves a gap.
        GLWindow::clear();
        root.draw();
    }

    zvtest::TempHome home;
    CWidget root{CRect(0, 0, 1280, 1024), nullptr, 0};
    int counter = 0;
};

TEST_F(WidgetGL, RotatedWidgetDrawsAndIsHitWhereItsPointsGo)
{
    CWidget* w = add(CRect(100, 100, 50, 20), sprite("quad.png"));
    // A local point (u, v) lands at (100 + v, 100 - u): (10, 5) goes to (105, 90) and (40, 15) to
    // (115, 60). The last pixel read, (105, 110), is inside the rectangle before turning and must
    // stay white.
    w->setAngle(90);
    root.draw();
    // Local (10, 5) is in the red quadrant, local (40, 15) in the yellow one.
    EXPECT_EQ(RED, GLWindow::readPixel(105, 90));
    EXPECT_EQ(YELLOW, GLWindow::readPixel(115, 60));
    EXPECT_EQ(WHITE, GLWindow::readPixel(105, 110));

    std::vector<std::string> log;
    zvtest::EventProbe probe(log);
    probe.listen(w, "w", {EV_MOUSE_DOWN});
    SDL_Event e = zvtest::press(105, 90);
    root.handleEvent(e, 0, 0);
    EXPECT_EQ(std::vector<std::string>{"w:0"}, log);
    EXPECT_EQ(CWidget::st_focusedWidget, w);
}

TEST_F(WidgetGL, ScaledWidgetDrawsItsChildrenScaled)
{
    CWidget* parent = add(CRect(10, 20, 100, 100), nullptr);
    // The scale applies to the child's offset as well as its size: it starts at 10 + 2 * 5 = 20
    // and 20 + 2 * 5 = 30 and measures 60 x 20. Red therefore meets green at x 50, and x 81 is
    // just past the end.
    parent->setScale(2, 2);
    add(CRect(5, 5, 30, 10), sprite("tile.png"), 0, parent);
    root.draw();
    EXPECT_EQ(RED, GLWindow::readPixel(21, 31));
    EXPECT_EQ(RED, GLWindow::readPixel(48, 48));
    EXPECT_EQ(GREEN, GLWindow::readPixel(52, 48));
    EXPECT_EQ(WHITE, GLWindow::readPixel(81, 40));
}

TEST_F(WidgetGL, FiveDrawModes)
{
    struct Probe {
        int x, y;
        Rgba colour;
    };
    struct Case {
        int mode;
        std::vector<Probe> probes;
        // Expected hit at (50, 5). The tile is 30 wide, so x 50 is covered only where the mode
        // stretches it or repeats it along x; fixed and vertical repeat end at 30, and 7, which is
        // no draw mode, covers nothing.
        bool activeAt50x5;
    } cases[] = {
        // The sprite's own position (5, 3) is an offset in fixed mode only;
        // the hit test ignores it.
        {CWidget::EDM_FIXED, {{6, 4, RED}, {34, 12, GREEN}, {36, 4, WHITE}, {4, 4, WHITE}}, false},
        {CWidget::EDM_STRETCH, {{1, 1, RED}, {45, 23, RED}, {55, 1, GREEN}, {90, 20, GREEN}, {101, 5, WHITE}}, true},
        // Tiles at x 0, 30, 60, 90 (the last cut at 100), at the sprite's y.
        {CWidget::EDM_XREPEAT,
         {{1, 5, RED}, {50, 5, GREEN}, {95, 5, RED}, {99, 12, RED}, {101, 5, WHITE}, {5, 14, WHITE}, {5, 2, WHITE}},
         true},
        // Tiles at y 0, 10, 20 (the last cut at 25), at the sprite's x.
        {CWidget::EDM_YREPEAT, {{6, 1, RED}, {25, 15, GREEN}, {6, 24, RED}, {6, 26, WHITE}, {36, 5, WHITE}}, false},
        {CWidget::EDM_XYREPEAT, {{95, 22, RED}, {50, 15, GREEN}, {101, 22, WHITE}, {95, 26, WHITE}}, true},
        {7, {{1, 1, WHITE}, {50, 5, WHITE}}, false},
    };
    for (const Case& c : cases) {
        root.destroyAllWidgets();
        CFrameSprite* tile = sprite("tile.png");
        // Makes the offset visible: in fixed mode the tile covers x 5 to 35 and y 3 to 13, with
        // red meeting green at x 20.
        tile->setPosicion(5, 3);
        CWidget* w = add(CRect(0, 0, 100, 25), tile);
        w->setDrawMode(c.mode);
        redraw();
        for (const Probe& p : c.probes)
            EXPECT_EQ(p.colour, GLWindow::readPixel(p.x, p.y)) << "mode " << c.mode << " at " << p.x << "," << p.y;
        // Repeating moves the sprite from tile to tile, so its position has to be put back or the
        // next draw would start elsewhere.
        EXPECT_EQ(tile->getX(), 5) << "the sprite's position is restored";
        // The hit test follows the same layout.
        EXPECT_EQ(c.activeAt50x5, w->isActive(50, 5)) << "mode " << c.mode;
    }
}

TEST_F(WidgetGL, EmptyFramesDrawNothingAndAreNeverActive)
{
    // Relies on the draw modes being consecutive numbers. The repeat modes matter most here: a
    // loop that advances by a frame width or height of 0 would not end.
    for (int mode = CWidget::EDM_FIXED; mode <= CWidget::EDM_XYREPEAT; ++mode) {
        root.destroyAllWidgets();
        // A frame of zero width is legal in frame-sprite files.
        CWidget* w = add(CRect(0, 0, 100, 25), sprite("tile.png", {CRect(10, 0, 0, 10), CRect(0, 0, 30, 0)}));
        w->setDrawMode(mode);
        for (unsigned frame : {0u, 1u}) {
            w->setCurrentFrame(frame);
            redraw();
            EXPECT_EQ(WHITE, GLWindow::readPixel(12, 5)) << "mode " << mode;
            EXPECT_FALSE(w->isActive(0, 0)) << "mode " << mode;
            EXPECT_FALSE(w->inBounds(QVXMath::Point2D(12, 5)));
        }
    }
}

TEST_F(WidgetGL, TransparentPixelsLetTheMouseThrough)
{
    // Has no sprite, so its rectangle alone decides the hit. It receives the press at (15, 5),
    // where the pixel of front is transparent, but not the one at (5, 5), which front answers.
    CWidget* behind = add(CRect(0, 0, 100, 100), nullptr, 5);
    CWidget* front = add(CRect(0, 0, 20, 20), sprite("half.png"), 1);
    std::vector<std::string> log;
    zvtest::EventProbe probe(log);
    probe.listen(front, "front", {EV_MOUSE_DOWN}, {EV_MOUSE_DOWN});
    probe.listen(behind, "behind", {EV_MOUSE_DOWN});
    // Each press is an event of its own because handleEvent may rewrite the coordinates in place.
    SDL_Event opaque = zvtest::press(5, 5);
    SDL_Event clear = zvtest::press(15, 5);
    root.handleEvent(opaque, 0, 0);
    root.handleEvent(clear, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"front:0", "behind:0"}), log);

    // From here on the transparent half counts as part of the widget, so the same point no longer
    // reaches behind.
    front->setAlwaysActive(true);
    log.clear();
    SDL_Event again = zvtest::press(15, 5);
    root.handleEvent(again, 0, 0);
    EXPECT_EQ(std::vector<std::string>{"front:0"}, log);
    EXPECT_EQ(CWidget::st_focusedWidget, front);
}

TEST_F(WidgetGL, ClippingCutsChildrenAtTheRectangle)
{
    CWidget* box = add(CRect(50, 50, 100, 100), nullptr);
    box->setClipping(true);
    // Spans 30 to 330 on the screen, beyond the box on each side. Stretched to 300, its red half
    // reaches x 180, so red is expected right up to the box's edge at 150.
    CWidget* child = add(CRect(-20, -20, 300, 300), sprite("tile.png"), 0, box);
    child->setDrawMode(CWidget::EDM_STRETCH);
    root.draw();
    EXPECT_EQ(WHITE, GLWindow::readPixel(45, 45));
    EXPECT_EQ(RED, GLWindow::readPixel(55, 55));
    EXPECT_EQ(RED, GLWindow::readPixel(148, 148));
    EXPECT_EQ(WHITE, GLWindow::readPixel(152, 100));
    EXPECT_EQ(WHITE, GLWindow::readPixel(100, 152));
}

TEST_F(WidgetGL, NestedClippingIntersectsAndRestoresTheParentsPlanes)
{
    // outer clips to (50, 50)-(150, 150). Its back child inner clips to
    // (80, 80)-(180, 180) and holds a big red picture; its front child,
    // drawn after inner, is a big green picture.
    CWidget* outer = add(CRect(50, 50, 100, 100), nullptr);
    outer->setClipping(true);
    CWidget* inner = add(CRect(30, 30, 100, 100), nullptr, 2, outer);
    inner->setClipping(true);
    // Covers -20 to 380 on the screen, so the edges of the red area can come only from clipping:
    // inner starts it at 80, and outer ends it at 150.
    CWidget* red = add(CRect(-100, -100, 400, 400), sprite("sheet.png", {CRect(0, 0, 20, 20)}), 0, inner);
    red->setDrawMode(CWidget::EDM_XYREPEAT);
    // Covers 10 to 90 on the screen. Its z of 1 puts it in front of inner, so it is drawn once
    // inner has finished; pixel (45, 55) would be green if outer's planes had not been put back.
    CWidget* green = add(CRect(-40, -40, 80, 80), sprite("sheet.png", {CRect(20, 0, 20, 20)}), 1, outer);
    green->setDrawMode(CWidget::EDM_XYREPEAT);
    // Drawn after the whole tree: the window itself is not clipped.
    CWidget* after = add(CRect(300, 300, 20, 20), sprite("sheet.png", {CRect(40, 0, 20, 20)}), -1);
    (void)after;
    root.draw();

    EXPECT_EQ(GREEN, GLWindow::readPixel(55, 55)) << "the front child is clipped by outer";
    EXPECT_EQ(WHITE, GLWindow::readPixel(45, 55)) << "outer's planes are back for its front child";
    EXPECT_EQ(RED, GLWindow::readPixel(120, 120));
    EXPECT_EQ(RED, GLWindow::readPixel(148, 148));
    EXPECT_EQ(WHITE, GLWindow::readPixel(160, 160)) << "inside inner but outside outer";
    EXPECT_EQ(WHITE, GLWindow::readPixel(120, 155));
    EXPECT_EQ(BLUE, GLWindow::readPixel(310, 310));

    // Checks the plane state after drawing: the first four are enabled again for the edges of the
    // screen, and the other four are off.
    bool enabled[8];
    for (int i = 0; i < 8; ++i)
        enabled[i] = CFrameCache::getInstance()->getClipPlane(i).enabled;
    EXPECT_TRUE(enabled[0] && enabled[1] && enabled[2] && enabled[3]) << "the screen's edge planes are back";
    EXPECT_FALSE(enabled[4] || enabled[5] || enabled[6] || enabled[7]);
}

TEST_F(WidgetGL, ClippingDeeperThanThePlanesAllowStillRestoresEachLevel)
{
    // Four nested clipping boxes, each 10 further in: (100, 100)-(200, 200),
    // (110, 110)-(190, 190), (120, 120)-(180, 180), (130, 130)-(170, 170).
    // The innermost holds a red picture; the second box's front child is a
    // green strip drawn after the deeper boxes.
    CWidget* parent = &root;
    std::vector<CWidget*> boxes;
    for (int i = 0; i < 4; ++i) {
        // Only the first box is placed relative to root; the others sit 10 inside their parent.
        // The sizes 100, 80, 60 and 40 shrink by 20, so the boxes stay centred on (150, 150).
        const float at = i == 0 ? 100 : 10;
        CWidget* box = add(CRect(at, at, 100 - 20 * i, 100 - 20 * i), nullptr, 2, parent);
        box->setClipping(true);
        boxes.push_back(box);
        parent = box;
    }
    // Covers -70 to 530, far more than any box, so its visible part is set by clipping alone.
    // Pixel (125, 125) is inside the third box but outside the fourth, which starts at 130.
    CWidget* red = add(CRect(-200, -200, 600, 600), sprite("sheet.png", {CRect(0, 0, 20, 20)}), 0, boxes[3]);
    red->setDrawMode(CWidget::EDM_XYREPEAT);
    // On the screen the strip covers x 60 to 360 and y 180 to 230; box 1 cuts it to x 110 to 190
    // and y 180 to 190. The deeper boxes end at y 180, so planes left over from them would hide it
    // entirely, while those of box 0 would let x 105 and 195 show.
    CWidget* green = add(CRect(-50, 70, 300, 50), sprite("sheet.png", {CRect(20, 0, 20, 20)}), 1, boxes[1]);
    green->setDrawMode(CWidget::EDM_XYREPEAT);
    root.draw();
    EXPECT_EQ(RED, GLWindow::readPixel(135, 135));
    EXPECT_EQ(WHITE, GLWindow::readPixel(125, 125)) << "outside the innermost box";
    EXPECT_EQ(GREEN, GLWindow::readPixel(150, 185));
    EXPECT_EQ(WHITE, GLWindow::readPixel(105, 185)) << "outside box 1";
    EXPECT_EQ(WHITE, GLWindow::readPixel(195, 185)) << "outside box 1";
    EXPECT_EQ(WHITE, GLWindow::readPixel(150, 195)) << "outside box 1";
}

TEST_F(WidgetGL, ButtonShowsItsThreeFrames)
{
    CButton* button = add<CButton>(
        CRect(10, 10, 20, 20), sprite("sheet.png", {CRect(0, 0, 20, 20), CRect(20, 0, 20, 20), CRect(40, 0, 20, 20)}));
    // Redraws before reading, so each check sees the frame the button chooses for its current
    // state: red when released, green under the mouse, blue when pressed.
    auto frameShown = [&] {
        redraw();
        return GLWindow::readPixel(20, 20);
    };
    auto send = [&](SDL_Event e) { root.handleEvent(e, 0, 0); };
    EXPECT_EQ(RED, frameShown());
    send(zvtest::motion(15, 15, 0, 0));
    EXPECT_EQ(GREEN, frameShown());
    EXPECT_EQ(GREEN, frameShown()) << "at each draw while the mouse stays";
    send(zvtest::press(15, 15));
    EXPECT_EQ(BLUE, frameShown());
    // Leaving takes two motions because a motion is tested where it started: this one starts at
    // (15, 15), still over the button, and the next at (100, 100), outside. Coming back below
    // needs a pair for the same reason.
    send(zvtest::motion(100, 100, 85, 85));
    send(zvtest::motion(101, 100, 1, 0));
    EXPECT_EQ(RED, frameShown()) << "pressed and left";
    EXPECT_EQ(CButton::BS_RELEASED, button->getState());
    send(zvtest::motion(15, 15, -86, -85));
    send(zvtest::motion(16, 15, 1, 0));
    EXPECT_EQ(GREEN, frameShown()) << "back over it with the button still held";
    button->setVisible(false);
    EXPECT_EQ(WHITE, frameShown());
}

// The position comes from the widget and the size from the frame, so the 100 x 100 given here is
// not what getGeom reports. Frame 9 does not exist; the sprite then shows its first frame, 20 x
// 20. The alpha is handed on to the sprite.
TEST_F(WidgetGL, GeomTakesTheSizeOfTheShownFrame)
{
    CWidget* w = add(CRect(3, 4, 100, 100), sprite("sheet.png", {CRect(0, 0, 20, 20), CRect(20, 0, 10, 5)}));
    w->setCurrentFrame(1);
    EXPECT_EQ(CRect(3, 4, 10, 5), w->getGeom());
    w->setCurrentFrame(9);
    EXPECT_EQ(CRect(3, 4, 20, 20), w->getGeom()) << "a frame the sprite lacks: the one it shows";
    EXPECT_EQ(2u, w->getNumFrames());
    w->setAlpha(100);
    EXPECT_EQ(100, w->getAlpha());
    EXPECT_EQ(100, w->getSprite()->getAlpha());
}

TEST_F(WidgetGL, DrawToTextureKeepsTheWidgetUpright)
{
    CWidget* w = add(CRect(300, 200, 50, 20), sprite("quad.png"));
    // The returned sprite belongs to the caller. It holds the widget alone, without its place at
    // (300, 200), and no earlier draw is needed.
    std::unique_ptr<CFrameSprite> texture(w->drawToTexture());
    // Asserts, rather than expects, because the next lines use the image. That image has no pixels
    // in memory, only the texture.
    ASSERT_NE(nullptr, texture->getImage());
    EXPECT_FALSE(texture->getImage()->hasPixels());
    GLWindow::clear();
    // The 50 x 20 picture now covers x 10 to 60 and y 10 to 30. OpenGL counts rows from the
    // bottom, so a texture used without allowing for it would swap red with blue and green with
    // yellow.
    texture->setPosicion(10, 10);
    texture->draw();
    EXPECT_EQ(RED, GLWindow::readPixel(15, 15));
    EXPECT_EQ(GREEN, GLWindow::readPixel(55, 15));
    EXPECT_EQ(BLUE, GLWindow::readPixel(15, 25));
    EXPECT_EQ(YELLOW, GLWindow::readPixel(55, 25));
    EXPECT_EQ(WHITE, GLWindow::readPixel(62, 15));
}

} // namespace
