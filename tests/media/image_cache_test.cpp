/*
 * Checks the part of the image cache that needs no GL window: how keys are made, and that a
 * dispose or a load that fails throws and leaves no entry behind.
 */
#include <gtest/gtest.h>

#include "media/image_cache.h"
#include "platform/kscommon/exception.h"
#include "tests/support/temp_dir.h"

TEST(ImageCache, KeysCarryTheAlphaMode)
{
    EXPECT_EQ("a.png_CACHED_ALPHA", CImageCache::makeKey("a.png", true));
    EXPECT_EQ("a.png_CACHED_NOALPHA", CImageCache::makeKey("a.png", false));
}

TEST(ImageCache, DisposingWhatTheCacheDoesNotHoldThrows)
{
    CImageCache* cache = CImageCache::getInstance();
    cache->clearCache(); // empty: nothing happens
    try {
        cache->dispose("nothing.png", false);
        // Reached only if dispose did not throw. FAIL returns from the test, so the handler below
        // does not catch it.
        FAIL();
    } catch (const CException& e) {
        EXPECT_EQ(-13, e.obtenerCodigo());
        EXPECT_STREQ("CImageCache::dispose OOPS! Tried to dispose non-existant nothing.png_CACHED_NOALPHA\n",
                     e.obtenerDescripcion());
    }
}

TEST(ImageCache, AFailedLoadCachesNothing)
{
    zvtest::TempHome home;
    CImageCache* cache = CImageCache::getInstance();
    EXPECT_THROW(cache->get("missing.png", true, true), CException);
    // The count alone could hide an entry with zero references; the dispose that throws afterwards
    // shows that there is none.
    EXPECT_EQ(0u, cache->getRefCount("missing.png", true));
    EXPECT_THROW(cache->dispose("missing.png", true), CException);
}
