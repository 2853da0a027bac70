#pragma once

#include <map>
#include <string>

class COGLImage;

// Shares textures between sprites by file and alpha mode, with reference
// counts: a picture used by many widgets is loaded once, however its name is
// written ("a.png", "/a.png" and "//a.png" are one file).
class CImageCache
{
public:
    struct SCacheEntry {
        std::string name; // the file's key (QVX::FsManager::fileKey)
        COGLImage* image; // owned by the cache
        unsigned refCount;
    };

    // Created empty on first use, never destroyed.
    static CImageCache* getInstance();

    // A new image the caller owns; CImageNotLoaded from COGLImage passes
    // through. Owned or shared, every image counts against the budget of
    // COGLImage::MAX_IMAGE_BYTES.
    COGLImage* load(std::string file, bool alpha);
    // cached false: load(). cached true: the shared image of (file, alpha),
    // loaded on first use; each call takes one reference.
    COGLImage* get(std::string file, bool alpha, bool cached);
    // Gives back one reference; the last one deletes the image. Throws
    // CException -13 for a key the cache does not hold.
    void dispose(std::string file, bool alpha);
    // Deletes every image, also those still referenced (shut-down only).
    // Throws CException -14 for a corrupt entry.
    void clearCache();

    // References held on (file, alpha); 0 when the cache does not hold it.
    unsigned getRefCount(const std::string& file, bool alpha) const;
    // "file_CACHED_ALPHA" or "file_CACHED_NOALPHA", file as its key
    // (QVX::FsManager::fileKey).
    static std::string makeKey(const std::string& file, bool alpha);

private:
    CImageCache() = default;
    CImageCache(const CImageCache&) = delete;
    CImageCache& operator=(const CImageCache&) = delete;

    std::map<std::string, SCacheEntry> m_entries;
};
