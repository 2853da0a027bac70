/*
 * Keeps one shared COGLImage per file and alpha mode, counted by reference. A cached get adds a
 * reference and dispose takes one away, both finding the entry by rebuilding its key, so they must
 * be given the same file and alpha. Uncached images never enter the map and must not be passed to
 * dispose.
 */
#include "media/image_cache.h"

#include "core/logger.h"
#include "media/fs_manager.h"
#include "media/ogl_image.h"
#include "platform/kscommon/exception.h"

CImageCache* CImageCache::getInstance()
{
    static CImageCache* instance = new CImageCache();
    return instance;
}

std::string CImageCache::makeKey(const std::string& file, bool alpha)
{
    return QVX::FsManager::fileKey(file) + (alpha ? "_CACHED_ALPHA" : "_CACHED_NOALPHA");
}

COGLImage* CImageCache::load(std::string file, bool alpha)
{
    return new COGLImage(file, alpha);
}

COGLImage* CImageCache::get(std::string file, bool alpha, bool cached)
{
    if (!cached)
        return load(file, alpha);
    const std::string key = makeKey(file, alpha);
    auto it = m_entries.find(key);
    // The count starts at 0 because the increment below serves new and existing entries alike. The
    // image is loaded before emplace runs, so a load that throws leaves no entry behind.
    if (it == m_entries.end())
        it = m_entries.emplace(key, SCacheEntry{QVX::FsManager::fileKey(file), load(file, alpha), 0}).first;
    ++it->second.refCount;
    return it->second.image;
}

void CImageCache::dispose(std::string file, bool alpha)
{
    std::string key = makeKey(file, alpha);
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        throw CException(-13, "CImageCache::dispose OOPS! Tried to dispose non-existant %s\n", key.c_str());
    SCacheEntry& entry = it->second;
    // Tested before the decrement, since an unsigned 0 would wrap to a huge count.
    if (entry.refCount == 0)
        throw CException(-13, "CImageCache::dispose OOPS! Tried to dispose image %s with refcount 0 !\n", key.c_str());
    if (--entry.refCount == 0) {
        delete entry.image;
        // Comes last because entry refers into the element being erased.
        m_entries.erase(it);
    }
}

void CImageCache::clearCache()
{
    for (auto& [key, entry] : m_entries) {
        if (entry.refCount == 0)
            throw CException(-14, "CImageCache::clearCache: entry %s with refcount = 0\n", key.c_str());
        CLogger::log(3, "CImageCache::clearCache obliterating image %s with refcount %d\n", key.c_str(),
                     entry.refCount);
        if (entry.image == nullptr)
            throw CException(-14, "CImageCache::clearCache: entry %s with surface NULL!\n", key.c_str());
        delete entry.image;
        // If a later entry throws, the map is still filled; the null keeps this image from being
        // deleted twice by another call.
        entry.image = nullptr;
    }
    m_entries.clear();
}

unsigned CImageCache::getRefCount(const std::string& file, bool alpha) const
{
    auto it = m_entries.find(makeKey(file, alpha));
    return it == m_entries.end() ? 0 : it->second.refCount;
}
