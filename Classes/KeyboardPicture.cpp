/*
 * Paints the keyboard's fills into a CPU pixel buffer, uploads that as a texture and draws it as
 * one quad over the bound framebuffer. Draw drives the rest: MakeProgram builds the shader program
 * once, Paint rebuilds the pixels when the fills or the surface size change, and the upload
 * happens after a repaint. SavedDrawState brackets the GL work so that the caller's bindings and
 * switches come back unchanged. A false result means nothing was drawn and the caller has to clear
 * the fills itself.
 */
#include "Classes/KeyboardPicture.h"

#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>

namespace
{
// The rectangle's corners in clip space; the viewport is the rectangle, so the texture
// coordinates (corner / 2 + 1 / 2) land on texel centres at pixel centres.
const char* const kVertexShader = "attribute highp vec2 a_corner;\n"
                                  "varying highp vec2 v_uv;\n"
                                  "void main() { v_uv = a_corner * 0.5 + 0.5; gl_Position = vec4(a_corner, 0.0, 1.0); }\n";
// GLSL ES gives fragment floats no default precision, so the explicit highp on the varying is
// needed for this to compile.
const char* const kFragmentShader = "varying highp vec2 v_uv;\n"
                                    "uniform sampler2D u_picture;\n"
                                    "void main() { gl_FragColor = texture2D(u_picture, v_uv); }\n";

// Returns 0 when compilation fails, after deleting the shader, so the caller has nothing to
// release in that case.
GLuint CompileShader(const GLESFunctions& gl, GLenum type, const char* source)
{
    const GLuint shader = gl.CreateShader(type);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint compiled = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled)
    {
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

// The GL state the draw changes, read before it and put back after it.
struct SavedDrawState
{
    GLint program = 0, activeTexture = 0, texture = 0, arrayBuffer = 0, viewport[4] = {};
    // Attribute 0 is the one slot the quad uses, so its whole setup is kept; the initial values
    // match GL's own defaults.
    GLint attribEnabled = 0, attribSize = 4, attribType = GL_FLOAT, attribNormalized = 0, attribStride = 0, attribBuffer = 0;
    void* attribPointer = nullptr;
    GLboolean blend = GL_FALSE, depthTest = GL_FALSE, cullFace = GL_FALSE, stencilTest = GL_FALSE, scissorTest = GL_FALSE;

    void Read(const GLESFunctions& gl)
    {
        gl.GetIntegerv(GL_CURRENT_PROGRAM, &program);
        // Read before the switch to unit 0, otherwise the caller's active unit would be lost.
        gl.GetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        gl.ActiveTexture(GL_TEXTURE0);
        // This is unit 0's binding, the one Draw replaces, whichever unit the caller had active.
        gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        gl.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        gl.GetIntegerv(GL_VIEWPORT, viewport);
        gl.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &attribEnabled);
        gl.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &attribSize);
        gl.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_TYPE, &attribType);
        gl.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &attribNormalized);
        gl.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &attribStride);
        gl.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &attribBuffer);
        gl.GetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &attribPointer);
        blend = gl.IsEnabled(GL_BLEND);
        depthTest = gl.IsEnabled(GL_DEPTH_TEST);
        cullFace = gl.IsEnabled(GL_CULL_FACE);
        stencilTest = gl.IsEnabled(GL_STENCIL_TEST);
        scissorTest = gl.IsEnabled(GL_SCISSOR_TEST);
    }

    void Restore(const GLESFunctions& gl) const
    {
        const auto enable = [&gl](GLenum cap, GLboolean on) { on ? gl.Enable(cap) : gl.Disable(cap); };
        enable(GL_BLEND, blend);
        enable(GL_DEPTH_TEST, depthTest);
        enable(GL_CULL_FACE, cullFace);
        enable(GL_STENCIL_TEST, stencilTest);
        enable(GL_SCISSOR_TEST, scissorTest);
        // VertexAttribPointer attaches whatever buffer is bound to GL_ARRAY_BUFFER at that moment.
        // The attribute's own buffer is therefore bound first, and the caller's general binding,
        // which may differ, is put back after it.
        gl.BindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(attribBuffer));
        gl.VertexAttribPointer(0, attribSize, static_cast<GLenum>(attribType), attribNormalized ? GL_TRUE : GL_FALSE, attribStride, attribPointer);
        attribEnabled ? gl.EnableVertexAttribArray(0) : gl.DisableVertexAttribArray(0);
        gl.BindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
        gl.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        // Has to come before the active unit is restored: unit 0 is still active here, and the
        // saved texture belongs to it.
        gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        gl.ActiveTexture(static_cast<GLenum>(activeTexture));
        gl.UseProgram(static_cast<GLuint>(program));
    }
};
} // namespace

KeyboardPicture::~KeyboardPicture()
{
    if (m_Program == 0 && m_Texture == 0)
        return;
    // Without a current context the delete calls have nothing to act on, so the names are simply
    // abandoned.
    if (EAGLContext::GetCurrent() == nullptr)
        return;
    const GLESFunctions& gl = gles();
    if (m_Program != 0)
        gl.DeleteProgram(m_Program);
    if (m_Texture != 0)
        gl.DeleteTextures(1, &m_Texture);
}

void KeyboardPicture::Forget()
{
    m_Program = m_Texture = 0;
    m_TextureWidth = m_TextureHeight = 0;
    // The next picture has to be uploaded in full to a new texture, since the remembered texture
    // size is gone as well.
    m_Uploaded = false;
    // A new context gets a fresh attempt at building the program.
    m_ProgramFailed = false;
    m_Fills.clear();
}

bool KeyboardPicture::MakeProgram()
{
    if (m_Program != 0)
        return true;
    // A failed build is remembered, so the compile attempt and its error message do not repeat on
    // each frame.
    if (m_ProgramFailed)
        return false;
    const GLESFunctions& gl = gles();
    const GLuint vertex = CompileShader(gl, GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = CompileShader(gl, GL_FRAGMENT_SHADER, kFragmentShader);
    GLint linked = 0;
    GLuint program = 0;
    if (vertex != 0 && fragment != 0)
    {
        program = gl.CreateProgram();
        gl.AttachShader(program, vertex);
        gl.AttachShader(program, fragment);
        // Attribute locations take effect at link time, so this must precede LinkProgram. Draw and
        // SavedDrawState both rely on location 0.
        gl.BindAttribLocation(program, 0, "a_corner");
        gl.LinkProgram(program);
        gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    }
    // A shader still attached to a program is only marked by this call and goes away with the
    // program, so deleting it here is fine after linking.
    if (vertex != 0)
        gl.DeleteShader(vertex);
    if (fragment != 0)
        gl.DeleteShader(fragment);
    // Also reached when a shader failed to compile, because linked then keeps its initial 0.
    if (!linked)
    {
        if (program != 0)
            gl.DeleteProgram(program);
        ErrorString("The on-screen keyboard's picture program did not build; the keyboard is cleared fill by fill");
        m_ProgramFailed = true;
        return false;
    }
    // Uniform1i acts on the program in use, so the new one is made current briefly. This runs
    // before SavedDrawState reads anything, hence the separate restore. The sampler value stays
    // with the program and is set just once.
    GLint current = 0;
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &current);
    gl.UseProgram(program);
    gl.Uniform1i(gl.GetUniformLocation(program, "u_picture"), 0);
    gl.UseProgram(static_cast<GLuint>(current));
    m_Program = program;
    return true;
}

bool KeyboardPicture::Paint(const std::vector<KeyboardFill>& fills, int surfaceWidth, int surfaceHeight)
{
    // The fills cut to the surface, as their scissored clears are.
    int left = surfaceWidth, top = surfaceHeight, right = 0, bottom = 0;
    // The bounds start inverted so that the first visible fill sets them. On a 100 x 60 surface,
    // fills (10, 30, 40 x 20) and (50, 30, 60 x 20) are cut to x 10..50 and 50..100, giving left
    // 10, top 30, right 100 and bottom 50.
    for (const KeyboardFill& fill : fills)
    {
        const int x0 = std::max(fill.x, 0), y0 = std::max(fill.y, 0);
        const int x1 = std::min(fill.x + fill.width, surfaceWidth), y1 = std::min(fill.y + fill.height, surfaceHeight);
        if (x0 >= x1 || y0 >= y1)
            continue;
        left = std::min(left, x0);
        top = std::min(top, y0);
        right = std::max(right, x1);
        bottom = std::max(bottom, y1);
    }
    // For that example the rectangle is 90 x 20. With no visible fill, right - left is 0 - 100,
    // which the max turns into 0.
    m_Width = std::max(0, right - left);
    m_Height = std::max(0, bottom - top);
    m_Left = left;
    // Flips from a top-left to a bottom-left origin: 60 - 50 puts the rectangle 10 pixels above
    // the surface's bottom edge.
    m_Bottom = surfaceHeight - bottom;
    m_Pixels.assign(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * 4, 0);
    // Nothing visible is still an exact picture, so Draw reports success without touching GL.
    if (m_Width == 0 || m_Height == 0)
        return true;
    // Alpha 0 marks a pixel no fill has painted (every fill paints alpha 255).
    for (const KeyboardFill& fill : fills)
    {
        const int x0 = std::max(fill.x, left), y0 = std::max(fill.y, top);
        const int x1 = std::min(fill.x + fill.width, right), y1 = std::min(fill.y + fill.height, bottom);
        // The bytes are in GL_RGBA order: 0x336699 becomes 51, 102, 153, 255.
        const uint8_t texel[4] = {static_cast<uint8_t>(fill.rgb >> 16), static_cast<uint8_t>(fill.rgb >> 8), static_cast<uint8_t>(fill.rgb), 255};
        // With top 30 and bottom 50, y = 49 goes to texture row 0 and y = 30 to row 19. Later
        // fills overwrite earlier ones, as successive clears would. A fill entirely off the
        // surface gives an empty range and writes nothing.
        for (int y = y0; y < y1; ++y)
        {
            // Row 0 of the texture is the rectangle's bottom row.
            uint8_t* row = m_Pixels.data() + (static_cast<size_t>(bottom - 1 - y) * static_cast<size_t>(m_Width)) * 4;
            for (int x = x0; x < x1; ++x)
                std::copy(texel, texel + 4, row + static_cast<size_t>(x - left) * 4);
        }
    }
    // Steps over the alpha bytes. One gap is enough to decline, because the quad is drawn without
    // blending and would replace the frame's pixel there with zeros.
    for (size_t i = 3; i < m_Pixels.size(); i += 4)
        if (m_Pixels[i] == 0)
            return false;
    return true;
}

bool KeyboardPicture::Draw(const std::vector<KeyboardFill>& fills, int surfaceWidth, int surfaceHeight)
{
    const EAGLContext* context = EAGLContext::GetCurrent();
    // MakeProgram stands last so that it runs only with an OpenGL ES 2.0 context current.
    if (context == nullptr || context->GetAPI() != kEAGLRenderingAPIOpenGLES2 || surfaceWidth <= 0 || surfaceHeight <= 0 || !MakeProgram())
        return false;
    // The surface size is part of the key, since the same fills are cut and positioned differently
    // on another surface.
    if (fills != m_Fills || surfaceWidth != m_SurfaceWidth || surfaceHeight != m_SurfaceHeight)
    {
        // Forgotten before painting: if Paint declines, m_Pixels no longer matches the old list,
        // and going back to that list has to paint again.
        m_Fills.clear();
        m_Uploaded = false;
        if (!Paint(fills, surfaceWidth, surfaceHeight))
            return false;
        m_Fills = fills;
        m_SurfaceWidth = surfaceWidth;
        m_SurfaceHeight = surfaceHeight;
    }
    if (m_Width == 0 || m_Height == 0)
        return true;

    const GLESFunctions& gl = gles();
    SavedDrawState saved;
    // Read before the first bind below; it also leaves unit 0 active, which the BindTexture calls
    // depend on.
    saved.Read(gl);
    if (m_Texture == 0)
        gl.GenTextures(1, &m_Texture);
    gl.BindTexture(GL_TEXTURE_2D, m_Texture);
    if (!m_Uploaded)
    {
        GLint alignment = 4;
        gl.GetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        // RGBA rows are multiples of 4 bytes, so this alignment means no padding. With 8 left set
        // by the caller, a 3-pixel row of 12 bytes would be read as 16 and the picture would
        // shear.
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // Storage is allocated again when the size differs from the texture's; otherwise the
        // existing storage is overwritten in place.
        if (m_TextureWidth != m_Width || m_TextureHeight != m_Height)
        {
            gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_Width, m_Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_Pixels.data());
            // The default minifying filter expects mipmaps, and OpenGL ES 2.0 wants clamping for
            // sizes that are not powers of two. Without these settings the texture could be
            // incomplete and sample as black.
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            m_TextureWidth = m_Width;
            m_TextureHeight = m_Height;
        }
        else
            gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, m_Pixels.data());
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        m_Uploaded = true;
    }
    // Ordered for a triangle strip: bottom left, bottom right, top left, top right.
    static const GLfloat kCorners[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    gl.UseProgram(m_Program);
    // Each of these could discard or alter pixels, and the picture has to land unchanged over the
    // whole rectangle.
    gl.Disable(GL_BLEND);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_STENCIL_TEST);
    gl.Disable(GL_SCISSOR_TEST);
    // The quad fills clip space, so the viewport alone places it. At 90 pixels wide, the first
    // pixel centre gets u = 0.5 / 90, the centre of the first texel.
    gl.Viewport(m_Left, m_Bottom, m_Width, m_Height);
    // With buffer 0 bound, the pointer below is taken as a client memory address; with another
    // buffer bound it would be read as an offset.
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kCorners);
    gl.EnableVertexAttribArray(0);
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    saved.Restore(gl);
    return true;
}
