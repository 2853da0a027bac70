#pragma once

#include <map>
#include <string>

#include <SDL/SDL_ttf.h>

class CFrameSprite;

// The registry of the program's fonts, by name, that measures UTF-8 text and
// renders it. Nothing is cached: every call renders anew. Failures are
// logged and reported by the result; nothing throws. Each font file is
// opened once, shared by the fonts of every size made from it.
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
        TTF_Font* font;
        std::string file;
    };
    struct SFontFile {
        SDL_RWops* stream;
        unsigned fonts; // made from it and not deleted
    };

    TTF_Font* find(const char* name) const;
    // The open stream of file, opened on first use; null after logging why.
    SDL_RWops* openFile(const char* file);
    // Closes file when no font is made from it.
    void closeUnusedFile(const std::string& file);

    std::map<std::string, SFont> m_fonts;
    std::map<std::string, SFontFile> m_files;
};
