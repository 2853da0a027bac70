// The game's own levels on the real play screen: what the player sees of the
// start, the finish and the way between when a level opens. With
// ZV_SCREENSHOTS set to a folder, each level's opening screen is kept there
// as <code>.png, and with its reference solution drawn as <code>_solution.png.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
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
#include "world/track.h"
#include "world/world.h"
#include "worldfiles/player_stats.h"
#include "worldfiles/resource_loader.h"

namespace
{

// The widgets that stay over the world while the player edits, each counted
// while it is shown: the toolbar's panels and its play button, the menu
// button, the level panel, the passenger cards and the tutorial panel (its
// mascot and bubble); and the start dialog with its dimming layer, which
// must be gone once the dialog is closed.
const char* const INTERFACE[] = {"herramientas", "simul_play", "controles",      "btnmenu",
                                 "panel_nivel",  "pasajero1",  "pasajero2",      "pasajero3",
                                 "pasajero4",    "tutoWidget", "dialogo_inicio", "overlay_ingame"};
// Frames of 16 ms run after the start dialog is dismissed: the passenger
// cards have slid in and the scale has eased to the opening zoom.
const int SETTLE_FRAMES = 120;
// The play screen's size in the window.
const int SCREEN_WIDTH = 1024;
const int SCREEN_HEIGHT = 768;
// Where the test copies a level's reference solution to load it.
const char* const SOLUTION_FILE = "savefiles/reference.save";

bool shown(CWidget* w)
{
    for (; w != nullptr; w = w->getParent())
        if (!w->isVisible())
            return false;
    return true;
}

// "fase107.xml" -> "107".
std::string levelCode(const std::string& file)
{
    return file.substr(4, 3);
}

struct SCircle {
    float x, y, r;
};

// A stretch of track on screen: the line from a to b, r thick on each side.
struct SCapsule {
    b2Vec2 a, b;
    float r;
};

float distanceToRect(const b2Vec2& p, const QVX::CRect& r)
{
    const float dx = std::max({r.x - p.x, 0.0f, p.x - (r.x + r.w)});
    const float dy = std::max({r.y - p.y, 0.0f, p.y - (r.y + r.h)});
    return std::hypot(dx, dy);
}

float distanceToSegment(const b2Vec2& p, const b2Vec2& a, const b2Vec2& b)
{
    const b2Vec2 ab = b - a;
    const float length2 = b2Dot(ab, ab);
    const float t = length2 > 0.0f ? std::min(std::max(b2Dot(p - a, ab) / length2, 0.0f), 1.0f) : 0.0f;
    return b2Distance(p, a + t * ab);
}

// Whether the segment from a to b passes through the rectangle (clipped
// against its four sides in turn).
bool crosses(const b2Vec2& a, const b2Vec2& b, const QVX::CRect& r)
{
    float t0 = 0.0f, t1 = 1.0f;
    const b2Vec2 d = b - a;
    const float p[4] = {-d.x, d.x, -d.y, d.y};
    const float q[4] = {a.x - r.x, r.x + r.w - a.x, a.y - r.y, r.y + r.h - a.y};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0.0f) {
            if (q[k] < 0.0f)
                return false;
            continue;
        }
        const float t = q[k] / p[k];
        if (p[k] < 0.0f)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

bool touches(const SCapsule& c, const QVX::CRect& r)
{
    if (crosses(c.a, c.b, r))
        return true;
    const b2Vec2 corners[4] = {b2Vec2(r.x, r.y), b2Vec2(r.x + r.w, r.y), b2Vec2(r.x, r.y + r.h),
                               b2Vec2(r.x + r.w, r.y + r.h)};
    float nearest = std::min(distanceToRect(c.a, r), distanceToRect(c.b, r));
    for (const b2Vec2& corner : corners)
        nearest = std::min(nearest, distanceToSegment(corner, c.a, c.b));
    return nearest < c.r;
}

bool overlaps(const QVX::CRect& a, const QVX::CRect& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool inside(const b2Vec2& p, const QVX::CRect& window)
{
    return p.x >= window.x && p.y >= window.y && p.x <= window.x + window.w && p.y <= window.y + window.h;
}

// What keeps a circle on screen from being seen whole: the window's edge or
// the named rectangles it touches; empty when it is clear.
std::string covering(const SCircle& c, const QVX::CRect& window,
                     const std::vector<std::pair<std::string, QVX::CRect>>& ui)
{
    std::string out;
    if (c.x - c.r < window.x || c.y - c.r < window.y || c.x + c.r > window.x + window.w ||
        c.y + c.r > window.y + window.h)
        out += " the window's edge";
    for (const auto& named : ui)
        if (distanceToRect(b2Vec2(c.x, c.y), named.second) < c.r)
            out += " " + named.first;
    return out;
}

// The play screen's picture as the window holds it, as PNG bytes.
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

    // A world point on screen, in the view's present camera.
    b2Vec2 toScreen(const b2Vec2& p) const
    {
        Zarvoline::CWorldView* view = screen->getWorldView();
        float sx = 0, sy = 0;
        view->getScreenCoords(p.x, p.y, sx, sy);
        const QVX::CRect at = view->getAbsGeom();
        return b2Vec2(at.x + sx, at.y + sy);
    }
    float scale() const
    {
        float scaleX = 0, scaleY = 0;
        screen->getWorldView()->getWorldScale(scaleX, scaleY);
        return std::max(scaleX, scaleY);
    }

    // The entity's vortex on screen, in the view's present camera.
    SCircle onScreen(int32_t uid) const
    {
        Zarvoline::CEntity* point = screen->getWorld()->getEntity(static_cast<unsigned>(uid));
        EXPECT_NE(nullptr, point);
        EXPECT_NE(nullptr, point->getSprite());
        if (point == nullptr || point->getSprite() == nullptr)
            return SCircle{0, 0, 0};
        const QVX::CRect sprite = point->getSprite()->getGeom();
        const Zarvoline::SEntityParms& parms = point->getParms();
        const float reach =
            std::max(sprite.w * std::fabs(parms.spriteScaleX), sprite.h * std::fabs(parms.spriteScaleY)) / 2 +
            std::hypot(parms.spriteOffsetX, parms.spriteOffsetY);
        const b2Vec2 at = toScreen(point->getBody()->GetPosition());
        return SCircle{at.x, at.y, reach * scale()};
    }

    // The box on screen that holds what an entity shows: its shapes and its
    // sprite as the entity draws it (turned with the body, scaled, offset).
    bool bounds(Zarvoline::CEntity& entity, QVX::CRect& out) const
    {
        const b2Body* body = entity.getBody();
        if (body == nullptr)
            return false;
        b2AABB box;
        bool any = false;
        const auto add = [&](const b2Vec2& p) {
            if (!any)
                box.lowerBound = box.upperBound = p;
            box.lowerBound = b2Min(box.lowerBound, p);
            box.upperBound = b2Max(box.upperBound, p);
            any = true;
        };
        for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
            for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
                b2AABB shape;
                f->GetShape()->ComputeAABB(&shape, body->GetTransform(), child);
                add(shape.lowerBound);
                add(shape.upperBound);
            }
        if (CWidget* sprite = entity.getSprite()) {
            const Zarvoline::SEntityParms& parms = entity.getParms();
            const QVX::CRect geom = sprite->getGeom();
            for (const float cx : {-0.5f, 0.5f})
                for (const float cy : {-0.5f, 0.5f}) {
                    const b2Vec2 local((parms.spriteOffsetX + cx * geom.w) * parms.spriteScaleX,
                                       (parms.spriteOffsetY + cy * geom.h) * parms.spriteScaleY);
                    add(body->GetWorldPoint(local));
                }
        }
        if (!any)
            return false;
        const b2Vec2 low = toScreen(box.lowerBound);
        const b2Vec2 high = toScreen(box.upperBound);
        out = QVX::CRect(low.x, low.y, high.x - low.x, high.y - low.y);
        return true;
    }

    // The start and the finish in the opening view, then each in the view
    // that looks at it at the opening zoom (home for the start; the follow
    // camera when the cabin arrives, or the player's pan, for the finish).
    void checkPoints(const std::string& level)
    {
        SCOPED_TRACE(level);
        Zarvoline::CWorldView* view = screen->getWorldView();
        Zarvoline::CWorld* world = screen->getWorld();
        const QVX::CRect window = screen->getRoot()->getAbsGeom();
        const std::vector<std::pair<std::string, QVX::CRect>> ui = interfaceShown();
        const SCircle start = onScreen(world->getStartPointUid());
        const SCircle finish = onScreen(world->getFinishPointUid());
        EXPECT_EQ("", covering(start, window, ui)) << "the start as the level opens";
        EXPECT_EQ("", covering(finish, window, ui)) << "the finish as the level opens";
        const float opening = scale();
        for (const int32_t uid : {world->getStartPointUid(), world->getFinishPointUid()}) {
            const b2Vec2 p = world->getEntity(static_cast<unsigned>(uid))->getBody()->GetPosition();
            view->lookAt(p.x, p.y, opening);
            EXPECT_EQ("", covering(onScreen(uid), window, ui))
                << (uid == world->getStartPointUid() ? "the start" : "the finish") << " looked at";
        }
    }

    // In the opening view: nothing the level places lies under the
    // interface, and its reference solution (loaded last, so the world's
    // own entities are those before it) lies in the window, clear of the
    // interface, every segment that is not erased.
    void checkWay(const std::string& file)
    {
        SCOPED_TRACE(file);
        Zarvoline::CWorld* world = screen->getWorld();
        const QVX::CRect window = screen->getRoot()->getAbsGeom();
        const std::vector<std::pair<std::string, QVX::CRect>> ui = interfaceShown();
        std::string placed;
        for (const auto& entry : world->getEntities()) {
            const int32_t uid = static_cast<int32_t>(entry.first);
            QVX::CRect box;
            if (uid == world->getStartPointUid() || uid == world->getFinishPointUid() || !bounds(*entry.second, box))
                continue;
            for (const auto& named : ui)
                if (overlaps(box, named.second))
                    placed += " entity " + std::to_string(uid) + " (" + entry.second->getParms().spriteFile +
                              ") under " + named.first + ";";
        }
        EXPECT_EQ("", placed) << "what the level places, as it opens";

        home.write(SOLUTION_FILE,
                   zvtest::readFile(zvtest::sourcePath("tests/levels/fase" + levelCode(file) + ".save")));
        ASSERT_TRUE(Zarvoline::ResourceLoader::loadWorldTracks(SOLUTION_FILE, world));
        std::string way;
        for (const auto& entry : world->getEntities()) {
            const auto* track = dynamic_cast<const Zarvoline::CTrack*>(entry.second.get());
            if (track == nullptr)
                continue;
            const b2Body* body = track->getBody();
            unsigned outside = 0, under = 0, segments = 0;
            std::string names;
            for (const Zarvoline::CTrack::SSegmentInfo& s : track->getSegments()) {
                if (s.deleted)
                    continue;
                ++segments;
                const b2Vec2 along = s.halfLength * b2Vec2(std::cos(s.angle), std::sin(s.angle));
                const b2Vec2 centre(s.x, s.y);
                const SCapsule c{toScreen(body->GetWorldPoint(centre - along)),
                                 toScreen(body->GetWorldPoint(centre + along)), s.halfThickness * scale()};
                if (!inside(c.a, window) || !inside(c.b, window))
                    ++outside;
                bool hit = false;
                for (const auto& named : ui)
                    if (touches(c, named.second)) {
                        hit = true;
                        if (names.find(" " + named.first) == std::string::npos)
                            names += " " + named.first;
                    }
                under += hit ? 1 : 0;
            }
            if (outside != 0 || under != 0) {
                const b2Vec2 first = track->getPoints().front();
                way += " the track from " + std::to_string(std::lround(first.x)) + "," +
                       std::to_string(std::lround(first.y)) + ": " + std::to_string(outside) + " of " +
                       std::to_string(segments) + " segments out of the window, " + std::to_string(under) + " under" +
                       names + ";";
            }
        }
        EXPECT_EQ("", way) << "the reference solution, as the level opens";
    }

    // Keeps the screen as it is drawn now as <name>.png in ZV_SCREENSHOTS.
    void keepScreen(const std::string& name)
    {
        if (std::getenv("ZV_SCREENSHOTS") == nullptr)
            return;
        zvtest::GLWindow::clear();
        screen->paint(nullptr);
        zvtest::GLWindow::keepScreenshot(name, SCREEN_WIDTH, SCREEN_HEIGHT);
    }

    zvtest::ProgramStoreScope programStore;
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    zvtest::TempHome home;
    std::unique_ptr<CInGameScreen> screen;
    CAnimManagerNG* anims = CAnimManagerNG::getInstance();
};

// Levels come from the game's one level list, so that a new level is checked
// without a word here. A level with a random pool is opened again as solved,
// when it may draw more passengers and so show more cards. A world larger
// than the view gets no leave: the player must see where to go.
TEST_F(ShippedLevels, StartFinishAndTheWayAreInSightAndClearOfTheInterfaceWhenALevelOpens)
{
    const std::vector<std::string> files = Zarvoline::ResourceLoader::levelFiles();
    ASSERT_FALSE(files.empty());
    for (unsigned level = 0; level < files.size(); ++level) {
        for (const bool solved : {false, true}) {
            open(level, solved);
            ASSERT_NE(nullptr, screen->getWorld()) << files[level];
            const std::string shot = levelCode(files[level]) + (solved ? "_solved" : "");
            keepScreen(shot);
            checkWay(files[level] + (solved ? " solved" : ""));
            keepScreen(shot + "_solution");
            checkPoints(files[level] + (solved ? " solved" : ""));
            if (screen->getWorld()->getParams().randomPool.empty())
                break;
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

// Each world (a page of the player screen: two groups of levels) looks like
// its name: its levels share one background, and no two worlds share one.
TEST_F(ShippedLevels, EachWorldHasABackgroundOfItsOwn)
{
    const std::vector<std::string> files = Zarvoline::ResourceLoader::levelFiles();
    const unsigned levelsPerWorld = 2 * Zarvoline::SPlayerStats::LEVELS_PER_GROUP;
    ASSERT_FALSE(files.empty());
    std::vector<std::string> worlds;
    for (unsigned level = 0; level < files.size(); ++level) {
        open(level, false);
        const std::string background = screen->getWorld()->getParams().background;
        if (level % levelsPerWorld == 0) {
            EXPECT_EQ(0, std::count(worlds.begin(), worlds.end(), background))
                << files[level] << " opens a world with the background of an earlier one, " << background;
            worlds.push_back(background);
        } else {
            EXPECT_EQ(worlds.back(), background) << files[level];
        }
    }
}

} // namespace
