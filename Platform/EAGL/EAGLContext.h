#pragma once
// Stand-in for the EAGL context and its drawing surface: an OpenGL ES context from Mesa through
// EGL, drawing into an off-screen pbuffer, so that everything runs without a display (in CI on the
// software rasteriser). Frames are read back with glReadPixels.
//
// The display is chosen headless: Mesa's surfaceless platform, else the first EGL device, else the
// default display. One display serves the process; it is kept until the last context is destroyed.
// Main thread only.

enum EAGLRenderingAPI
{
    kEAGLRenderingAPIOpenGLES1 = 1,
    kEAGLRenderingAPIOpenGLES2 = 2,
};

class EAGLContext
{
public:
    // A context of the given API with an RGBA8 pbuffer of width x height pixels (24-bit depth,
    // 8-bit stencil), made current. Null when EGL cannot give one; the reason is logged.
    static EAGLContext* Create(EAGLRenderingAPI api, int width, int height);
    ~EAGLContext();
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    EAGLRenderingAPI GetAPI() const { return m_API; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }

    bool MakeCurrent();
    // The context made current last through this layer (null after it was destroyed).
    static EAGLContext* GetCurrent();

    // Presents the drawing surface (a swap; nothing is shown for a pbuffer). True on success.
    bool PresentRenderbuffer();

    // Entry point of the GL implementation by name (extension functions too); null when unknown.
    static void* GetProcAddress(const char* name);

    // The last failure text of Create (empty after a success); for messages in tests.
    static const char* GetLastError();

private:
    EAGLContext() = default;

    EAGLRenderingAPI m_API = kEAGLRenderingAPIOpenGLES2;
    int m_Width = 0;
    int m_Height = 0;
    void* m_Display = nullptr;
    void* m_Surface = nullptr;
    void* m_Context = nullptr;
};
