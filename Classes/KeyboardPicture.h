#pragma once
// The on-screen keyboard's picture over a presented frame in one draw. The keyboard is painted as
// a list of solid fills (UIKeyboardKeys.h: the ground, the caps, the letters' block runs, some
// five hundred in landscape); cleared one by one each frame they cost more than the rest of a
// still screen. Here the fills are painted once into an RGBA texture of the rectangle they cover
// (again only when the list changes) and the texture is drawn over that rectangle with point
// sampling at texel centres and no blending, which writes exactly the bytes the fills' clears
// write. Needs OpenGL ES 2.0 (a program of its own) and fills that cover their bounding
// rectangle whole; otherwise Draw declines and the caller clears the fills itself. Main thread
// only, with the surface's context current and the framebuffer to draw into bound; every GL
// state it touches is put back, so the device's cached state stays true.
#include <cstdint>
#include <vector>

// A fill in surface pixels from the top left; rgb as 0xRRGGBB (alpha 1).
struct KeyboardFill
{
    int x, y, width, height;
    uint32_t rgb;
    bool operator==(const KeyboardFill&) const = default;
};

class KeyboardPicture
{
public:
    KeyboardPicture() = default;
    KeyboardPicture(const KeyboardPicture&) = delete;
    KeyboardPicture& operator=(const KeyboardPicture&) = delete;
    // Deletes the GL objects when the context they were made in is current; Forget otherwise.
    ~KeyboardPicture();

    // Draws the fills (later over earlier) into the bound framebuffer of surfaceWidth x
    // surfaceHeight pixels; false (nothing drawn) when it cannot draw them exactly.
    bool Draw(const std::vector<KeyboardFill>& fills, int surfaceWidth, int surfaceHeight);
    // Drops the GL objects' names without deleting them (their context is gone).
    void Forget();

private:
    bool MakeProgram();
    // Paints the fills into m_Pixels over their bounding rectangle; false when some pixel of it
    // stays unpainted.
    bool Paint(const std::vector<KeyboardFill>& fills, int surfaceWidth, int surfaceHeight);

    std::vector<KeyboardFill> m_Fills; // the list m_Pixels and the texture show
    int m_SurfaceWidth = 0, m_SurfaceHeight = 0;
    // The bounding rectangle in GL window coordinates (from the bottom left).
    int m_Left = 0, m_Bottom = 0, m_Width = 0, m_Height = 0;
    std::vector<uint8_t> m_Pixels; // m_Width x m_Height RGBA, bottom row first
    bool m_Uploaded = false;
    bool m_ProgramFailed = false;
    unsigned m_Program = 0, m_Texture = 0;
    int m_TextureWidth = 0, m_TextureHeight = 0;
};
