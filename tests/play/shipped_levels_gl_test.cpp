// The game's own levels on the real play screen: what the player sees of the
// start and the finish when a level opens.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gui/anim_manager.h"
#include "play/in_game_screen.h"
#include "play/world_view.h"
#include "states/game_state_manager.h"
#include "tests/support/gl_window.h"
#include "tests/support/play_screen_env.h"
#include "tests/support/program_store.h"
#include "tests/support/temp_dir.h"
#include "world/entity.h"
#include "world/world.h"
#include "worldfiles/player_stats.h"
#include "worldfiles/resource_loader.h"

namespace
{

// The widgets that stay over the world while the player edits, each counted
// while it is shown: the toolbar's panels and its play button, the menu
// button, the level panel, the passenger cards and the tutorial panel.
const char* const INTERFACE[] = {"herramientas", "simul_play", "controles", "btnmenu",   "panel_nivel",
                                 "pasajero1",    "pasajero2",  "pasajero3", "pasajero4", "tutoWidget"};
// Frames of 16 ms run after the start dialog is dismissed: the passenger
// cards have slid in and the scale has eased to the opening zoom.
const int SETTLE_FRAMES = 120;

bool shown(CWidget* w)
{
    for (; w != nullptr; w = w->getParent())
        if (!w->isVisible())
            return false;
    return true;
}

struct SCircle {
    float x, y, r;
};

// What keeps a circle on screen from being seen whole: the window's edge or
// the named rectangles it touches; empty when it is clear.
std::string covering(const SCircle& c, const QVX::CRect& window,
                     const std::vector<std::pair<std::string, QVX::CRect>>& ui)
{
    std::string out;
    if (c.x - c.r < window.x || c.y - c.r < window.y || c.x + c.r > window.x + window.w ||
        c.y + c.r > window.y + window.h)
        out += " the window's edge";
    for (const auto& named : ui) {
        const QVX::CRect& r = named.second;
        const float dx = std::max({r.x - c.x, 0.0f, c.x - (r.x + r.w)});
        const float dy = std::max({r.y - c.y, 0.0f, c.y - (r.y + r.h)});
        if (std::hypot(dx, dy) < c.r)
            out += " " + named.first;
    }
    return out;
}

bool touches(const SCircle& c, const QVX::CRect& window)
{
    return c.x + c.r > window.x && c.y + c.r > window.y && c.x - c.r < window.x + window.w &&
           c.y - c.r < window.y + window.h;
}

// The shipped play screen over the game's own home (a temporary home in
// front of it takes what the screen writes).
class ShippedLevels : public zvtest::GLTest
{
protected:
    void SetUp() override
    {
        zvtest::GLTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(zvtest::setUpPlayScreen(home, nullptr));
        store.set<bool>("bTutorialOn", true);
    }
    void TearDown() override
    {
        zvtest::leavePlayScreen(screen);
        zvtest::tearDownPlayScreen();
    }

    // Opens the level as the player screen does, dismisses the start dialog
    // and lets the screen settle.
    void open(unsigned level, bool solved)
    {
        zvtest::leavePlayScreen(screen);
        anims->deleteAll();
        Zarvoline::SPlayerStats stats;
        stats.levels[level].num_success = solved ? 1 : 0;
        store.set<Zarvoline::SPlayerStats>("player_stats", stats);
        zvtest::enterPlayScreen(screen, level);
        SEvent click = {};
        click.type = EV_CLICK;
        click.widget = screen->getRoot()->getWidgetRecursive("boton_start_continuar");
        screen->dismissStart(click);
        for (int frame = 0; frame < SETTLE_FRAMES; ++frame)
            screen->run(16);
    }
    std::vector<std::pair<std::string, QVX::CRect>> interfaceShown() const
    {
        std::vector<std::pair<std::string, QVX::CRect>> out;
        for (const char* name : INTERFACE) {
            CWidget* w = screen->getRoot()->getWidgetRecursive(name);
            if (w != nullptr && shown(w))
                out.emplace_back(name, w->getAbsGeom());
        }
        return out;
    }

    // The entity's vortex on screen, in the view's present camera.
    SCircle onScreen(int32_t uid) const
    {
        Zarvoline::CWorldView* view = screen->getWorldView();
        Zarvoline::CEntity* point = screen->getWorld()->getEntity(static_cast<unsigned>(uid));
        EXPECT_NE(nullptr, point);
        EXPECT_NE(nullptr, point->getSprite());
        if (point == nullptr || point->getSprite() == nullptr)
            return SCircle{0, 0, 0};
        const b2Vec2 p = point->getBody()->GetPosition();
        const QVX::CRect sprite = point->getSprite()->getGeom();
        const Zarvoline::SEntityParms& parms = point->getParms();
        const float reach =
            std::max(sprite.w * std::fabs(parms.spriteScaleX), sprite.h * std::fabs(parms.spriteScaleY)) / 2 +
            std::hypot(parms.spriteOffsetX, parms.spriteOffsetY);
        float sx = 0, sy = 0, scaleX = 0, scaleY = 0;
        view->getScreenCoords(p.x, p.y, sx, sy);
        view->getWorldScale(scaleX, scaleY);
        const QVX::CRect at = view->getAbsGeom();
        return SCircle{at.x + sx, at.y + sy, reach * std::max(scaleX, scaleY)};
    }

    // Checks both points in the opening view, then each in the view that
    // looks at it at the opening zoom (home for the start; the follow camera
    // when the cabin arrives, or the player's pan, for the finish).
    void checkPoints(const std::string& level)
    {
        SCOPED_TRACE(level);
        Zarvoline::CWorldView* view = screen->getWorldView();
        Zarvoline::CWorld* world = screen->getWorld();
        const QVX::CRect window = screen->getRoot()->getAbsGeom();
        const auto ui = interfaceShown();
        const SCircle start = onScreen(world->getStartPointUid());
        const SCircle finish = onScreen(world->getFinishPointUid());
        EXPECT_EQ("", covering(start, window, ui)) << "the start as the level opens";
        // A world larger than the view may open with the finish out of sight,
        // but never half under the edge or the interface.
        if (touches(finish, window)) {
            EXPECT_EQ("", covering(finish, window, ui)) << "the finish as the level opens";
        }
        float scale = 0, unused = 0;
        view->getWorldScale(scale, unused);
        for (const int32_t uid : {world->getStartPointUid(), world->getFinishPointUid()}) {
            const b2Vec2 p = world->getEntity(static_cast<unsigned>(uid))->getBody()->GetPosition();
            view->lookAt(p.x, p.y, scale);
            EXPECT_EQ("", covering(onScreen(uid), window, ui))
                << (uid == world->getStartPointUid() ? "the start" : "the finish") << " looked at";
        }
    }

    zvtest::ProgramStoreScope programStore;
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    zvtest::TempHome home;
    std::unique_ptr<CInGameScreen> screen;
    CAnimManagerNG* anims = CAnimManagerNG::getInstance();
};

// Levels come from the game's one level list, so that a new level is checked
// without a word here. A level with a random pool is opened again as solved,
// when it may draw more passengers and so show more cards.
TEST_F(ShippedLevels, StartAndFinishAreInTheWindowAndClearOfTheInterfaceWhenALevelOpens)
{
    const std::vector<std::string> files = Zarvoline::ResourceLoader::levelFiles();
    ASSERT_FALSE(files.empty());
    for (unsigned level = 0; level < files.size(); ++level) {
        open(level, false);
        ASSERT_NE(nullptr, screen->getWorld()) << files[level];
        checkPoints(files[level]);
        if (!screen->getWorld()->getParams().randomPool.empty()) {
            open(level, true);
            checkPoints(files[level] + " solved");
        }
    }
}

// The background's root is stretched over the world box and its bands (the
// layers wider than the view) are drawn across it, each moved sideways by at
// most the camera's centre. So at the lowest and the highest zoom the view
// must stay inside the world box; each band must reach from the world's left
// edge to past its right edge however far the camera moves it; and the
// bands must reach down to the world's bottom, leaving no bare strip of sky
// under the ground.
TEST_F(ShippedLevels, TheBackgroundCoversTheViewAtEveryZoom)
{
    const std::vector<std::string> files = Zarvoline::ResourceLoader::levelFiles();
    ASSERT_FALSE(files.empty());
    for (unsigned level = 0; level < files.size(); ++level) {
        SCOPED_TRACE(files[level]);
        open(level, false);
        Zarvoline::CWorldView* view = screen->getWorldView();
        const b2Vec2 world = screen->getWorld()->getParams().worldBox.upperBound;
        const QVX::CRect geom = view->getGeom();
        view->setZoomAllowed(true);
        for (const unsigned zoom : {0u, Zarvoline::CWorldView::ZOOM_LEVELS - 1}) {
            while (view->getZoomLevel() > zoom)
                view->zoomOut(SEvent());
            while (view->getZoomLevel() < zoom)
                view->zoomIn(SEvent());
            view->animCamera(60000);
            const b2AABB seen = view->calcViewAABB();
            EXPECT_TRUE(seen.lowerBound.x >= 0 && seen.lowerBound.y >= 0 && seen.upperBound.x <= world.x &&
                        seen.upperBound.y <= world.y)
                << "at zoom level " << zoom << " the view reaches past the world box";
        }
        CWidget* background = view->getBackground();
        ASSERT_NE(nullptr, background);
        float ground = 0.0f;
        for (const std::string prefix : {"layer", "overlayer"})
            for (int k = 0; k < 10; ++k) {
                CWidget* layer = background->getWidgetRecursive(prefix + std::to_string(k));
                if (layer == nullptr || layer->getGeom().w <= geom.w)
                    continue;
                const QVX::CRect band = layer->getGeom();
                EXPECT_LE(band.x, 0.0f) << layer->getName();
                EXPECT_GE(band.x + band.w, 2 * world.x + geom.w / 2) << layer->getName();
                ground = std::max(ground, band.y + band.h);
            }
        EXPECT_GE(ground, world.y) << "the lowest band ends above the world's bottom";
    }
}

} // namespace
