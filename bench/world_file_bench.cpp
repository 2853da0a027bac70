// Loading a world file of 200 entities with their sprites and images with
// ResourceLoader::loadWorld, in an OpenGL window, next to the same work done
// the simplest fast way (TinyXML, raw Box2D bodies, each image decoded once
// with SDL_image and uploaded as a texture), in turn in the same process and
// as many times each, and the ratio of the two.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <SDL_image.h>
#include <box2d/box2d.h>
#include <tinyxml.h>

#include "bench/bench_timing.h"
#include "bench/bench_window.h"
#include "core/logger.h"
#include "gui/widget.h"
#include "media/fs_manager.h"
#include "tests/support/temp_dir.h"
#include "world/entity.h"
#include "world/world.h"
#include "worldfiles/resource_loader.h"

namespace
{

using zvbench::median;
using zvbench::timed;

// The start and finish points count too, so worldFile writes 198 more and loadWithTheGame expects
// exactly this many entities back.
const int ENTITIES = 200;
// main writes the generated world under this relative name, and both loaders read it back by the
// same name.
const char* const PATH = "xml/fases/fase_bench.xml";
// Sprites of the game's own data, each with its image.
const char* const SPRITES[] = {"imagenes/roca.xml", "imagenes/mina.xml", "imagenes/columna.xml", "imagenes/barrera.xml",
                               "imagenes/penasco.xml"};

// Start, finish, and obstacles and entities of every shape kind, some moving.
std::string worldFile()
{
    std::string text =
        "<?xml version=\"1.0\"?>\n<world background=\"sky\">\n<options>\n<size w=\"8000\" h=\"6000\" />\n"
        "<gravity x=\"0\" y=\"10\" />\n<simulation time_factor=\"1\" initial_zoom=\"2\" />\n"
        "<name>Bench</name>\n<desc>Two hundred entities</desc>\n</options>\n<passengers>\n"
        "<passenger type=\"speedy\" limit=\"10\" />\n<passenger type=\"loop\" limit=\"3\" />\n"
        "</passengers>\n<entities>\n<start><position x=\"100\" y=\"100\" /></start>\n"
        "<finish><position x=\"7900\" y=\"100\" /></finish>\n";
    // Starts at 2 because start and finish are already written. Twenty columns and ten rows keep
    // the positions inside the 8000 by 6000 world: the last one, i = 199, lands at x = 200 + 19 *
    // 380 = 7420 and y = 300 + 9 * 560 = 5340.
    for (int i = 2; i < ENTITIES; ++i) {
        const std::string x = std::to_string(200 + (i % 20) * 380), y = std::to_string(300 + (i / 20) * 560);
        const char* kind = i % 3 == 0 ? "entity" : "obstacle";
        // The box has density 1 for odd i and 0 for even i, while the circle and polygon name no
        // density. In makeBody that one box decides whether the body is dynamic, so odd entities
        // move and even ones stay static.
        text += std::string("<") + kind + ">\n<position x=\"" + x + "\" y=\"" + y + "\" angle=\"" +
                std::to_string(i % 90) + "\" />\n<options mortal=\"" + (i % 7 == 0 ? "true" : "false") +
                "\" linear_damp=\"0.1\" />\n<shapes>\n<box w=\"40\" h=\"8\" density=\"" + (i % 2 ? "1" : "0") +
                "\" friction=\"0.5\" />\n<circle radius=\"12\" x=\"30\" friction=\"0.3\" />\n"
                "<polygon friction=\"0.4\"><vertex x=\"0\" y=\"0\" /><vertex x=\"20\" y=\"0\" />"
                "<vertex x=\"25\" y=\"15\" /><vertex x=\"10\" y=\"25\" /><vertex x=\"-5\" y=\"15\" /></polygon>\n"
                "</shapes>\n<sprite file=\"" +
                SPRITES[i % 5] + "\" xscale=\"1\" yscale=\"1\" />\n";
        // Two waypoints, the entity's own position and a point 100 units further along y. For i =
        // 45 they are (2100, 1420) and (2100, 1520).
        if (i % 5 == 0)
            text += "<waypoints><point x=\"" + x + "\" y=\"" + y + "\" time=\"1\" /><point x=\"" + x + "\" y=\"" +
                    std::to_string(400 + (i / 20) * 560) + "\" time=\"2\" angle=\"45\" /></waypoints>\n";
        text += std::string("</") + kind + ">\n";
    }
    return text + "</entities>\n</world>\n";
}

// Seconds per load, gathered over the rounds by BM_LoadWorld and read by main once the benchmarks
// are done.
std::vector<double> loadTimes;
std::vector<double> referenceTimes;

float attribute(const TiXmlElement* element, const char* name)
{
    // TinyXML leaves the value untouched when the attribute is missing, so it reads as 0. The
    // generated file relies on this: its circles have no y, its polygons no density, and its start
    // and finish no angle.
    double value = 0;
    element->QueryDoubleAttribute(name, &value);
    return static_cast<float>(value);
}

// One Box2D body per entity element, with its shapes.
void makeBody(b2World& world, const TiXmlElement* entity)
{
    b2BodyDef def;
    if (const TiXmlElement* position = entity->FirstChildElement("position")) {
        def.position.Set(attribute(position, "x"), attribute(position, "y"));
        // The file gives degrees and Box2D takes radians: 45 becomes about 0.785.
        def.angle = attribute(position, "angle") * b2_pi / 180.0f;
    }
    const TiXmlElement* shapes = entity->FirstChildElement("shapes");
    // The type has to be settled before CreateBody, so the shapes are walked once for their
    // densities and again for the fixtures. One shape with a positive density is enough to make
    // the body dynamic. Start and finish have no shapes element, so both loops are skipped and
    // they become static bodies without fixtures.
    for (const TiXmlElement* s = shapes ? shapes->FirstChildElement() : nullptr; s; s = s->NextSiblingElement())
        if (attribute(s, "density") > 0.0f)
            def.type = b2_dynamicBody;
    b2Body* body = world.CreateBody(&def);
    for (const TiXmlElement* s = shapes ? shapes->FirstChildElement() : nullptr; s; s = s->NextSiblingElement()) {
        const std::string kind = s->Value();
        b2PolygonShape polygon;
        b2CircleShape circle;
        // Points at one of the two locals above. CreateFixture clones the shape, so they need to
        // live no longer than this pass of the loop.
        b2Shape* shape = &polygon;
        if (kind == "box") {
            // SetAsBox takes half extents, so w = 40 and h = 8 make a box 80 wide and 16 high.
            polygon.SetAsBox(attribute(s, "w"), attribute(s, "h"));
        } else if (kind == "circle") {
            circle.m_radius = attribute(s, "radius");
            circle.m_p.Set(attribute(s, "x"), attribute(s, "y"));
            shape = &circle;
        } else {
            std::vector<b2Vec2> vertices;
            for (const TiXmlElement* v = s->FirstChildElement("vertex"); v; v = v->NextSiblingElement("vertex"))
                vertices.push_back(b2Vec2(attribute(v, "x"), attribute(v, "y")));
            // Box2D needs at least 3 vertices and takes at most b2_maxPolygonVertices; the
            // generated polygons have 5.
            polygon.Set(vertices.data(), static_cast<int32>(vertices.size()));
        }
        b2FixtureDef fixture;
        fixture.shape = shape;
        fixture.density = attribute(s, "density");
        fixture.friction = attribute(s, "friction");
        body->CreateFixture(&fixture);
    }
}

// Every image a sprite file names (its "img" attributes).
void imagesOf(const TiXmlElement* element, std::set<std::string>& images)
{
    // The loop walks the siblings and the recursion goes down to the children, ending at a null
    // first child. The set keeps an image named several times down to one upload.
    for (; element; element = element->NextSiblingElement()) {
        if (const char* image = element->Attribute("img"))
            images.insert(image);
        imagesOf(element->FirstChildElement(), images);
    }
}

// The image decoded and uploaded as an RGBA texture of its own size.
GLuint upload(const std::string& path)
{
    // The 1 makes SDL_image close the stream once the image is read.
    SDL_Surface* loaded = IMG_Load_RW(QVX::FsManager::getInstance()->open(path.c_str(), 0), 1);
    SDL_PixelFormat rgba = {};
    rgba.BitsPerPixel = 32;
    rgba.BytesPerPixel = 4;
    // On a little-endian machine these masks put the bytes in memory as R, G, B, A, the order
    // GL_RGBA with GL_UNSIGNED_BYTE reads. Rshift stays 0 from the initializer.
    rgba.Rmask = 0x000000FF;
    rgba.Gmask = 0x0000FF00;
    rgba.Bmask = 0x00FF0000;
    rgba.Amask = 0xFF000000;
    rgba.Gshift = 8;
    rgba.Bshift = 16;
    rgba.Ashift = 24;
    SDL_Surface* pixels = SDL_ConvertSurface(loaded, &rgba, SDL_SWSURFACE);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter wants mipmaps. With just level 0 uploaded, the texture would be
    // incomplete without this line.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixels->w, pixels->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels->pixels);
    // glTexImage2D has copied the pixels by the time it returns, so both surfaces can go.
    SDL_FreeSurface(pixels);
    SDL_FreeSurface(loaded);
    return texture;
}

// The world file and its sprite files read and parsed, a body per entity,
// each image the sprites name decoded and uploaded once.
double loadByHand()
{
    // The world and the texture list live outside the timed part, so tearing them down is not
    // counted.
    b2World world(b2Vec2(0.0f, 10.0f));
    std::vector<GLuint> textures;
    const double taken = timed([&] {
        QVX::FsManager* files = QVX::FsManager::getInstance();
        std::string text;
        files->readString(PATH, text);
        TiXmlDocument document;
        document.Parse(text.c_str());
        // No entity in the world file names this sprite, so it is put in by hand to have its
        // images loaded as well.
        std::set<std::string> sprites = {"imagenes/vortice.xml"};
        const TiXmlElement* entities = document.RootElement()->FirstChildElement("entities");
        for (const TiXmlElement* e = entities->FirstChildElement(); e; e = e->NextSiblingElement()) {
            makeBody(world, e);
            if (const TiXmlElement* sprite = e->FirstChildElement("sprite"))
                sprites.insert(sprite->Attribute("file"));
        }
        std::set<std::string> images;
        for (const std::string& sprite : sprites) {
            // The buffer can be reused because TinyXML keeps its own copies of what it parsed.
            files->readString(sprite.c_str(), text);
            TiXmlDocument spriteDocument;
            spriteDocument.Parse(text.c_str());
            imagesOf(spriteDocument.RootElement(), images);
        }
        for (const std::string& image : images)
            textures.push_back(upload(image));
        // Waits until the driver has carried out the uploads, so their cost falls inside the
        // measured time. loadWithTheGame ends the same way.
        glFinish();
    });
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    return taken;
}

// Returns the seconds taken, or 0 when the world came back null, with the wrong number of entities
// or with an entity lacking its sprite. main takes a 0 as a failed load.
double loadWithTheGame()
{
    // Declared outside the timed part, so that the checks below can look at the world and its
    // destruction is not timed.
    std::unique_ptr<Zarvoline::CWorld> world;
    const double taken = timed([&] {
        world = Zarvoline::ResourceLoader::loadWorld("", PATH, true);
        glFinish();
    });
    if (!world || world->getEntities().size() != static_cast<size_t>(ENTITIES))
        return 0;
    for (const auto& entry : world->getEntities())
        if (!entry.second->getSprite())
            return 0;
    return taken;
}

void BM_LoadWorld(benchmark::State& state)
{
    // The order of the arguments matters: the game's times go to loadTimes and the manual ones to
    // referenceTimes.
    zvbench::timeInTurn(state, loadWithTheGame, loadByHand, loadTimes, referenceTimes);
}

BENCHMARK(BM_LoadWorld)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // No log lines in the timing.
    CLogger::currentLogLevel = -1;
    // The final 0 keeps a value already set in the environment.
    setenv("ZV_SOURCE_DIR", ZV_SOURCE_ROOT, 0);
    zvtest::TempHome home;
    // Has to be written before runInWindow, since the loads read it while the benchmarks run.
    home.write(PATH, worldFile());
    // The sprites and images are the game's own.
    QVX::FsManager::getInstance()->addPath(zvtest::sourcePath("data").c_str(), 1);
    if (!zvbench::runInWindow(&argc, argv))
        return 1;
    // A single failed load fails the whole program, because its 0 would pull the median down and
    // flatter the ratio.
    for (double t : loadTimes)
        if (t == 0) {
            std::fprintf(stderr, "the world did not load whole with its sprites\n");
            return 1;
        }
    // Nothing was timed, for instance because a filter on the command line left the benchmark out,
    // so there is no median to take.
    if (loadTimes.empty())
        return 1;
    // Both medians are in seconds. They are scaled to milliseconds for printing, and the ratio
    // needs no scaling.
    double load = median(loadTimes), reference = median(referenceTimes);
    std::printf("loadWorld %.3f ms / by hand %.3f ms for %d entities with their images (median) = %.2f (target at "
                "most 3)\n",
                load * 1000, reference * 1000, ENTITIES, load / reference);
    return 0;
}
