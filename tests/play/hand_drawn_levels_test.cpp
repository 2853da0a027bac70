// Every shipped level won by hand: its reference route (tests/levels/
// fase<code>.tracks) drawn as a player draws it at the level's opening zoom
// and ridden to its end as the level runner rides. Each drawing goes into a
// fresh world of the level through the world view's widget tree as a hand
// draws: a press at a stroke's first point, a motion to each of its other
// points, a release at its last. Every stroke must become a track, and the
// world thins its points as it thins a player's. (The play screen's other
// widgets stay clear of the route: tests/play/shipped_levels_gl_test.cpp.)
// A pen stroke is a point every few window pixels along the route; an
// accelerating or braking stroke is its two ends, as those tools draw. Every
// point lies on a whole pixel. Two kinds of drawing are counted:
//
// - Careful, a point every 6 pixels: sampled along the whole stroke, or each
//   reference segment cut into the fewest equal steps of at most 6 pixels,
//   both its ends kept; rounded half to even or half away from zero; each of
//   those four variants shifted as a whole by -1, 0 or +1 pixel in x and in
//   y. Each variant wins at least 8 of its 9 drawings.
// - Wobbling, a point every 10 pixels along the stroke, each point (the ends
//   of accelerating and braking strokes too) moved by its own uniform offset
//   of up to J pixels in x and in y, seeded so that every machine draws the
//   same, then rounded and shifted as a whole by (0, 0), (+-2, 0) or
//   (0, +-2): 3 seeds x 5 shifts. J = 1 pixel wins at least 10 of the 15,
//   J = 1.5 pixels at least 7. A seed's five drawings mostly all win or all
//   lose: the shifts matter far less than the wobble.
//
// A ride is deterministic: a drawing made twice (rounding ties are rare) is
// ridden once. One CTest a level: hand_drawn_fase<code>
// (tests/game_levels.cmake). Each level prints a line "summary fase<code>:
// <family> <wins>/<drawings>, ..." (`ctest -R hand_drawn -V | grep summary`
// gives the table of all levels). For tuning a level:
// ZV_HAND_DRAWN_VERBOSE=1 prints every drawing's outcome, with the
// passengers' scores and why a lost ride ended; ZV_HAND_DRAWN_SHIFT=N also
// draws the careful variants at every shift from -N to N pixels, and
// ZV_HAND_DRAWN_SEEDS=S the wobbling ones with S seeds (the wins of all of
// them printed in parentheses; only the drawings above count for the test);
// ZV_HAND_DRAWN_SPACING=P draws the careful variants a point every P pixels
// instead of 6, to see how near a level is to its edge.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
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
#include "world/track.h"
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
// A frame of the play screen while the camera eases to the opening zoom.
const unsigned FRAME_MS = 16;

// Careful drawings: window pixels between two points, the shifts that count
// (-1 to 1 pixel on each axis) and the wins each variant needs of them.
const int CAREFUL_SPACING = 6;
const int CAREFUL_SHIFT = 1;
const int CAREFUL_REQUIRED_WINS = 8;
// Wobbling drawings: window pixels between two points, the seeds that count
// and the shift of the whole drawing along an axis.
const float WOBBLE_SPACING = 10.0f;
const int WOBBLE_SEEDS = 3;
const int WOBBLE_SHIFT = 2;

struct SPixel {
    int x, y;
    bool operator==(const SPixel& o) const { return x == o.x && y == o.y; }
};

// A reference track on the opening view: its tool and its points in window
// pixels, not yet rounded.
struct SViewLine {
    CWorldView::ETool tool;
    std::vector<b2Vec2> points;
    int line = 0;
};

// A stroke in window pixels and the tool that draws it.
struct SStroke {
    CWorldView::ETool tool;
    std::vector<SPixel> pixels;
    int line = 0;
};

enum class ESampling { ALONG_STROKE, PER_SEGMENT };
enum class ERounding { HALF_TO_EVEN, HALF_AWAY_FROM_ZERO };

// A family of drawings: how each is made, which of them count and how many
// of those must win.
struct SFamily {
    std::string name;
    ESampling sampling = ESampling::ALONG_STROKE;
    float spacing = 0.0f;
    ERounding rounding = ERounding::HALF_AWAY_FROM_ZERO;
    // The largest offset of a point on each axis, in pixels; 0 draws the
    // route as it is.
    double wobble = 0.0;
    std::vector<SPixel> shifts;
    int seeds = 1;
    int required = 0;
    // The wobble's first seed: each family draws offsets of its own.
    unsigned firstSeed = 0;
};

// One drawing of a family: its wobble's seed (counted from 1) and its shift.
struct SDrawing {
    unsigned seed;
    SPixel shift;
    bool counted;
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

// Every shift of up to reach pixels on each axis.
std::vector<SPixel> squareShifts(int reach)
{
    std::vector<SPixel> shifts;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            shifts.push_back({dx, dy});
    return shifts;
}

// A careful variant: a point every spacing pixels, shifted by up to
// CAREFUL_SHIFT.
SFamily careful(int spacing, ESampling sampling, ERounding rounding)
{
    SFamily family;
    family.name = std::to_string(spacing) + "px-" + (sampling == ESampling::ALONG_STROKE ? "length" : "segment") +
                  (rounding == ERounding::HALF_TO_EVEN ? "-even" : "-away");
    family.sampling = sampling;
    family.spacing = static_cast<float>(spacing);
    family.rounding = rounding;
    family.shifts = squareShifts(CAREFUL_SHIFT);
    family.required = CAREFUL_REQUIRED_WINS;
    return family;
}

// A wobbling family: offsets of up to wobble pixels, WOBBLE_SEEDS seeds from
// firstSeed.
SFamily wobbling(const std::string& name, double wobble, int required, unsigned firstSeed)
{
    SFamily family;
    family.name = name;
    family.spacing = WOBBLE_SPACING;
    family.wobble = wobble;
    family.shifts = {{0, 0}, {WOBBLE_SHIFT, 0}, {-WOBBLE_SHIFT, 0}, {0, WOBBLE_SHIFT}, {0, -WOBBLE_SHIFT}};
    family.seeds = WOBBLE_SEEDS;
    family.required = required;
    family.firstSeed = firstSeed;
    return family;
}

// The families counted for the test: the careful variants, a point every
// spacing pixels (6 unless tuning asks otherwise), then the wobbling ones.
std::vector<SFamily> countedFamilies(int spacing)
{
    return {
        careful(spacing, ESampling::ALONG_STROKE, ERounding::HALF_TO_EVEN),
        careful(spacing, ESampling::ALONG_STROKE, ERounding::HALF_AWAY_FROM_ZERO),
        careful(spacing, ESampling::PER_SEGMENT, ERounding::HALF_TO_EVEN),
        careful(spacing, ESampling::PER_SEGMENT, ERounding::HALF_AWAY_FROM_ZERO),
        wobbling("J1.0", 1.0, 10, 1001),
        wobbling("J1.5", 1.5, 7, 1501),
    };
}

// The family's drawings: the counted ones first, then those tuning asks for
// besides (careful variants shifted by up to reach pixels, wobbling ones
// with up to seeds seeds).
std::vector<SDrawing> drawingsOf(const SFamily& family, int reach, int seeds)
{
    std::vector<SDrawing> drawings;
    for (int seed = 1; seed <= family.seeds; ++seed)
        for (const SPixel& shift : family.shifts)
            drawings.push_back({static_cast<unsigned>(seed), shift, true});
    if (family.wobble > 0.0) {
        for (int seed = family.seeds + 1; seed <= seeds; ++seed)
            for (const SPixel& shift : family.shifts)
                drawings.push_back({static_cast<unsigned>(seed), shift, false});
    } else {
        for (const SPixel& shift : squareShifts(reach))
            if (std::find(family.shifts.begin(), family.shifts.end(), shift) == family.shifts.end())
                drawings.push_back({1, shift, false});
    }
    return drawings;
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

// Each segment of the line cut into the fewest equal steps of at most
// spacing; every point of the line is kept.
std::vector<b2Vec2> stepsOfEachSegment(const std::vector<b2Vec2>& line, float spacing)
{
    std::vector<b2Vec2> out(1, line.front());
    for (size_t i = 1; i < line.size(); ++i) {
        const b2Vec2 a = line[i - 1];
        const b2Vec2 d = line[i] - a;
        const int steps = std::max(1, static_cast<int>(std::ceil(d.Length() / spacing)));
        for (int k = 1; k <= steps; ++k)
            out.push_back(a + (static_cast<float>(k) / static_cast<float>(steps)) * d);
    }
    return out;
}

int roundToPixel(double v, ERounding rounding)
{
    if (rounding == ERounding::HALF_AWAY_FROM_ZERO)
        return static_cast<int>(std::lround(v));
    const double below = std::floor(v);
    const double rest = v - below;
    const bool up = rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0.0);
    return static_cast<int>(up ? below + 1.0 : below);
}

// An offset in [-most, most] from the generator: its 32-bit output mapped by
// hand, so that every standard library draws the same.
double offsetOf(std::mt19937& random, double most)
{
    return most * (2.0 * static_cast<double>(random()) / 4294967295.0 - 1.0);
}

// The drawing's strokes: each line sampled, its points wobbled (a stream of
// offsets over the whole drawing, x then y of each point), rounded and
// shifted, without repeats (the pointer reports no motion that does not
// move).
std::vector<SStroke> strokesOf(const std::vector<SViewLine>& route, const SFamily& family, const SDrawing& drawing)
{
    std::mt19937 random(family.firstSeed + drawing.seed - 1);
    std::vector<SStroke> strokes;
    for (const SViewLine& line : route) {
        std::vector<b2Vec2> points = line.points;
        if (line.tool == CWorldView::TOOL_PEN)
            points = family.sampling == ESampling::ALONG_STROKE ? alongEvery(points, family.spacing)
                                                                : stepsOfEachSegment(points, family.spacing);
        SStroke stroke;
        stroke.tool = line.tool;
        stroke.line = line.line;
        for (const b2Vec2& p : points) {
            double x = p.x;
            double y = p.y;
            if (family.wobble > 0.0) {
                x += offsetOf(random, family.wobble);
                y += offsetOf(random, family.wobble);
            }
            const SPixel pixel = {roundToPixel(x, family.rounding) + drawing.shift.x,
                                  roundToPixel(y, family.rounding) + drawing.shift.y};
            if (stroke.pixels.empty() || !(stroke.pixels.back() == pixel))
                stroke.pixels.push_back(pixel);
        }
        strokes.push_back(stroke);
    }
    return strokes;
}

// The same drawing rides the same: a key to ride each drawing once.
std::string keyOf(const std::vector<SStroke>& strokes)
{
    std::string key;
    for (const SStroke& stroke : strokes) {
        key += std::to_string(stroke.tool) + ":";
        for (const SPixel& p : stroke.pixels)
            key += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
        key += ";";
    }
    return key;
}

int trackCount(const CWorld& world)
{
    int count = 0;
    for (const auto& entry : world.getEntities())
        count += dynamic_cast<const Zarvoline::CTrack*>(entry.second.get()) != nullptr ? 1 : 0;
    return count;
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
        CMouseState::setSource(&zvtest::heldPointerState);
    }
    void TearDown() override
    {
        CMouseState::setSource(nullptr);
        zvtest::heldPointer = {};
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

    // The route's points on the opening view of the level.
    std::vector<SViewLine> onOpeningView(const std::vector<SPolyline>& route) const
    {
        std::vector<SViewLine> lines;
        SOpenedLevel level = open();
        if (!level.world)
            return lines;
        for (const SPolyline& line : route) {
            SViewLine onView;
            onView.tool = line.kind == "acc"   ? CWorldView::TOOL_ACCEL
                          : line.kind == "dec" ? CWorldView::TOOL_DECEL
                                               : CWorldView::TOOL_PEN;
            onView.line = line.line;
            for (const b2Vec2& p : line.points) {
                b2Vec2 s;
                level.view->getScreenCoords(p.x, p.y, s.x, s.y);
                onView.points.push_back(s);
            }
            lines.push_back(onView);
        }
        return lines;
    }

    void send(CWidget& root, SDL_Event e) { root.handleEvent(e, 0, 0); }

    // Presses at the stroke's first pixel, moves through the others and
    // releases at the last, as the pointer reports a drag (the left button
    // held meanwhile); the stroke must lie in the view and become a track,
    // as a player sees it become one.
    void draw(SOpenedLevel& level, const SStroke& stroke)
    {
        for (const SPixel& p : stroke.pixels)
            if (p.x < 0 || p.y < 0 || p.x >= VIEW_WIDTH || p.y >= VIEW_HEIGHT) {
                ADD_FAILURE() << "line " << stroke.line << ": (" << p.x << ", " << p.y
                              << ") is outside the opening view";
                return;
            }
        if (stroke.pixels.size() < 2) {
            ADD_FAILURE() << "line " << stroke.line << ": a stroke of one pixel";
            return;
        }
        const int tracksBefore = trackCount(*level.world);
        level.view->setTool(stroke.tool);
        const SPixel first = stroke.pixels.front();
        zvtest::heldPointer = {SDL_BUTTON(SDL_BUTTON_LEFT), first.x, first.y};
        send(*level.root, zvtest::press(first.x, first.y));
        SPixel at = first;
        for (size_t i = 1; i < stroke.pixels.size(); ++i) {
            const SPixel p = stroke.pixels[i];
            zvtest::heldPointer.x = p.x;
            zvtest::heldPointer.y = p.y;
            send(*level.root, zvtest::motion(p.x, p.y, p.x - at.x, p.y - at.y));
            at = p;
        }
        zvtest::heldPointer.buttons = 0;
        send(*level.root, zvtest::release(at.x, at.y));
        if (trackCount(*level.world) != tracksBefore + 1)
            ADD_FAILURE() << "line " << stroke.line << ": the stroke made no track";
    }

    // The strokes drawn into a fresh opening of the level and ridden to the
    // end; a drawing ridden before is not ridden again.
    SOutcome drawAndRide(const std::vector<SStroke>& strokes)
    {
        const std::string key = keyOf(strokes);
        const auto ridden = m_ridden.find(key);
        if (ridden != m_ridden.end())
            return ridden->second;
        SOutcome outcome;
        SOpenedLevel level = open();
        if (!level.world)
            return outcome;
        for (const SStroke& stroke : strokes) {
            draw(level, stroke);
            if (HasFailure())
                return outcome;
        }
        level.view->setWorld(nullptr);
        Zarvoline::Ride::playToEnd(*level.world, Zarvoline::Ride::DEFAULT_LIMIT_MS);
        outcome.won = level.world->getState() == Zarvoline::WS_SUCCESS;
        outcome.text = describeEnd(*level.world);
        m_ridden[key] = outcome;
        return outcome;
    }

    // A family's wins: of its counted drawings, and of all it drew.
    struct STally {
        int wins = 0;
        int drawings = 0;
        int allWins = 0;
        int allDrawings = 0;
        std::string losses;
    };
    STally rideFamily(const std::vector<SViewLine>& route, const SFamily& family, int reach, int seeds, bool verbose)
    {
        STally tally;
        for (const SDrawing& drawing : drawingsOf(family, reach, seeds)) {
            const SOutcome outcome = drawAndRide(strokesOf(route, family, drawing));
            if (HasFailure())
                return tally;
            std::string line = "  " + family.name;
            if (family.wobble > 0.0)
                line += " seed " + std::to_string(drawing.seed);
            line += " shift (" + std::to_string(drawing.shift.x) + ", " + std::to_string(drawing.shift.y) +
                    "): " + outcome.text;
            if (verbose)
                std::printf("%s%s\n", line.c_str(), drawing.counted ? "" : " (not counted)");
            ++tally.allDrawings;
            tally.allWins += outcome.won ? 1 : 0;
            if (drawing.counted) {
                ++tally.drawings;
                tally.wins += outcome.won ? 1 : 0;
                if (!outcome.won)
                    tally.losses += line + "\n";
            }
        }
        return tally;
    }

    // "<family> <wins>/<drawings>", and the wins of all drawn in parentheses
    // when tuning drew more.
    static std::string countsOf(const SFamily& family, const STally& tally, int reach, int seeds)
    {
        std::string counts = family.name + " " + std::to_string(tally.wins) + "/" + std::to_string(tally.drawings);
        if (tally.allDrawings > tally.drawings)
            counts += " (" +
                      (family.wobble > 0.0 ? std::to_string(seeds) + " seeds" : "to " + std::to_string(reach) + " px") +
                      ": " + std::to_string(tally.allWins) + "/" + std::to_string(tally.allDrawings) + ")";
        return counts;
    }

    zvtest::ProgramStoreScope m_store;
    std::map<std::string, SOutcome> m_ridden;
};

TEST_P(HandDrawnLevel, TheReferenceRouteWinsDrawnByHand)
{
    const std::string code = levelCode(GetParam());
    const std::vector<SPolyline> route =
        Zarvoline::Polylines::read(zvtest::sourcePath("tests/levels/" + code + ".tracks"));
    for (const SPolyline& line : route)
        ASSERT_TRUE(line.erased.empty()) << "line " << line.line << ": a hand drawing erases nothing";
    const std::vector<SViewLine> onView = onOpeningView(route);
    ASSERT_FALSE(HasFailure());

    const bool verbose = envInt("ZV_HAND_DRAWN_VERBOSE", 0) != 0;
    const int reach = std::max(CAREFUL_SHIFT, envInt("ZV_HAND_DRAWN_SHIFT", CAREFUL_SHIFT));
    const int seeds = std::max(WOBBLE_SEEDS, envInt("ZV_HAND_DRAWN_SEEDS", WOBBLE_SEEDS));
    const int spacing = std::max(1, envInt("ZV_HAND_DRAWN_SPACING", CAREFUL_SPACING));
    std::string summary = "summary " + code + ":";
    std::vector<std::pair<SFamily, STally>> tallies;
    for (const SFamily& family : countedFamilies(spacing)) {
        const STally tally = rideFamily(onView, family, reach, seeds, verbose);
        if (HasFailure())
            return;
        summary += (tallies.empty() ? " " : ", ") + countsOf(family, tally, reach, seeds);
        tallies.emplace_back(family, tally);
    }
    std::printf("%s\n", summary.c_str());
    std::fflush(stdout);
    for (const auto& [family, tally] : tallies)
        EXPECT_GE(tally.wins, family.required)
            << code << " " << family.name << " wins " << tally.wins << " of " << tally.drawings << " drawings; lost:\n"
            << tally.losses;
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, HandDrawnLevel, ::testing::ValuesIn(zvtest::shippedLevelFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return levelCode(info.param); });

} // namespace
