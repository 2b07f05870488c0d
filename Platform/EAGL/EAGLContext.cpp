/*
 * Creates OpenGL ES contexts through EGL, either on a shared headless display with a pbuffer or on
 * a window's X11 display, and presents their drawables. Headless contexts count as users of the
 * one display, and the last one destroyed terminates it; a window context terminates its own. The
 * headless display and a first context may be prepared on another thread, whose results are read
 * only after it is joined. Both creation paths end in one record that owns the surface and context
 * and is made current.
 */
#include "Platform/EAGL/EAGLContext.h"

#include "Runtime/Utilities/Logging/Logging.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace
{
EGLDisplay s_Display = EGL_NO_DISPLAY;
int s_DisplayUsers = 0;
EAGLContext* s_Current = nullptr;
std::string s_LastError;

// Looks for the name as a whole word in the space-separated list. A plain substring search would
// also accept a longer extension name that merely begins with this one, so the characters on both
// sides of each hit are checked.
bool HasClientExtension(const char* name)
{
    // Querying without a display gives the client extensions; an EGL that does not support this
    // returns null, which counts as not having the extension.
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (extensions == nullptr)
        return false;
    const size_t length = std::strlen(name);
    for (const char* p = std::strstr(extensions, name); p != nullptr; p = std::strstr(p + length, name))
    {
        if ((p == extensions || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0'))
            return true;
    }
    return false;
}

// Tries the candidates in turn. One is accepted only once eglInitialize succeeds on it, so a
// platform that is advertised but cannot start falls through to the next. The display returned is
// therefore already initialised, and whoever takes it has to terminate it.
EGLDisplay OpenHeadlessDisplay()
{
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay != nullptr)
    {
        if (HasClientExtension("EGL_MESA_platform_surfaceless"))
        {
            EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
                return display;
        }
        auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
        if (queryDevices != nullptr && HasClientExtension("EGL_EXT_platform_device"))
        {
            EGLDeviceEXT device = nullptr;
            EGLint count = 0;
            if (queryDevices(1, &device, &count) && count > 0)
            {
                EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, device, nullptr);
                if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
                    return display;
            }
        }
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
        return display;
    return EGL_NO_DISPLAY;
}

// The configuration of Create's pbuffer contexts for the API's renderable bit; null when the
// display has none.
EGLConfig ChoosePbufferConfig(EGLDisplay display, EGLint renderable)
{
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, renderable,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count has to be checked as well
    // as the result.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount == 0)
        return nullptr;
    return config;
}

EGLContext CreateContextOfAPI(EGLDisplay display, EGLConfig config, EAGLRenderingAPI api)
{
    // The bound API is per-thread state in EGL, so it is set here for whichever thread creates the
    // context: the opening thread or the caller's.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, api == kEAGLRenderingAPIOpenGLES2 ? 2 : 1, EGL_NONE};
    return eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
}

// The headless display opened ahead on another thread (BeginOpeningHeadlessDisplay): the thread
// (destroyed only once joined: a process may end while it runs), what it opened, and the OpenGL
// ES 2.0 context it made on that display for the first Create of that API (none when it could
// not).
std::thread* s_OpeningThread = nullptr;
// The opening thread writes these three without a lock. Other code may read them only after
// joining that thread, or when none is running.
EGLDisplay s_OpenedAhead = EGL_NO_DISPLAY;
EGLConfig s_PreparedConfig = nullptr;
EGLContext s_PreparedContext = EGL_NO_CONTEXT;

// On the opening thread: the display, then the OpenGL ES 2.0 context the player asks for first.
// The driver sets a context up for drawing when it is first made current; where the display can
// make a context current without a surface that happens here as well. The context is then
// released from this thread, so that the main thread can make it current.
void OpenAhead()
{
    s_OpenedAhead = OpenHeadlessDisplay();
    if (s_OpenedAhead == EGL_NO_DISPLAY)
        return;
    s_PreparedConfig = ChoosePbufferConfig(s_OpenedAhead, EGL_OPENGL_ES2_BIT);
    if (s_PreparedConfig == nullptr)
        return;
    s_PreparedContext = CreateContextOfAPI(s_OpenedAhead, s_PreparedConfig, kEAGLRenderingAPIOpenGLES2);
    if (s_PreparedContext == EGL_NO_CONTEXT)
        return;
    const char* extensions = eglQueryString(s_OpenedAhead, EGL_EXTENSIONS);
    if (extensions != nullptr && std::strstr(extensions, "EGL_KHR_surfaceless_context") != nullptr &&
        eglMakeCurrent(s_OpenedAhead, EGL_NO_SURFACE, EGL_NO_SURFACE, s_PreparedContext))
        eglMakeCurrent(s_OpenedAhead, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglReleaseThread();
}

// The join also makes the thread's writes visible to the caller. A joined thread is no longer
// joinable, so further calls return at once.
void FinishOpeningAhead()
{
    if (s_OpeningThread != nullptr && s_OpeningThread->joinable())
        s_OpeningThread->join();
}

// The context the opening thread prepared, when it is of api and nothing took it yet; otherwise
// EGL_NO_CONTEXT, and a prepared context of another API is destroyed (one is made afresh).
EGLContext TakePreparedContext(EAGLRenderingAPI api, EGLConfig& config)
{
    // Cleared before anything else, so the context is handed out or destroyed at most once.
    EGLContext context = s_PreparedContext;
    s_PreparedContext = EGL_NO_CONTEXT;
    if (context == EGL_NO_CONTEXT)
        return EGL_NO_CONTEXT;
    if (api != kEAGLRenderingAPIOpenGLES2)
    {
        // Relies on AcquireDisplay having run, which moved the display opened ahead into
        // s_Display.
        eglDestroyContext(s_Display, context);
        return EGL_NO_CONTEXT;
    }
    config = s_PreparedConfig;
    return context;
}

// Adds one user to the headless display, opening it if nothing did so yet. Each success must be
// paired with one ReleaseDisplay; a failure adds no user and needs none.
bool AcquireDisplay()
{
    FinishOpeningAhead();
    if (s_Display == EGL_NO_DISPLAY && s_OpenedAhead != EGL_NO_DISPLAY)
        s_Display = s_OpenedAhead;
    // The handle now belongs to s_Display. Left here, it could be adopted again after
    // ReleaseDisplay had terminated it.
    s_OpenedAhead = EGL_NO_DISPLAY;
    if (s_Display == EGL_NO_DISPLAY)
        s_Display = OpenHeadlessDisplay();
    if (s_Display == EGL_NO_DISPLAY)
        return false;
    ++s_DisplayUsers;
    return true;
}

void ReleaseDisplay()
{
    // With two contexts alive, the first release only lowers the count from 2 to 1; the second
    // reaches 0 and closes the display.
    if (--s_DisplayUsers == 0)
    {
        eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglTerminate(s_Display);
        eglReleaseThread();
        s_Display = EGL_NO_DISPLAY;
        // Terminating the display invalidates its contexts, so none may be handed out afterwards.
        s_PreparedContext = EGL_NO_CONTEXT;
    }
}

// eglGetError reports on the latest EGL call of this thread, so callers run this before any
// clean-up; otherwise the code logged would be that of the clean-up call.
void Fail(const char* what)
{
    char text[256];
    std::snprintf(text, sizeof(text), "EAGL: %s (EGL error 0x%x)", what, eglGetError());
    s_LastError = text;
    ErrorString(s_LastError);
}
} // namespace

void EAGLContext::BeginOpeningHeadlessDisplay()
{
    const bool opening = s_OpeningThread != nullptr && s_OpeningThread->joinable();
    // The order of the tests matters: s_OpenedAhead is read only when no thread is running that
    // might be writing it.
    if (opening || s_Display != EGL_NO_DISPLAY || s_OpenedAhead != EGL_NO_DISPLAY)
        return;
    // Only a joined thread or null gets this far; deleting a joinable std::thread would end the
    // process.
    delete s_OpeningThread;
    s_OpeningThread = new std::thread(&OpenAhead);
}

void EAGLContext::FinishOpeningHeadlessDisplay()
{
    FinishOpeningAhead();
}

EAGLContext* EAGLContext::Create(EAGLRenderingAPI api, int width, int height)
{
    s_LastError.clear();
    if (width <= 0 || height <= 0)
    {
        // Written directly instead of through Fail, since no EGL call has failed and an error code
        // would mean nothing.
        s_LastError = "EAGL: the drawing surface needs a positive size";
        ErrorString(s_LastError);
        return nullptr;
    }
    if (!AcquireDisplay())
    {
        Fail("no headless EGL display");
        return nullptr;
    }

    EGLConfig config = nullptr;
    EGLContext context = TakePreparedContext(api, config);
    // A prepared context brings the configuration it was made with, so the pbuffer below matches
    // it. Only without one is a configuration chosen here, so when none is found there is no
    // context to destroy.
    if (context == EGL_NO_CONTEXT)
        config = ChoosePbufferConfig(s_Display, api == kEAGLRenderingAPIOpenGLES2 ? EGL_OPENGL_ES2_BIT : EGL_OPENGL_ES_BIT);
    if (config == nullptr)
    {
        Fail("no RGBA8 pbuffer configuration");
        ReleaseDisplay();
        return nullptr;
    }

    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(s_Display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE)
    {
        Fail("cannot create the pbuffer");
        // No record owns a prepared context yet, so it has to be destroyed here, before the
        // display may be terminated.
        if (context != EGL_NO_CONTEXT)
            eglDestroyContext(s_Display, context);
        ReleaseDisplay();
        return nullptr;
    }

    eglBindAPI(EGL_OPENGL_ES_API);
    if (context == EGL_NO_CONTEXT)
        context = CreateContextOfAPI(s_Display, config, api);
    if (context == EGL_NO_CONTEXT)
    {
        Fail("cannot create the OpenGL ES context");
        eglDestroySurface(s_Display, surface);
        ReleaseDisplay();
        return nullptr;
    }

    return Adopt(api, width, height, s_Display, surface, context, false);
}

// Uses the display of the window's own X11 connection and leaves the headless one and its user
// count alone. Until Adopt takes over, each failure after initialisation undoes the earlier steps
// itself, ending with eglTerminate.
EAGLContext* EAGLContext::CreateForWindow(EAGLRenderingAPI api, const EAGLNativeWindow& window)
{
    s_LastError.clear();
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr || window.display == nullptr || !HasClientExtension("EGL_EXT_platform_x11"))
    {
        Fail("no EGL display for the window");
        return nullptr;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_X11_EXT, window.display, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
    {
        Fail("cannot initialise the window's EGL display");
        return nullptr;
    }

    // The configuration whose visual is the window's; else the first that draws into windows.
    const EGLint renderable = api == kEAGLRenderingAPIOpenGLES2 ? EGL_OPENGL_ES2_BIT : EGL_OPENGL_ES_BIT;
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, renderable,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig configs[64];
    EGLint count = 0;
    EGLConfig config = nullptr;
    if (eglChooseConfig(display, configAttributes, configs, 64, &count))
    {
        // Stops at the first configuration with the window's visual. If the window has visual 33
        // and the configurations offer 32, 33 and 33, the second is taken; if none offers 33, the
        // first is.
        for (EGLint i = 0; i < count && config == nullptr; ++i)
        {
            EGLint visual = 0;
            if (eglGetConfigAttrib(display, configs[i], EGL_NATIVE_VISUAL_ID, &visual) && static_cast<unsigned long>(visual) == window.visualID)
                config = configs[i];
        }
        if (config == nullptr && count > 0)
            config = configs[0];
    }
    if (config == nullptr)
    {
        Fail("no EGL configuration for the window");
        eglTerminate(display);
        return nullptr;
    }
    EGLSurface surface = eglCreateWindowSurface(display, config, static_cast<EGLNativeWindowType>(window.window), nullptr);
    if (surface == EGL_NO_SURFACE)
    {
        Fail("cannot create the window surface");
        eglTerminate(display);
        return nullptr;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, api == kEAGLRenderingAPIOpenGLES2 ? 2 : 1, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
    {
        Fail("cannot create the OpenGL ES context for the window");
        eglDestroySurface(display, surface);
        eglTerminate(display);
        return nullptr;
    }
    // The window decides the size, so it is read back from the surface.
    EGLint width = 0, height = 0;
    eglQuerySurface(display, surface, EGL_WIDTH, &width);
    eglQuerySurface(display, surface, EGL_HEIGHT, &height);
    return Adopt(api, width, height, display, surface, context, true);
}

// Takes ownership of the surface, the context and the display share, even on failure. The fields
// are filled in before MakeCurrent because deleting the record releases them through the
// destructor, which is why the callers do no clean-up of their own after this call.
EAGLContext* EAGLContext::Adopt(EAGLRenderingAPI api, int width, int height, void* display, void* surface, void* context, bool window)
{
    EAGLContext* result = new EAGLContext();
    result->m_API = api;
    result->m_Width = width;
    result->m_Height = height;
    result->m_Display = display;
    result->m_Surface = surface;
    result->m_Context = context;
    result->m_Window = window;
    if (!result->MakeCurrent())
    {
        delete result;
        return nullptr;
    }
    return result;
}

EAGLContext::~EAGLContext()
{
    // The framebuffer belongs to this context, so the context must be current to delete it. If
    // another one was current, this switches away from it, and the code below then leaves none
    // current.
    if (m_PresentFramebuffer != 0 && (s_Current == this || MakeCurrent()))
        glDeleteFramebuffers(1, &m_PresentFramebuffer);
    if (s_Current == this)
    {
        // EGL puts off destroying a context or surface that is still current, so both are unbound
        // first.
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        s_Current = nullptr;
    }
    eglDestroyContext(m_Display, m_Context);
    eglDestroySurface(m_Display, m_Surface);
    // Comes last because either branch may terminate the display that the two calls above still
    // need.
    if (m_Window)
        eglTerminate(m_Display);
    else
        ReleaseDisplay();
}

bool EAGLContext::MakeCurrent()
{
    if (!eglMakeCurrent(m_Display, m_Surface, m_Surface, m_Context))
    {
        Fail("cannot make the context current");
        return false;
    }
    // Updated only after success, so a failed switch leaves the previous context recorded.
    s_Current = this;
    return true;
}

EAGLContext* EAGLContext::GetCurrent()
{
    return s_Current;
}

// Works on the renderbuffer bound in the current context. On failure the record of the previous
// drawable stays as it was.
bool EAGLContext::RenderbufferStorageFromDrawable(const EAGLDrawable& drawable)
{
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    GLint renderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    // A size above the limit is refused before GL sees it: with a limit of 4096, a drawable 5000
    // pixels wide returns false.
    if (renderbuffer == 0 || drawable.width <= 0 || drawable.height <= 0 || drawable.width > maxSize || drawable.height > maxSize)
        return false;
    // Empties the queue of earlier errors, so that the check after the allocation reflects that
    // call alone.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    glRenderbufferStorage(GL_RENDERBUFFER, drawable.rgba8 ? GL_RGBA8_OES : GL_RGB565, drawable.width, drawable.height);
    if (glGetError() != GL_NO_ERROR)
        return false;
    m_DrawableRenderbuffer = static_cast<unsigned>(renderbuffer);
    m_DrawableWidth = drawable.width;
    m_DrawableHeight = drawable.height;
    return true;
}

void EAGLContext::ReleaseDrawableStorage()
{
    // Zero means no drawable: PresentRenderbuffer then skips the copy but still swaps. The GL
    // renderbuffer object itself is not touched here.
    m_DrawableRenderbuffer = 0;
    m_DrawableWidth = 0;
    m_DrawableHeight = 0;
}

bool EAGLContext::PresentRenderbuffer()
{
    // A window shows the drawable's renderbuffer: it is copied into the window's own framebuffer
    // with a blit (OpenGL ES 3.0, which Mesa's OpenGL ES 2.0 contexts also offer).
    typedef void (GL_APIENTRYP BlitFramebufferFunction)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
    static BlitFramebufferFunction blit = reinterpret_cast<BlitFramebufferFunction>(eglGetProcAddress("glBlitFramebuffer"));
    if (m_Window && m_DrawableRenderbuffer != 0 && blit != nullptr)
    {
        // Reading and drawing have separate framebuffer bindings here, so both are saved now and
        // restored after the blit.
        const GLenum kReadFramebuffer = 0x8CA8, kDrawFramebuffer = 0x8CA9;
        const GLenum kReadBinding = 0x8CAA, kDrawBinding = 0x8CA6;
        GLint oldRead = 0, oldDraw = 0;
        glGetIntegerv(kReadBinding, &oldRead);
        glGetIntegerv(kDrawBinding, &oldDraw);
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        // Made on the first present and kept for later ones; the destructor deletes it.
        if (m_PresentFramebuffer == 0)
            glGenFramebuffers(1, &m_PresentFramebuffer);
        glBindFramebuffer(kReadFramebuffer, m_PresentFramebuffer);
        // Attached anew on each present, because the drawable may have moved to another
        // renderbuffer since the last one.
        glFramebufferRenderbuffer(kReadFramebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_DrawableRenderbuffer);
        glBindFramebuffer(kDrawFramebuffer, 0);
        // The scissor test would clip the blit to the caller's rectangle, so it is off during the
        // copy and turned back on only if it was on.
        if (scissor)
            glDisable(GL_SCISSOR_TEST);
        // Read on each present because the window may have been resized. The copy is never scaled
        // and keeps to the top left: a 320 x 480 drawable in a window 600 high lands on rows 120
        // to 600, and in one 400 high on rows -80 to 400, where the part below 0 is cut off.
        EGLint width = 0, height = 0;
        eglQuerySurface(m_Display, m_Surface, EGL_WIDTH, &width);
        eglQuerySurface(m_Display, m_Surface, EGL_HEIGHT, &height);
        // The layer's rows run top down; the window's framebuffer bottom up, like the renderbuffer's.
        blit(0, 0, m_DrawableWidth, m_DrawableHeight, 0, height - m_DrawableHeight, m_DrawableWidth, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        if (scissor)
            glEnable(GL_SCISSOR_TEST);
        glBindFramebuffer(kReadFramebuffer, static_cast<GLuint>(oldRead));
        glBindFramebuffer(kDrawFramebuffer, static_cast<GLuint>(oldDraw));
        m_Width = width;
        m_Height = height;
    }
    if (!m_Window)
        glFlush();
    return eglSwapBuffers(m_Display, m_Surface) == EGL_TRUE;
}

void* EAGLContext::GetProcAddress(const char* name)
{
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

const char* EAGLContext::GetLastError()
{
    // The pointer refers to the shared string, so it holds only until the next creation or failure
    // changes that text.
    return s_LastError.c_str();
}
