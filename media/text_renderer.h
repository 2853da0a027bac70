#pragma once

#include <map>
#include <string>

#include <SDL/SDL_ttf.h>

class CFrameSprite;

// The program's fonts by name, measuring and rendering UTF-8 text anew on
// every call; failures are logged and returned, nothing throws. A font file
// is opened once for all its sizes: the first added at once (checking the
// file), the others when first used.
class CTextRenderer
{
public:
    // Created on first use, never destroyed; switches SDL's key translation
    // on and initialises SDL_ttf.
    static CTextRenderer* getInstance();
    virtual ~CTextRenderer();

    // Opens file (through the file system) at the point size under name.
    // False when the name is taken (the old font stays) or the font fails.
    bool addFont(const char* name, const char* file, int size);
    bool deleteFont(std::string name);
    // Pixel size of text as one line; false for an unknown font or a failure.
    bool queryTextSize(const char* font, const char* text, int& w, int& h);
    // A new 32-bit anti-aliased surface with per-pixel alpha, owned by the
    // caller; null for an unknown font or when nothing is rendered.
    SDL_Surface* render(const char* font, const char* text, SDL_Color colour);
    // A new frameless sprite owning a texture of the rendered text; null as
    // for render().
    CFrameSprite* createSprite(const char* font, const char* text, SDL_Color colour);

private:
    CTextRenderer();
    CTextRenderer(const CTextRenderer&) = delete;
    CTextRenderer& operator=(const CTextRenderer&) = delete;

    struct SFont {
        TTF_Font* font; // null until first used (TTF_CloseFont takes null)
        std::string file;
        int size;
    };

    // The font of that name, opened on first use; null for an unknown name
    // or a font that does not open (logged).
    TTF_Font* find(const char* name);
    static TTF_Font* openFont(SDL_RWops* stream, int size);
    // A new open stream of file; null after logging why.
    SDL_RWops* openFile(const char* file);
    // Closes file (open) when no font is made from it.
    void closeUnusedFile(const std::string& file);

    std::map<std::string, SFont> m_fonts;
    // The open stream of each file that fonts are made from.
    std::map<std::string, SDL_RWops*> m_files;
};
