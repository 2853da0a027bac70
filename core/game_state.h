#pragma once

#include <string>

struct SDL_Surface;

// One screen of the game. A state ends its turn by returning false from run;
// the state manager then switches to the state named by getNext.
class IGameState
{
public:
    IGameState() : m_next("GAME_END") {}
    virtual ~IGameState() = default;

    // Called with on-demand loading when the state is entered and left; also
    // on states that hold nothing loaded, which must accept it.
    virtual void loadResources() = 0;
    virtual void unloadResources() = 0;
    virtual void start() = 0;
    // True to stay in this state, false to leave it for getNext().
    virtual bool run(unsigned int ms) = 0;
    virtual void paint(SDL_Surface* surface) = 0;
    virtual void drawGL() {}
    virtual void stop() = 0;

    virtual std::string getNext() const { return m_next; }
    virtual void setNext(const std::string& next) { m_next = next; }

private:
    std::string m_next;
};
