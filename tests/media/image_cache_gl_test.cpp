/*
 * Follows images through the shared image cache with a real GL context: references are counted per
 * file and alpha mode, uncached images go to the caller, and all of them draw on one budget of
 * bytes. A cached image has to be given back with dispose, once for each get and with the same
 * alpha mode; an uncached one is deleted by whoever asked for it. The cache is a single instance,
 * so the fixture empties it after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <GL/glew.h>

#include "media/image_cache.h"
#include "media/ogl_image.h"
#include "media/png_writer.h"
#include "platform/kscommon/exception.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"

namespace
{

// Gives each test two small files in a fresh home. Clearing the cache afterwards keeps a test that
// stopped halfway from leaving its references to the next one.
class ImageCacheGL : public zvtest::GLTest
{
protected:
    void SetUp() override
    {
        zvtest::GLTest::SetUp();
        home.write("a.png", zvtest::pngBytes(4, 4, zvtest::RED));
        home.write("b.png", zvtest::pngBytes(8, 2, zvtest::BLUE));
    }
    void TearDown() override { cache->clearCache(); }

    CImageCache* cache = CImageCache::getInstance();
    zvtest::TempHome home;
};

// Joins code and text of the exception, as in "-13 CImageCache::dispose ...", so one comparison
// checks both. "no error" stands for a dispose that went through.
std::string disposeError(CImageCache* cache, const char* file, bool alpha)
{
    try {
        cache->dispose(file, alpha);
    } catch (const CException& e) {
        return std::to_string(e.obtenerCodigo()) + " " + e.obtenerDescripcion();
    }
    return "no error";
}

} // namespace

// One file is one entry however its name is written.
TEST_F(ImageCacheGL, CountsReferencesPerFileAndAlphaMode)
{
    // A script of calls with the two counts of a.png expected after each. The three gets lead to 2
    // and 1 although each spells the name differently; the steps on b.png leave both counts alone;
    // the last dispose of a.png brings them to 0 and 0.
    enum Op { GET, DISPOSE };
    struct Step {
        Op op;
        const char* file;
        bool alpha;
        unsigned alphaCount, noAlphaCount; // of a.png afterwards
    } steps[] = {
        {GET, "a.png", true, 1, 0},      {GET, "//a.png", true, 2, 0},   {GET, "/a.png", false, 2, 1},
        {DISPOSE, "/a.png", true, 1, 1}, {GET, "b.png", true, 1, 1},     {DISPOSE, "a.png", false, 1, 0},
        {DISPOSE, "a.png", true, 0, 0},  {DISPOSE, "b.png", true, 0, 0},
    };
    COGLImage* first = nullptr;
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        if (s.op == GET) {
            COGLImage* image = cache->get(s.file, s.alpha, true);
            ASSERT_NE(nullptr, image);
            if (std::string(s.file).find("a.png") != std::string::npos && s.alpha) {
                // Remembers the image of the first get in alpha mode; each later one has to return
                // the same pointer.
                if (first == nullptr)
                    first = image;
                EXPECT_EQ(first, image) << "the same file and mode share one image";
            }
        } else {
            cache->dispose(s.file, s.alpha);
        }
        EXPECT_EQ(s.alphaCount, cache->getRefCount("a.png", true));
        EXPECT_EQ(s.noAlphaCount, cache->getRefCount("a.png", false));
    }
    // The entry went with its last reference, so one dispose too many throws instead of taking the
    // count below zero. The key in the text has no leading slash.
    EXPECT_EQ("-13 CImageCache::dispose OOPS! Tried to dispose non-existant a.png_CACHED_ALPHA\n",
              disposeError(cache, "a.png", true));
}

TEST_F(ImageCacheGL, ASecondModeLoadsASecondImage)
{
    COGLImage* withAlpha = cache->get("a.png", true, true);
    COGLImage* without = cache->get("a.png", false, true);
    EXPECT_NE(withAlpha, without);
    // Each mode is an entry of its own and is given back with its own flag.
    cache->dispose("a.png", true);
    cache->dispose("a.png", false);
}

TEST_F(ImageCacheGL, UncachedImagesBelongToTheCaller)
{
    COGLImage* one = cache->get("a.png", true, false);
    COGLImage* two = cache->get("a.png", true, false);
    EXPECT_NE(one, two);
    // An image got with false as the last argument leaves no trace in the cache, so dispose can't
    // take it back and the caller deletes it.
    EXPECT_EQ(0u, cache->getRefCount("a.png", true));
    EXPECT_EQ("-13 CImageCache::dispose OOPS! Tried to dispose non-existant a.png_CACHED_ALPHA\n",
              disposeError(cache, "a.png", true));
    delete one;
    delete two;
}

// Every image made from a file, shared or owned, counts against one budget
// of bytes; past it an image is refused with its name, before its data is
// inflated, and one deleted makes room again.
TEST_F(ImageCacheGL, ImagesTogetherStayWithinOneBudgetCachedOrNot)
{
    // 2048 * 2048 * 4 bytes are 16 MiB of pixels, so 16 such images at most fit into 256 MiB.
    // Being all zeros, they make a small file.
    home.write("big.png", QVX::pngBytes(2048, 2048, std::string(2048 * 2048 * 4, '\0')));
    const long long before = COGLImage::getImageBytes();
    COGLImage* shared = cache->get("big.png", true, true);
    // Measured and not calculated, since a texture may take a little more than the pixels of its
    // image.
    const long long each = COGLImage::getImageBytes() - before;
    EXPECT_GE(each, 2048LL * 2048 * 4);
    // A second reference to the same image: it costs no bytes, but it is why the file is disposed
    // twice at the end.
    EXPECT_EQ(shared, cache->get("//big.png", true, true));
    std::vector<std::unique_ptr<COGLImage>> owned;
    std::string refused;
    // The limit of 100 ends the loop should no image ever be refused.
    while (refused.empty() && owned.size() < 100) {
        try {
            owned.emplace_back(cache->get(owned.size() % 2 == 0 ? "big.png" : "/big.png", true, false));
        } catch (const CImageNotLoaded& e) {
            refused = e.obtenerDescripcion();
        }
    }
    EXPECT_EQ("COGLImage:: Could not load image big.png: 2048x2048 would take the images past 256 MiB \n", refused);
    // The shared image takes part of the budget too, hence the one added to the images owned here.
    EXPECT_EQ((COGLImage::MAX_IMAGE_BYTES - before) / each, static_cast<long long>(owned.size()) + 1);
    EXPECT_LE(COGLImage::getImageBytes(), COGLImage::MAX_IMAGE_BYTES);
    EXPECT_THROW(cache->get("big.png", false, true), CImageNotLoaded);
    // One image less makes room for exactly one more, which shows that deleting gives the bytes
    // back.
    owned.pop_back();
    EXPECT_NO_THROW(owned.emplace_back(cache->get("big.png", true, false)));
    owned.clear();
    cache->dispose("big.png", true);
    cache->dispose("big.png", true);
    EXPECT_EQ(before, COGLImage::getImageBytes());
}

TEST_F(ImageCacheGL, ClearCacheDeletesEveryImageAndLogsIt)
{
    cache->get("a.png", true, true);
    cache->get("a.png", true, true);
    // Keeps the GL name of the texture, since the image itself is gone after clearCache and only
    // GL can then say whether the texture was deleted.
    GLuint texture = static_cast<GLuint>(cache->get("b.png", false, true)->getTexture());
    testing::internal::CaptureStderr();
    cache->clearCache();
    std::string log = testing::internal::GetCapturedStderr();
    // Images still referenced are deleted all the same, and each is logged with its key and the
    // count it had.
    EXPECT_EQ("CImageCache::clearCache obliterating image a.png_CACHED_ALPHA with refcount 2\n"
              "CImageCache::clearCache obliterating image b.png_CACHED_NOALPHA with refcount 1\n",
              log);
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_EQ(0u, cache->getRefCount("a.png", true));
    EXPECT_EQ(0u, cache->getRefCount("b.png", false));
}
