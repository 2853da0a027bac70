// zarvoline-shots: draws the thumbnail of every level of a game home with the
// game's own world view, as the level looks before the first stroke.
//
//   zarvoline-shots HOME
//
// For each "xml/fases/fase<code>.xml" of HOME it writes
// HOME/imagenes/misshots/shot<code>.png, SHOT_WIDTH x SHOT_HEIGHT: the largest
// part of the world of the thumbnail's shape, from a little before the start
// point on, grown to hold the finish too. Needs an X display with OpenGL
// (tools/make_shots.sh runs it under Xvfb). Exit status: 0 written, 2 when a
// level or a file fails.

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/logger.h"
#include "gui/resource_loader.h"
#include "media/fs_manager.h"
#include "media/image_cache.h"
#include "media/png_writer.h"
#include "media/screen.h"
#include "platform/kscommon/exception.h"
#include "play/world_view.h"
#include "world/entity.h"
#include "world/world.h"
#include "worldfiles/resource_loader.h"

using namespace Zarvoline;

namespace
{

const int EXIT_WRITTEN = 0;
const int EXIT_FAILED = 2;
// Drawn at SHOT_SAMPLES x SHOT_SAMPLES window pixels per thumbnail pixel,
// then averaged.
const int SHOT_WIDTH = 320;
const int SHOT_HEIGHT = 200;
const int SHOT_SAMPLES = 4;
const int WINDOW_WIDTH = SHOT_WIDTH * SHOT_SAMPLES;
const int WINDOW_HEIGHT = SHOT_HEIGHT * SHOT_SAMPLES;
const char* const SHOT_DIR = "imagenes/misshots";
// The thumbnail shows this share of itself before the start point (and
// around both points when it has to hold the finish too).
const float START_MARGIN = 0.1f;

b2Vec2 pointPos(const CWorld& world, int32_t uid)
{
    const CEntity* point = uid >= 0 ? world.getEntity(static_cast<unsigned>(uid)) : nullptr;
    return point && point->getBody() ? point->getBody()->GetPosition() : b2Vec2(0.0f, 0.0f);
}

// Where a part of length `part` goes along a world side of length `side`:
// from `low` on, kept inside the side, or centred on a shorter side.
float placePart(float part, float side, float low)
{
    if (part >= side)
        return (side - part) / 2;
    return std::min(std::max(low, 0.0f), side - part);
}

// The part of a W x H world the thumbnail shows, in world units: the largest
// part of the thumbnail's shape inside the world, from a little before the
// start point on; when that leaves out the finish, a larger part that holds
// both points, up to the whole world (its shorter side centred in the shot).
QVX::CRect shotRect(const CWorld& world)
{
    const b2AABB& box = world.getParams().worldBox;
    const float w = box.upperBound.x;
    const float h = box.upperBound.y;
    const float aspect = static_cast<float>(SHOT_WIDTH) / SHOT_HEIGHT;
    const b2Vec2 start = pointPos(world, world.getStartPointUid());
    const b2Vec2 finish = pointPos(world, world.getFinishPointUid());
    float partW = std::min(w, h * aspect);
    const float marginX = START_MARGIN * partW;
    const float marginY = marginX / aspect;
    const float left = std::min(start.x, finish.x) - marginX;
    const float right = std::max(start.x, finish.x) + marginX;
    const float top = std::min(start.y, finish.y) - marginY;
    const float bottom = std::max(start.y, finish.y) + marginY;
    partW = std::min(std::max({partW, right - left, (bottom - top) * aspect}), std::max(w, h * aspect));
    QVX::CRect r(0, 0, partW, partW / aspect);
    r.x = placePart(r.w, w, left);
    r.y = placePart(r.h, h, top);
    return r;
}

// Clears what the view drew outside the world box of a shot larger than the
// world: the background's layers run on past it.
void clearOutsideWorld(const QVX::CRect& r, float w, float h)
{
    const float pixels = WINDOW_WIDTH / r.w;
    const int left = static_cast<int>(std::lround(-r.x * pixels));
    const int right = static_cast<int>(std::lround((w - r.x) * pixels));
    const int top = static_cast<int>(std::lround(-r.y * pixels));
    const int bottom = static_cast<int>(std::lround((h - r.y) * pixels));
    // Window rectangles from the top-left corner; OpenGL's rows run bottom up.
    const auto clear = [](int x0, int y0, int x1, int y1) {
        if (x1 <= x0 || y1 <= y0)
            return;
        glScissor(x0, WINDOW_HEIGHT - y1, x1 - x0, y1 - y0);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    glEnable(GL_SCISSOR_TEST);
    clear(0, 0, WINDOW_WIDTH, top);
    clear(0, bottom, WINDOW_WIDTH, WINDOW_HEIGHT);
    clear(0, 0, left, WINDOW_HEIGHT);
    clear(right, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    glDisable(GL_SCISSOR_TEST);
}

// The window's pixels averaged down to the thumbnail, top row first.
std::string readShot()
{
    glFinish();
    std::vector<GLubyte> pixels(WINDOW_WIDTH * WINDOW_HEIGHT * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::string rgba;
    rgba.reserve(SHOT_WIDTH * SHOT_HEIGHT * 4);
    for (int y = 0; y < SHOT_HEIGHT; ++y)
        for (int x = 0; x < SHOT_WIDTH; ++x) {
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < SHOT_SAMPLES; ++dy)
                for (int dx = 0; dx < SHOT_SAMPLES; ++dx) {
                    // OpenGL's rows run bottom up.
                    const int row = WINDOW_HEIGHT - 1 - (y * SHOT_SAMPLES + dy);
                    const GLubyte* p = &pixels[(row * WINDOW_WIDTH + x * SHOT_SAMPLES + dx) * 4];
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p[c];
                }
            const int n = SHOT_SAMPLES * SHOT_SAMPLES;
            for (int c = 0; c < 3; ++c)
                rgba += char(sum[c] / n);
            rgba += char(255);
        }
    return QVX::pngBytes(SHOT_WIDTH, SHOT_HEIGHT, rgba);
}

void shoot(const std::string& home, const std::string& file)
{
    std::unique_ptr<CWorld> world = ResourceLoader::loadWorld(home, ResourceLoader::LEVEL_DIR + file, true);
    if (!world)
        throw CException(-13, "zarvoline-shots: Could not load world %s%s \n", ResourceLoader::LEVEL_DIR, file.c_str());
    const QVX::CRect r = shotRect(*world);
    CScreen* screen = CScreen::getInstance();
    screen->setScaleFrom(static_cast<int>(r.w), static_cast<int>(r.h));
    {
        CWorldView view(QVX::CRect(0, 0, r.w, r.h), nullptr, 0, nullptr);
        view.setWorld(world.get());
        view.setWorldOffset(r.x + r.w / 2, r.y + r.h / 2);
        // The scale eases toward the fitted level: let it arrive.
        view.animCamera(60000);
        screen->setClearColor(255, 255, 255, 255);
        screen->clear();
        view.draw();
        clearOutsideWorld(r, world->getParams().worldBox.upperBound.x, world->getParams().worldBox.upperBound.y);
        const std::string png = readShot();
        view.setWorld(nullptr);
        const std::string code = file.substr(4, 3);
        const std::filesystem::path out = std::filesystem::path(home) / SHOT_DIR / ("shot" + code + ".png");
        std::ofstream stream(out, std::ios::binary);
        if (!(stream << png) || !stream.flush())
            throw CException(-13, "zarvoline-shots: Could not write %s \n", out.c_str());
        std::printf("%s\n", out.c_str());
    }
    world.reset();
    CResourceLoader::clearCache();
    CImageCache::getInstance()->clearCache();
}

int run(const std::string& home)
{
    QVX::FsManager* files = QVX::FsManager::getInstance();
    if (!files->addPath(home.c_str(), 0))
        throw CException(-13, "zarvoline-shots: Could not open home %s (%s) \n", home.c_str(), files->getError());
    std::filesystem::create_directories(std::filesystem::path(home) / SHOT_DIR);
    CScreen::getInstance()->init(WINDOW_WIDTH, WINDOW_HEIGHT, 32, false, true);
    for (const std::string& file : ResourceLoader::levelFiles())
        shoot(home, file);
    return EXIT_WRITTEN;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: zarvoline-shots HOME\n", stderr);
        return EXIT_FAILED;
    }
    CLogger::currentLogLevel = 1;
    try {
        return run(argv[1]);
    } catch (const CException& e) {
        std::fprintf(stderr, "%d %s", e.obtenerCodigo(), e.obtenerDescripcion());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zarvoline-shots: %s\n", e.what());
    }
    return EXIT_FAILED;
}
