/*
 * Checks rectangle clipping and conversion, the numbering of drawables and the state of a sprite
 * before any load. Nothing here opens a window, so the one draw call must cope with having no
 * image.
 */
#include <gtest/gtest.h>

#include "media/rect.h"
#include "media/sprite.h"

using QVX::CRect;

TEST(Rect, ClipIsTheIntersectionOrAllZero)
{
    // In the last row the spans 0.5 to 2 and 1 to 5 share 1 to 2, hence x 1 and width 1.
    struct Case {
        CRect a, b, expected;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {0, 0, 0, 0}},      // touching edges
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},       // inside
        {{0, 0, 10, 10}, {-5, -5, 30, 30}, {0, 0, 10, 10}}, // around
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {0, 0, 0, 0}},     // apart
        {{5, 5, 0, 10}, {0, 0, 100, 100}, {0, 0, 0, 0}},    // no width
        {{0.5f, 0, 1.5f, 2}, {1, 1, 4, 4}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, c.a.clip(c.b));
        EXPECT_EQ(c.expected, c.b.clip(c.a));
    }
}

TEST(Rect, ConvertsToAndFromSDLRects)
{
    // Fractions are cut towards zero, so -2.7 gives -2 where rounding down would give -3.
    SDL_Rect sdl = CRect(1.9f, -2.7f, 30.99f, 4).getSDLRect();
    EXPECT_EQ(1, sdl.x);
    EXPECT_EQ(-2, sdl.y);
    EXPECT_EQ(30, sdl.w);
    EXPECT_EQ(4, sdl.h);

    // 65535 is the largest width SDL 1.2's unsigned 16-bit field holds.
    SDL_Rect wide = {-7, 8, 65535, 9};
    EXPECT_EQ(CRect(-7, 8, 65535, 9), CRect(wide));
    EXPECT_EQ(CRect(0, 0, 0, 0), CRect());
}

TEST(Drawable, IdsFollowEachOtherAcrossConstructions)
{
    CSprite a;
    CSprite b;
    CSprite c;
    // Holds only while no other drawable is constructed in between; ms_ids is the next id to hand
    // out.
    EXPECT_EQ(a.getId() + 1, b.getId());
    EXPECT_EQ(b.getId() + 1, c.getId());
    EXPECT_EQ(c.getId() + 1, IDrawable::ms_ids);
}

TEST(Sprite, StartsWithoutImageAndDrawsNothing)
{
    CSprite sprite;
    EXPECT_EQ(nullptr, sprite.getImage());
    EXPECT_EQ(255, sprite.getAlpha());
    EXPECT_TRUE(sprite.getAlphaMode());
    EXPECT_FALSE(sprite.isCached());
    EXPECT_FALSE(sprite.getFlipX());
    EXPECT_FALSE(sprite.getFlipY());
    EXPECT_EQ(CRect(), sprite.getRect());
    sprite.setPosicion(3, 4);
    sprite.draw();
    EXPECT_EQ(CRect(3, 4, 0, 0), sprite.getRect());
}
