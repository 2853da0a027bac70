/*
 * Keeps named fonts and the streams they read from, and turns text into sizes, surfaces or
 * sprites. Measuring and rendering both go through find(), which opens a font that is still
 * pending. Several entries in m_fonts may share one stream in m_files, so a stream is closed only
 * after the last font made from it is gone.
 */
#include "media/text_renderer.h"

#include <SDL/SDL.h>

#include "core/logger.h"
#include "media/frame_sprite.h"
#include "media/fs_manager.h"
#include "platform/kscommon/exception.h"

CTextRenderer* CTextRenderer::getInstance()
{
    static CTextRenderer* instance = new CTextRenderer();
    return instance;
}

CTextRenderer::CTextRenderer()
{
    SDL_EnableUNICODE(1);
    TTF_Init();
}

CTextRenderer::~CTextRenderer()
{
    // Fonts are closed before the streams they read from, and both before SDL_ttf shuts down.
    for (auto& item : m_fonts)
        TTF_CloseFont(item.second.font);
    for (auto& item : m_files)
        SDL_RWclose(item.second);
    TTF_Quit();
}

TTF_Font* CTextRenderer::find(const char* name)
{
    auto it = name != nullptr ? m_fonts.find(name) : m_fonts.end();
    if (it == m_fonts.end())
        return nullptr;
    SFont& entry = it->second;
    if (entry.font == nullptr) {
        // A failed open leaves the pointer null, so the next call tries again and logs again.
        entry.font = openFont(m_files[entry.file], entry.size);
        if (entry.font == nullptr)
            CLogger::log(0, "CTextRenderer::find Error loading font '%s': %s \n", name, SDL_GetError());
    }
    return entry.font;
}

TTF_Font* CTextRenderer::openFont(SDL_RWops* stream, int size)
{
    // SDL_ttf takes the stream's position as the font's start, and seeks
    // before every read, so fonts of one file share its stream.
    SDL_RWseek(stream, 0, RW_SEEK_SET);
    // The 0 tells SDL_ttf not to close the stream with the font, as other fonts may still read
    // from it.
    return TTF_OpenFontRW(stream, 0, size);
}

SDL_RWops* CTextRenderer::openFile(const char* file)
{
    QVX::FsManager* fs = QVX::FsManager::getInstance();
    SDL_RWops* ops = fs->open(file, 0);
    if (ops == nullptr) {
        CLogger::log(0, "CTextRenderer::addFont Could not open font file %s \n", file);
        CLogger::log(0, "CTextRenderer::openFile reason: %s \n", fs->getError());
        return nullptr;
    }
    m_files[file] = ops;
    return ops;
}

void CTextRenderer::closeUnusedFile(const std::string& file)
{
    // An entry counts even if its font was never opened, because find() will need the stream
    // later. The file must be in m_files, since the iterator is used unchecked.
    for (const auto& item : m_fonts)
        if (item.second.file == file)
            return;
    auto it = m_files.find(file);
    SDL_RWclose(it->second);
    m_files.erase(it);
}

bool CTextRenderer::addFont(const char* name, const char* file, int size)
{
    if (name == nullptr || file == nullptr || m_fonts.count(name) != 0)
        return false;
    TTF_Font* font = nullptr;
    // For example, "a" at 12 and then "b" at 20 from one file: "a" is opened here, while "b" is
    // stored with a null font and opened by find().
    if (m_files.count(file) == 0) {
        SDL_RWops* ops = openFile(file);
        if (ops == nullptr)
            return false;
        font = openFont(ops, size);
        if (font == nullptr) {
            CLogger::log(0, "CTextRenderer::addFont Error loading font '%s': %s \n", name, SDL_GetError());
            // The name is not in m_fonts yet, so this closes the stream just opened and a later
            // attempt starts afresh.
            closeUnusedFile(file);
            return false;
        }
    }
    m_fonts[name] = SFont{font, file, size};
    return true;
}

bool CTextRenderer::deleteFont(std::string name)
{
    auto it = m_fonts.find(name);
    if (it == m_fonts.end())
        return false;
    TTF_CloseFont(it->second.font);
    // Copied because erase() destroys the entry's string, which closeUnusedFile() still needs.
    const std::string file = it->second.file;
    m_fonts.erase(it);
    closeUnusedFile(file);
    return true;
}

bool CTextRenderer::queryTextSize(const char* font, const char* text, int& w, int& h)
{
    TTF_Font* f = find(font);
    if (f == nullptr)
        return false;
    // Local results keep the caller's w and h unchanged on failure.
    int tw = 0, th = 0;
    if (TTF_SizeUTF8(f, text != nullptr ? text : "", &tw, &th) != 0) {
        CLogger::log(0, "CTextRenderer::queryTextSize Error querying font '%s' : %s \n", font, SDL_GetError());
        return false;
    }
    w = tw;
    h = th;
    return true;
}

SDL_Surface* CTextRenderer::render(const char* font, const char* text, SDL_Color colour)
{
    TTF_Font* f = find(font);
    if (f == nullptr || text == nullptr)
        return nullptr;
    return TTF_RenderUTF8_Blended(f, text, colour);
}

CFrameSprite* CTextRenderer::createSprite(const char* font, const char* text, SDL_Color colour)
{
    SDL_Surface* surface = render(font, text, colour);
    if (surface == nullptr)
        return nullptr;
    // A text too large for a texture is logged and reported as no sprite.
    CFrameSprite* sprite = new CFrameSprite();
    try {
        sprite->creaAPartirDe(surface);
    } catch (const CException& e) {
        CLogger::log(0, "CTextRenderer::createSprite %s \n", e.reason().c_str());
        delete sprite;
        sprite = nullptr;
    }
    // The sprite does not take the surface, so it is freed here whether or not the sprite was
    // made.
    SDL_FreeSurface(surface);
    return sprite;
}
