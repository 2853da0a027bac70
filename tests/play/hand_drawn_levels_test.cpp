// Every shipped level won by hand: its reference route (tests/levels/
// fase<code>.tracks) drawn as a careful player draws it at the level's
// opening zoom, a point every 6 window pixels, each on a whole pixel, the
// whole drawing shifted by -1, 0 or +1 pixel in x and in y. Each of the nine
// drawings goes through the world view's mouse handling into a fresh world
// of the level and is ridden to its end as the level runner rides; at least
// eight of the nine must win.
//
// One CTest a level: hand_drawn_fase<code> (tests/game_levels.cmake). For
// tuning a level: ZV_HAND_DRAWN_VERBOSE=1 prints every drawing's outcome,
// with the passengers' scores and why a lost ride ended; ZV_HAND_DRAWN_SHIFT=N
// draws every shift from -N to N pixels (printed; only the nine of -1 to 1
// count for the test); ZV_HAND_DRAWN_SPACING=P draws a point every P pixels
// instead of 6, to see how near a level is to its edge.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/logger.h"
#include "gui/mouse_state.h"
#include "gui/resource_loader.h"
#include "gui/widget_tree.h"
#include "media/fs_manager.h"
#include "media/screen.h"
#include "play/world_view.h"
#include "tests/support/event_probe.h"
#include "tests/support/program_store.h"
#include "tests/support/shipped_levels.h"
#include "tests/support/temp_dir.h"
#include "world/passenger.h"
#include "world/ride.h"
#include "world/world.h"
#include "worldfiles/polylines.h"
#include "worldfiles/resource_loader.h"

using Zarvoline::CWorld;
using Zarvoline::CWorldView;
using Zarvoline::SPolyline;

namespace
{

// The play screen's world view fills its window (data/gui/in_game.xml).
const int VIEW_WIDTH = 1024;
const int VIEW_HEIGHT = 768;
// Window pixels between two points of a drawn stroke.
const int POINT_SPACING = 6;
// The shifts that count: -1 to 1 pixel on each axis, of which all but one
// drawing must win.
const int COUNTED_SHIFT = 1;
const int COUNTED_DRAWINGS = (2 * COUNTED_SHIFT + 1) * (2 * COUNTED_SHIFT + 1);
const int REQUIRED_WINS = COUNTED_DRAWINGS - 1;
// A frame of the play screen while the camera eases to the opening zoom.
const unsigned FRAME_MS = 16;

// The left button is held while a stroke is drawn.
Uint8 g_held = 0;
Uint8 heldButtons(int*, int*)
{
    return g_held;
}

struct SPixel {
    int x, y;
    bool operator==(const SPixel& o) const { return x == o.x && y == o.y; }
};

// A stroke in window pixels and the tool that draws it.
struct SStroke {
    CWorldView::ETool tool;
    std::vector<SPixel> pixels;
};

struct SOutcome {
    bool won = false;
    std::string text;
};

std::string levelCode(const std::string& file)
{
    return file.substr(0, file.size() - 4);
}

int envInt(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

// Points every spacing along the line from its first point, and its last.
std::vector<b2Vec2> alongEvery(const std::vector<b2Vec2>& line, float spacing)
{
    std::vector<b2Vec2> out(1, line.front());
    float next = spacing;
    float travelled = 0.0f;
    for (size_t i = 1; i < line.size(); ++i) {
        const b2Vec2 a = line[i - 1];
        const b2Vec2 d = line[i] - a;
        const float length = d.Length();
        for (; next <= travelled + length; next += spacing)
            out.push_back(a + ((next - travelled) / length) * d);
        travelled += length;
    }
    if ((out.back() - line.back()).LengthSquared() > 0.0f)
        out.push_back(line.back());
    return out;
}

// The window pixels a player's stroke passes for the polyline: the view's
// positions of its points (a pen's every spacing along it, a straight tool's
// two ends) rounded and shifted, without repeats (the pointer reports
// no motion that does not move).
SStroke strokeOf(const CWorldView& view, const SPolyline& line, float spacing, int dx, int dy)
{
    SStroke stroke;
    stroke.tool = line.kind == "acc"   ? CWorldView::TOOL_ACCEL
                  : line.kind == "dec" ? CWorldView::TOOL_DECEL
                                       : CWorldView::TOOL_PEN;
    std::vector<b2Vec2> onView;
    for (const b2Vec2& p : line.points) {
        b2Vec2 s;
        view.getScreenCoords(p.x, p.y, s.x, s.y);
        onView.push_back(s);
    }
    if (stroke.tool == CWorldView::TOOL_PEN)
        onView = alongEvery(onView, spacing);
    for (const b2Vec2& s : onView) {
        const SPixel pixel = {static_cast<int>(std::lround(s.x)) + dx, static_cast<int>(std::lround(s.y)) + dy};
        if (stroke.pixels.empty() || !(stroke.pixels.back() == pixel))
            stroke.pixels.push_back(pixel);
    }
    return stroke;
}

std::string describePassengers(const CWorld& world)
{
    std::string out;
    char score[32];
    for (const auto& passenger : world.getPassengers()) {
        std::snprintf(score, sizeof score, " %.0f%%", static_cast<double>(passenger->getScore()));
        out += " " + Zarvoline::ResourceLoader::getPassengerTypeName(passenger->getInfo().type) + score;
    }
    return out;
}

// How a ride ended, as the world tells it, and the passengers' scores.
std::string describeEnd(const CWorld& world)
{
    const b2Vec2 at = world.getTriskelionPos();
    char where[64];
    std::snprintf(where, sizeof where, " at (%.0f, %.0f)", static_cast<double>(at.x), static_cast<double>(at.y));
    std::string why;
    if (world.getState() == Zarvoline::WS_SUCCESS) {
        why = "won";
    } else if (world.getState() != Zarvoline::WS_FAILED) {
        why = std::string("lost: out of time") + where;
    } else {
        switch (world.getLossReason()) {
        case Zarvoline::LR_UNSATISFIED:
            why = "lost: at the finish, not every passenger satisfied";
            break;
        case Zarvoline::LR_OUT_OF_WORLD:
            why = std::string("lost: the cabin left the world") + where;
            break;
        case Zarvoline::LR_SHOCKED:
            why = std::string("lost: the cabin was shocked") + where;
            break;
        default:
            why = std::string("lost") + where;
            break;
        }
    }
    return why + ";" + describePassengers(world);
}

class HandDrawnLevel : public ::testing::TestWithParam<std::string>
{
protected:
    static void SetUpTestSuite()
    {
        // Entities and views without sprites: no window here.
        CScreen::st_noGLContext = true;
        // Warnings and errors, as the level runner; a trace line for every
        // world loaded would bury the outcomes.
        CLogger::currentLogLevel = 2;
        ASSERT_NE(0, QVX::FsManager::getInstance()->addPath(zvtest::sourcePath("data").c_str(), 0));
    }

    void SetUp() override
    {
        zvtest::resetWidgetStatics();
        CMouseState::setSource(&heldButtons);
    }
    void TearDown() override
    {
        CMouseState::setSource(nullptr);
        CResourceLoader::clearCache();
        zvtest::resetWidgetStatics();
    }

    std::unique_ptr<CWorld> loadLevel() const
    {
        std::unique_ptr<CWorld> world =
            Zarvoline::ResourceLoader::loadWorld("", Zarvoline::ResourceLoader::LEVEL_DIR + GetParam(), true);
        if (!world)
            ADD_FAILURE() << GetParam() << " does not load";
        return world;
    }

    // The level opened in a play screen's world view, the camera settled.
    struct SOpenedLevel {
        std::unique_ptr<CWorld> world;
        WidgetTreePtr root;
        CWorldView* view = nullptr;
    };
    SOpenedLevel open() const
    {
        SOpenedLevel level;
        level.world = loadLevel();
        level.root.reset(new CWidget(QVX::CRect(0, 0, VIEW_WIDTH, VIEW_HEIGHT), nullptr, 0));
        level.view = new CWorldView(QVX::CRect(0, 0, VIEW_WIDTH, VIEW_HEIGHT), nullptr, 0, nullptr);
        level.root->addWidget(level.view, "worldView");
        level.view->setWorld(level.world.get());
        while (level.view->isMoving())
            level.view->animCamera(FRAME_MS);
        return level;
    }

    void send(CWidget& root, SDL_Event e) { root.handleEvent(e, 0, 0); }

    // Presses at the stroke's first pixel, moves through the others and
    // releases at the last, as the pointer reports a drag.
    void draw(SOpenedLevel& level, const SStroke& stroke)
    {
        level.view->setTool(stroke.tool);
        const SPixel first = stroke.pixels.front();
        g_held = SDL_BUTTON(SDL_BUTTON_LEFT);
        send(*level.root, zvtest::press(first.x, first.y));
        SPixel at = first;
        for (size_t i = 1; i < stroke.pixels.size(); ++i) {
            const SPixel p = stroke.pixels[i];
            send(*level.root, zvtest::motion(p.x, p.y, p.x - at.x, p.y - at.y));
            at = p;
        }
        g_held = 0;
        send(*level.root, zvtest::release(at.x, at.y));
    }

    // The route drawn with the shift into a fresh opening of the level and
    // ridden to its end.
    SOutcome drawAndRide(const std::vector<SPolyline>& route, float spacing, int dx, int dy)
    {
        SOutcome outcome;
        SOpenedLevel level = open();
        if (!level.world)
            return outcome;
        for (const SPolyline& line : route) {
            const SStroke stroke = strokeOf(*level.view, line, spacing, dx, dy);
            for (const SPixel& p : stroke.pixels)
                if (p.x < 0 || p.y < 0 || p.x >= VIEW_WIDTH || p.y >= VIEW_HEIGHT) {
                    ADD_FAILURE() << "line " << line.line << ": (" << p.x << ", " << p.y
                                  << ") is outside the opening view";
                    return outcome;
                }
            if (stroke.pixels.size() < 2) {
                ADD_FAILURE() << "line " << line.line << ": a stroke of one pixel";
                return outcome;
            }
            draw(level, stroke);
        }
        level.view->setWorld(nullptr);
        Zarvoline::Ride::playToEnd(*level.world, Zarvoline::Ride::DEFAULT_LIMIT_MS);
        outcome.won = level.world->getState() == Zarvoline::WS_SUCCESS;
        outcome.text = describeEnd(*level.world);
        return outcome;
    }

    zvtest::ProgramStoreScope m_store;
};

TEST_P(HandDrawnLevel, TheReferenceRouteWinsDrawnByHand)
{
    const std::string code = levelCode(GetParam());
    const std::vector<SPolyline> route =
        Zarvoline::Polylines::read(zvtest::sourcePath("tests/levels/" + code + ".tracks"));
    for (const SPolyline& line : route)
        ASSERT_TRUE(line.erased.empty()) << "line " << line.line << ": a hand drawing erases nothing";

    const bool verbose = envInt("ZV_HAND_DRAWN_VERBOSE", 0) != 0;
    const int reach = std::max(COUNTED_SHIFT, envInt("ZV_HAND_DRAWN_SHIFT", COUNTED_SHIFT));
    const float spacing = static_cast<float>(std::max(1, envInt("ZV_HAND_DRAWN_SPACING", POINT_SPACING)));
    int wins = 0;
    int widerWins = 0;
    int widerDrawings = 0;
    std::string losses;
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const SOutcome outcome = drawAndRide(route, spacing, dx, dy);
            if (HasFailure())
                return;
            const bool counted = std::abs(dx) <= COUNTED_SHIFT && std::abs(dy) <= COUNTED_SHIFT;
            const std::string line =
                "  shift (" + std::to_string(dx) + ", " + std::to_string(dy) + "): " + outcome.text;
            if (verbose)
                std::printf("%s%s\n", line.c_str(), counted ? "" : " (not counted)");
            if (counted) {
                wins += outcome.won ? 1 : 0;
                if (!outcome.won)
                    losses += line + "\n";
            } else {
                ++widerDrawings;
                widerWins += outcome.won ? 1 : 0;
            }
        }
    }
    std::printf("%s: %d of %d drawings win", code.c_str(), wins, COUNTED_DRAWINGS);
    if (widerDrawings > 0)
        std::printf("; shifts of %d to %d pixels: %d of %d", COUNTED_SHIFT + 1, reach, widerWins, widerDrawings);
    std::printf("\n");
    std::fflush(stdout);
    EXPECT_GE(wins, REQUIRED_WINS) << code << " wins " << wins << " of " << COUNTED_DRAWINGS << " drawings; lost:\n"
                                   << losses;
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, HandDrawnLevel, ::testing::ValuesIn(zvtest::shippedLevelFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return levelCode(info.param); });

} // namespace
