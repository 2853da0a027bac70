// zarvoline-shots: draws the thumbnail of every level of a game home with the
// game's own world view, as the level looks before the first stroke.
//
//   zarvoline-shots HOME
//
// For each "xml/fases/fase<code>.xml" of HOME it writes
// HOME/imagenes/misshots/shot<code>.png, SHOT_WIDTH x SHOT_HEIGHT: the largest
// part of the world of the thumbnail's shape, so that the world fills the
// thumbnail, placed to show the pictures of the start and the finish point
// (between them when it cannot hold both). Needs an X display with OpenGL
// (tools/make_shots.sh runs it under Xvfb). Exit status: 0 written, 2 when a
// level or a file fails.

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/logger.h"
#include "gui/resource_loader.h"
#include "gui/widget.h"
#include "media/fs_manager.h"
#include "media/image_cache.h"
#include "media/png_writer.h"
#include "media/screen.h"
#include "platform/kscommon/atomic_file.h"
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
// The thumbnail shows this share of itself around the pictures of the start
// and finish points, where the world allows.
const float POINT_MARGIN = 0.05f;

// The box a point's picture covers in the world: its sprite at its scale,
// centred on its body; empty at the origin without a point.
b2AABB pointBox(const CWorld& world, int32_t uid)
{
    const CEntity* point = uid >= 0 ? world.getEntity(static_cast<unsigned>(uid)) : nullptr;
    b2AABB box;
    box.lowerBound.Set(0.0f, 0.0f);
    box.upperBound.Set(0.0f, 0.0f);
    if (point == nullptr || point->getBody() == nullptr)
        return box;
    const b2Vec2 p = point->getBody()->GetPosition();
    b2Vec2 half(0.0f, 0.0f);
    if (const CWidget* sprite = point->getSprite())
        half.Set(sprite->getGeom().w / 2 * std::fabs(point->getParms().spriteScaleX),
                 sprite->getGeom().h / 2 * std::fabs(point->getParms().spriteScaleY));
    box.lowerBound = p - half;
    box.upperBound = p + half;
    return box;
}

// Where a part of length `part` goes along a world side of length `side`
// (part <= side), to show the span from `low` to `high`: from `low` on when
// the span fits, else centred on it; always inside the side.
float placePart(float part, float side, float low, float high)
{
    const float from = high - low <= part ? low : (low + high - part) / 2;
    return std::min(std::max(from, 0.0f), side - part);
}

// The part of a W x H world the thumbnail shows, in world units: the largest
// part of the thumbnail's shape inside the world (no part of the thumbnail
// lies outside it), placed to show both points' pictures with a margin, from
// the upper left one's on.
QVX::CRect shotRect(const CWorld& world)
{
    const b2AABB& box = world.getParams().worldBox;
    const float w = box.upperBound.x;
    const float h = box.upperBound.y;
    const float aspect = static_cast<float>(SHOT_WIDTH) / SHOT_HEIGHT;
    const b2AABB start = pointBox(world, world.getStartPointUid());
    const b2AABB finish = pointBox(world, world.getFinishPointUid());
    const float partW = std::min(w, h * aspect);
    QVX::CRect r(0, 0, partW, partW / aspect);
    const float marginX = POINT_MARGIN * r.w;
    const float marginY = POINT_MARGIN * r.h;
    r.x = placePart(r.w, w, std::min(start.lowerBound.x, finish.lowerBound.x) - marginX,
                    std::max(start.upperBound.x, finish.upperBound.x) + marginX);
    r.y = placePart(r.h, h, std::min(start.lowerBound.y, finish.lowerBound.y) - marginY,
                    std::max(start.upperBound.y, finish.upperBound.y) + marginY);
    return r;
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
        const std::string png = readShot();
        view.setWorld(nullptr);
        const std::string code = file.substr(4, 3);
        const std::filesystem::path out = std::filesystem::path(home) / SHOT_DIR / ("shot" + code + ".png");
        std::string error;
        if (!KSCommon::writeFileAtomic(out.string(), png.data(), png.size(), &error))
            throw CException(-13, "zarvoline-shots: Could not write %s: %s \n", out.c_str(), error.c_str());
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
