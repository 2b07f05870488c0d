#include "Platform/EAGL/EAGLContext.h"

#include "Runtime/Utilities/Logging.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
EGLDisplay s_Display = EGL_NO_DISPLAY;
int s_DisplayUsers = 0;
EAGLContext* s_Current = nullptr;
std::string s_LastError;

bool HasClientExtension(const char* name)
{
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

bool AcquireDisplay()
{
    if (s_Display == EGL_NO_DISPLAY)
        s_Display = OpenHeadlessDisplay();
    if (s_Display == EGL_NO_DISPLAY)
        return false;
    ++s_DisplayUsers;
    return true;
}

void ReleaseDisplay()
{
    if (--s_DisplayUsers == 0)
    {
        eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglTerminate(s_Display);
        eglReleaseThread();
        s_Display = EGL_NO_DISPLAY;
    }
}

void Fail(const char* what)
{
    char text[256];
    std::snprintf(text, sizeof(text), "EAGL: %s (EGL error 0x%x)", what, eglGetError());
    s_LastError = text;
    ErrorString(s_LastError);
}
} // namespace

EAGLContext* EAGLContext::Create(EAGLRenderingAPI api, int width, int height)
{
    s_LastError.clear();
    if (width <= 0 || height <= 0)
    {
        s_LastError = "EAGL: the drawing surface needs a positive size";
        ErrorString(s_LastError);
        return nullptr;
    }
    if (!AcquireDisplay())
    {
        Fail("no headless EGL display");
        return nullptr;
    }

    const EGLint renderable = api == kEAGLRenderingAPIOpenGLES2 ? EGL_OPENGL_ES2_BIT : EGL_OPENGL_ES_BIT;
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, renderable,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (!eglChooseConfig(s_Display, configAttributes, &config, 1, &configCount) || configCount == 0)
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
        ReleaseDisplay();
        return nullptr;
    }

    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, api == kEAGLRenderingAPIOpenGLES2 ? 2 : 1, EGL_NONE};
    EGLContext context = eglCreateContext(s_Display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
    {
        Fail("cannot create the OpenGL ES context");
        eglDestroySurface(s_Display, surface);
        ReleaseDisplay();
        return nullptr;
    }

    EAGLContext* result = new EAGLContext();
    result->m_API = api;
    result->m_Width = width;
    result->m_Height = height;
    result->m_Display = s_Display;
    result->m_Surface = surface;
    result->m_Context = context;
    if (!result->MakeCurrent())
    {
        delete result;
        return nullptr;
    }
    return result;
}

EAGLContext::~EAGLContext()
{
    if (s_Current == this)
    {
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        s_Current = nullptr;
    }
    eglDestroyContext(m_Display, m_Context);
    eglDestroySurface(m_Display, m_Surface);
    ReleaseDisplay();
}

bool EAGLContext::MakeCurrent()
{
    if (!eglMakeCurrent(m_Display, m_Surface, m_Surface, m_Context))
    {
        Fail("cannot make the context current");
        return false;
    }
    s_Current = this;
    return true;
}

EAGLContext* EAGLContext::GetCurrent()
{
    return s_Current;
}

bool EAGLContext::PresentRenderbuffer()
{
    return eglSwapBuffers(m_Display, m_Surface) == EGL_TRUE;
}

void* EAGLContext::GetProcAddress(const char* name)
{
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

const char* EAGLContext::GetLastError()
{
    return s_LastError.c_str();
}
