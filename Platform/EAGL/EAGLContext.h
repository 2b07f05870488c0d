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

// A desktop window to draw into (X11 display, window and its visual), from the view layer's
// window back end.
struct EAGLNativeWindow
{
    void* display = nullptr;
    unsigned long window = 0;
    unsigned long visualID = 0;
};

// The drawable a colour renderbuffer's storage comes from (the view's layer): its size in pixels
// and drawable properties.
struct EAGLDrawable
{
    int width = 0;
    int height = 0;
    bool rgba8 = true;            // RGBA8 colour, else RGB565
    bool retainedBacking = false;
};

class EAGLContext
{
public:
    // A context of the given API with an RGBA8 pbuffer of width x height pixels (24-bit depth,
    // 8-bit stencil), made current. Null when EGL cannot give one; the reason is logged.
    static EAGLContext* Create(EAGLRenderingAPI api, int width, int height);
    // A context of the given API drawing into the desktop window, made current. Null when EGL
    // cannot draw there; the reason is logged.
    static EAGLContext* CreateForWindow(EAGLRenderingAPI api, const EAGLNativeWindow& window);
    // Starts opening the headless display (what Create draws with) on another thread: the GL
    // driver's own start-up (loading the driver and its shader compiler), then an OpenGL ES 2.0
    // context on it, set up for drawing as far as the driver allows without a surface; all of it
    // then overlaps with work that does not need it. The next Create waits for it and uses the
    // display, and the context when it asks for OpenGL ES 2.0 (another API gets a context of its
    // own, the prepared one is destroyed). A process must wait for it
    // (FinishOpeningHeadlessDisplay) before it calls exit: the driver's libraries register their
    // exit handlers while they load. On the main thread, while no display is open; calls while
    // one is open or being opened do nothing.
    static void BeginOpeningHeadlessDisplay();
    // Waits until the display BeginOpeningHeadlessDisplay started opening is open (or has
    // failed); returns at once when none is being opened. Main thread.
    static void FinishOpeningHeadlessDisplay();
    ~EAGLContext();
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    EAGLRenderingAPI GetAPI() const { return m_API; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }

    bool MakeCurrent();
    // The context made current last through this layer (null after it was destroyed).
    static EAGLContext* GetCurrent();

    bool IsWindow() const { return m_Window; }

    // renderbufferStorage:fromDrawable: allocates the storage of the bound renderbuffer from the
    // drawable (its size and colour format); that renderbuffer is what PresentRenderbuffer shows.
    // False when the drawable has no usable size or GL refuses the storage.
    bool RenderbufferStorageFromDrawable(const EAGLDrawable& drawable);
    // Releases the drawable's storage (the renderbuffer is no longer presented).
    void ReleaseDrawableStorage();

    // presentRenderbuffer: shows the drawable's renderbuffer: in a window it is copied into the
    // window (framebuffer blit, GL state other than the framebuffer bindings untouched) and the
    // window's buffers are swapped; off-screen nothing is shown, but the frame's commands are
    // flushed to the driver, as a presented frame's are (EGL does not flush for a pbuffer's
    // swap, and a driver that renders on its own threads would otherwise keep queueing frames
    // until something reads pixels). True on success.
    bool PresentRenderbuffer();

    // Entry point of the GL implementation by name (extension functions too); null when unknown.
    static void* GetProcAddress(const char* name);

    // The last failure text of Create (empty after a success); for messages in tests.
    static const char* GetLastError();

private:
    EAGLContext() = default;
    // The record of a created surface and context, made current; null (both released with the
    // record) when that fails.
    static EAGLContext* Adopt(EAGLRenderingAPI api, int width, int height, void* display, void* surface, void* context, bool window);

    EAGLRenderingAPI m_API = kEAGLRenderingAPIOpenGLES2;
    int m_Width = 0;
    int m_Height = 0;
    void* m_Display = nullptr;
    void* m_Surface = nullptr;
    void* m_Context = nullptr;
    bool m_Window = false;
    unsigned m_DrawableRenderbuffer = 0;
    int m_DrawableWidth = 0;
    int m_DrawableHeight = 0;
    unsigned m_PresentFramebuffer = 0;
};
