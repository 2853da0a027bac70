#pragma once

// Something drawn at a position with alpha and flips. Every construction of
// any drawable (sprites and widgets alike) takes the next id of ms_ids.
class IDrawable
{
public:
    IDrawable() : m_id(ms_ids++) {}
    IDrawable(const IDrawable&) : m_id(ms_ids++) {}
    IDrawable& operator=(const IDrawable&) { return *this; }

    virtual void setPosicion(float x, float y) = 0;
    virtual ~IDrawable() {}
    virtual void draw() = 0;
    virtual void setAlpha(unsigned char alpha) = 0;
    virtual bool getFlipX() const = 0;
    virtual bool getFlipY() const = 0;
    virtual void setFlipX(bool flip) = 0;
    virtual void setFlipY(bool flip) = 0;

    int getId() const { return m_id; }

    // Starts at 0; ids are never reused.
    inline static int ms_ids = 0;

private:
    int m_id;
};

// Something with frames, one of which is current.
class IAnimable
{
public:
    virtual ~IAnimable() {}
    virtual unsigned getCurrentFrame() const = 0;
    virtual unsigned getNumFrames() const = 0;
    // False (and no change) when the frame does not exist.
    virtual bool setCurrentFrame(unsigned frame) = 0;
};
