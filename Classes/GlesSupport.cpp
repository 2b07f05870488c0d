/*
 * Owns the GL context and the framebuffers the engine renders into, and puts each finished frame
 * on the screen. Setup runs from SetSurfaceView through CreateShellGfxDevice and InitGLES to
 * CreateSurface, CreateColorBuffer and CreateExtraBuffers, each building on what the one before
 * left in the surface. PresentSurface then takes a frame from the multisampled target to the
 * reduced target to the system framebuffer, skipping those that do not exist, and afterwards
 * rebuilds whatever changed settings require. The shared state is s_Surface, s_Context and
 * s_DefaultFramebuffer, the framebuffer that rendering goes to. In EAGLSurface a GL name of 0
 * means that the target does not exist, and the functions here test for that.
 */
#include "Classes/GlesSupport.h"

#include "Classes/KeyboardPicture.h"
#include "Classes/ShellState.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIKeyboard.h"
#include "Platform/UIKit/UIKeyboardKeys.h"
#include "Platform/UIKit/UIWindowBackend.h"
#include "PlatformDependent/iPhonePlayer/DeviceInformation.h"
#include "PlatformDependent/iPhonePlayer/Input/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/Blit/LowerResBlitTexture.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/ApplicationSurface.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/opengles11/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "PlatformDependent/iPhonePlayer/Screen/ScreenManagerIPhone.h"
#include "Runtime/Misc/Player/CaptureScreenshot.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cmath>
#include <cstdio>
#include <vector>

// The do/while makes the macro one statement, so it can stand in an unbraced if/else. The error is
// read after the expression has run.
#define GLES_CHK(expression) do { expression; CheckGLError(__FILE__, __LINE__); } while (0)

namespace
{
EAGLSurface s_Surface;
// Owned here: made by InitGLES, deleted by DestroyGLES, or by InitGLES itself when it cannot be
// made current.
EAGLContext* s_Context = nullptr;
// The engine view whose layer the system framebuffer's colour storage comes from.
EAGLView* s_SurfaceView = nullptr;
bool s_GLInitialized = false;
// The target a frame is rendered into: the multisampled framebuffer if there is one, else the
// reduced one, else the system framebuffer. It is -1 before setup and after DestroyGLES, and names
// the system framebuffer for a moment while PresentSurface scales the frame up.
int s_DefaultFramebuffer = -1;
// The on-screen keyboard's picture (its texture and program in s_Context); made on the first
// frame that shows the keyboard, deleted with the context (never by a static destructor at exit,
// which runs after the GL driver's own exit handlers).
KeyboardPicture* s_KeyboardPicture = nullptr;
// Both flags stay false until DetectGLExtensions has run, and the code that depends on them is
// skipped until then.
bool s_DiscardSupported = false;
bool s_MultisampleSupported = false;
float s_ScreenScale = 1.0f;

// Read and draw framebuffer targets and the framebuffer blit (OpenGL ES 3.0, also offered by
// Mesa's OpenGL ES 2.0 contexts; the APPLE multisample targets have the same values).
const GLenum kReadFramebuffer = 0x8CA8;
const GLenum kDrawFramebuffer = 0x8CA9;
typedef void (GL_APIENTRYP BlitFramebufferFunction)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
typedef void (GL_APIENTRYP RenderbufferStorageMultisampleFunction)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
typedef void (GL_APIENTRYP ResolveMultisampleFunction)();

// The static keeps the result of the first lookup, null included, so a caller must test for null
// before calling through it.
BlitFramebufferFunction Blit()
{
    static BlitFramebufferFunction blit = reinterpret_cast<BlitFramebufferFunction>(EAGLContext::GetProcAddress("glBlitFramebuffer"));
    return blit;
}

RenderbufferStorageMultisampleFunction RenderbufferStorageMultisample()
{
    static RenderbufferStorageMultisampleFunction function =
        reinterpret_cast<RenderbufferStorageMultisampleFunction>(EAGLContext::GetProcAddress("glRenderbufferStorageMultisampleAPPLE"));
    return function;
}

// The resolve takes no arguments: it copies from the framebuffer bound for reading to the one
// bound for drawing, so both must be bound beforehand.
ResolveMultisampleFunction ResolveMultisample()
{
    static ResolveMultisampleFunction function = reinterpret_cast<ResolveMultisampleFunction>(EAGLContext::GetProcAddress("glResolveMultisampleFramebufferAPPLE"));
    return function;
}

// Target 1 allows only OpenGL ES 2 and target 0 only ES 1; with any other value neither is allowed
// and InitGLES fails. Without settings the target counts as 1.
bool IsGLESVersionAllowed(int api)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const int target = settings != nullptr ? settings->GetTargetGlesGraphics() : 1;
    return (api == 2 && target == 1) || (api == 1 && target == 0);
}

bool Use32BitDisplayBuffer()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings == nullptr || settings->GetUse32BitDisplayBuffer();
}

// Tries the window first and falls back to an off-screen context, whose size is raised to at least
// 1 by 1. The caller owns the result.
EAGLContext* CreateContext(EAGLRenderingAPI api, int width, int height)
{
    UIWindowNativeHandles handles;
    if (UIWindowBackendGetNativeHandles(handles))
    {
        EAGLNativeWindow window;
        window.display = handles.display;
        window.window = handles.window;
        window.visualID = handles.visualID;
        if (EAGLContext* context = EAGLContext::CreateForWindow(api, window))
            return context;
        std::printf("-> the window cannot be drawn into; drawing off-screen\n");
    }
    return EAGLContext::Create(api, width > 0 ? width : 1, height > 0 ? height : 1);
}

void PresentMainSurface()
{
    PresentSurface(s_Surface);
}

// The engine reaches the shell through this table: making the device, presenting, and asking
// whether a resolve is needed. InstallShellSurface hands out its address, so it has static
// storage.
const ApplicationSurface s_ApplicationSurface = {&CreateShellGfxDevice, &PresentMainSurface, &IsMultisampleResolveNeeded};

// The device's grab from the multisampled surface: the names are attached to a framebuffer of our
// own for the resolve, which is deleted again.
void ResolveMainSurfaceInto(unsigned colorTexture, unsigned colorRenderbuffer, unsigned depthTexture, unsigned depthRenderbuffer)
{
    GLuint framebuffer = 0;
    GLES_CHK(gles().GenFramebuffers(1, &framebuffer));
    // The framebuffer's name is newly generated, so it cannot equal one of the surface's own,
    // which IsMultisampleResolveNeeded turns away. If the surface is not multisampled, nothing is
    // copied and the false result is dropped.
    ResolveMultisampleInto(framebuffer, colorTexture, colorRenderbuffer, depthTexture, depthRenderbuffer);
    GLES_CHK(gles().DeleteFramebuffers(1, &framebuffer));
}

// Gives the size of the render target, not of the screen; the multisampled buffer that is resolved
// from has this size too.
void GetMainSurfaceSize(int& width, int& height)
{
    width = static_cast<int>(s_Surface.targetWidth);
    height = static_cast<int>(s_Surface.targetHeight);
}

const DrawingSurfaceResolve s_DrawingSurfaceResolve = {&ResolveMainSurfaceInto, &GetMainSurfaceSize};

// Named apart from the GL table's entry point, which the devices call: a reader (or a tool)
// looking for who binds the screen's framebuffer finds only the shell here.
void BindShellFramebuffer(GLuint framebuffer)
{
    GLES_CHK(gles().BindFramebuffer(GL_FRAMEBUFFER, framebuffer));
}

// Takes the name by reference and sets it to 0, so a second call does nothing and tests such as
// lowerResFramebuffer != 0 see that the target is gone.
void DeleteFramebuffer(unsigned& name)
{
    if (name != 0)
        GLES_CHK(gles().DeleteFramebuffers(1, &name));
    name = 0;
}

void DeleteRenderbuffer(unsigned& name)
{
    if (name != 0)
        GLES_CHK(gles().DeleteRenderbuffers(1, &name));
    name = 0;
}

// A discard tells the driver that the contents are no longer needed, so it may come only after the
// last read of those attachments.
void Discard(GLenum target, int count, const GLenum* attachments)
{
    if (gles().DiscardFramebufferEXT != nullptr)
        GLES_CHK(gles().DiscardFramebufferEXT(target, count, attachments));
}
}

// Turns the view's size in points into the screen buffer's size in pixels, then derives the render
// target's size from that, unless the caller passes a target already chosen.
SurfaceSizes ComputeSurfaceSizes(float boundsWidthPoints, float boundsHeightPoints, float displayScale,
                                 unsigned targetWidth, unsigned targetHeight, int targetResolution, int deviceGeneration)
{
    SurfaceSizes sizes;
    float width = std::round(boundsWidthPoints) * displayScale;
    float height = std::round(boundsHeightPoints) * displayScale;
    sizes.screenScale = displayScale;
    // Only the width is tested, and both sides are halved. For example 768 by 1024 points at scale
    // 2 give 1536 by 2048, which becomes 768 by 1024 with a screen scale of 1; 640 by 960 pixels
    // stay as they are.
    if (width > 1200.0f)
    {
        sizes.contentScaleReset = true;
        sizes.screenScale = 1.0f;
        width /= 2.0f;
        height /= 2.0f;
    }
    sizes.width = static_cast<unsigned>(width);
    sizes.height = static_cast<unsigned>(height);
    sizes.targetWidth = targetWidth;
    sizes.targetHeight = targetHeight;
    // A target with both sides nonzero wins over the resolution setting, so a size chosen earlier
    // survives a new computation.
    if (targetWidth != 0 && targetHeight != 0)
        return sizes;

    float factor = 1.0f;
    // Settings 3 and 4 are fractions of the screen that depend on the device generation; 5 to 7
    // are fixed sizes, taken whatever the screen's size or orientation. Other values keep the
    // factor 1, so the target equals the screen and CreateExtraBuffers makes no reduced target.
    switch (targetResolution)
    {
    case 3: factor = deviceGeneration == 8 ? 0.6f : deviceGeneration == 7 ? 0.5f : 0.75f; break;
    case 4: factor = deviceGeneration == 8 ? 0.8f : deviceGeneration == 7 ? 0.75f : 1.0f; break;
    case 5: sizes.targetWidth = 320; sizes.targetHeight = 480; return sizes;
    case 6: sizes.targetWidth = 640; sizes.targetHeight = 960; return sizes;
    case 7: sizes.targetWidth = 768; sizes.targetHeight = 1024; return sizes;
    default: break;
    }
    // The cast drops the fraction: a 768 by 1024 screen at factor 0.6 gives 460.8 by 614.4, so the
    // target is 460 by 614.
    sizes.targetWidth = static_cast<unsigned>(sizes.width * factor);
    sizes.targetHeight = static_cast<unsigned>(sizes.height * factor);
    return sizes;
}

EAGLSurface& GetMainSurface()
{
    return s_Surface;
}

EAGLContext* GetMainContext()
{
    return s_Context;
}

// Sets up the context and surface before the device, since the context's API decides which device
// is made. Returns null when InitGLES fails, for instance because no view was set.
GfxDevice* CreateShellGfxDevice()
{
    int width = 0, height = 0, api = 0;
    if (!InitGLES(width, height, api))
        return nullptr;
    // The screen manager is given the target size, the same pair that CheckSurfaceSettingsChanged
    // later compares its width and height with.
    if (ScreenManagerIPhone* screen = GetScreenManagerIPhone())
        screen->SetNativeSize(width, height);
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
    if (api == kEAGLRenderingAPIOpenGLES2)
        return CreateGLES20GfxDevice();
    if (api == kEAGLRenderingAPIOpenGLES1)
        return CreateGLESGfxDevice();
    return nullptr;
}

void InstallShellSurface()
{
    SetApplicationSurface(&s_ApplicationSurface);
    SetDrawingSurfaceResolve(&s_DrawingSurfaceResolve);
}

// Must be called before InitGLES, which fails without a view. Only the pointer is kept, here and
// in the surface's layer, so the view has to outlive its use.
void SetSurfaceView(EAGLView* view)
{
    s_SurfaceView = view;
}

// The three results are written only when it returns true. A context that already exists is used
// again rather than replaced.
bool InitGLES(int& width, int& height, int& api)
{
    if (s_SurfaceView == nullptr)
        return false;
    if (s_Context == nullptr)
    {
        // The pbuffer (without a window) is as large as the layer can become in either orientation.
        const CGRect bounds = UIScreenGetMainBounds();
        const float scale = GetDisplayScale();
        // A square with the longer side, rounded up: 320 by 480 points at scale 2 give 960 by 960
        // pixels. CreateContext uses it only when drawing off-screen.
        const int side = static_cast<int>(std::ceil((bounds.width > bounds.height ? bounds.width : bounds.height) * scale));
        const EAGLRenderingAPI apis[] = {kEAGLRenderingAPIOpenGLES2, kEAGLRenderingAPIOpenGLES1};
        // IsGLESVersionAllowed accepts at most one of the two candidates, so a failed ES 2 context
        // is not followed by an attempt at ES 1.
        for (EAGLRenderingAPI candidate : apis)
            if (s_Context == nullptr && IsGLESVersionAllowed(candidate))
                s_Context = CreateContext(candidate, side, side);
    }
    if (s_Context == nullptr)
        return false;
    // A context that cannot be made current is deleted and its pointer cleared, so the next call
    // starts again with a new one.
    if (!s_Context->MakeCurrent())
    {
        delete s_Context;
        s_Context = nullptr;
        return false;
    }
    InitSurface(s_SurfaceView, Use32BitDisplayBuffer() ? GL_RGBA8_OES : GL_RGB565_OES, GL_DEPTH_COMPONENT16_OES, GetQualityAntiAliasing(0), s_Surface);
    // The viewport covers the render target, which can be smaller than the screen buffer; the
    // enlargement happens later, in PresentSurface.
    GLES_CHK(gles().Viewport(0, 0, static_cast<GLsizei>(s_Surface.targetWidth), static_cast<GLsizei>(s_Surface.targetHeight)));
    width = static_cast<int>(s_Surface.targetWidth);
    height = static_cast<int>(s_Surface.targetHeight);
    api = s_Context->GetAPI();
    s_GLInitialized = true;
    return true;
}

// Starts from a blank surface. GL names held in the old one are overwritten, not deleted, so they
// have to be released beforehand.
void InitSurface(EAGLView* view, unsigned colorFormat, unsigned depthFormat, int samples, EAGLSurface& surface)
{
    surface = EAGLSurface();
    surface.colorFormat = colorFormat;
    surface.depthFormat = depthFormat;
    // Without multisample support the count is 0. It is also 0 if the extensions have not been
    // detected yet; CheckSurfaceSettingsChanged then takes up the quality setting after a later
    // present.
    surface.samples = IsMultisampleSupported() ? samples : 0;
    surface.use32bitColor = Use32BitDisplayBuffer();
    surface.layer = view;
    CreateSurface(view, surface);
}

void CreateSurface(EAGLView* view, EAGLSurface& surface)
{
    // A surface is built only for the view it was set up with; otherwise it is left untouched.
    if (view == nullptr || surface.layer != view)
        return;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // The surface's current target size goes in as well, so ComputeSurfaceSizes can keep one that
    // was already chosen.
    const SurfaceSizes sizes = ComputeSurfaceSizes(view->GetBounds().width, view->GetBounds().height, GetDisplayScale(),
                                                   surface.targetWidth, surface.targetHeight,
                                                   settings != nullptr ? settings->GetTargetResolution() : 0, GetDeviceGeneration());
    SetScreenScale(sizes.screenScale);
    // When the size was halved, the view must drop to one pixel per point too, or its layer would
    // not match the buffer.
    if (sizes.contentScaleReset)
        view->SetContentScaleFactor(1.0f);
    surface.width = sizes.width;
    surface.height = sizes.height;
    surface.targetWidth = sizes.targetWidth;
    surface.targetHeight = sizes.targetHeight;
    // Touches are measured in the view's points, so this is neither the pixel size nor the target
    // size.
    iPhoneInput::SetTouchViewSize(view->GetBounds().width, view->GetBounds().height);
    CreateColorBuffer(surface);
}

// Builds the surface's whole set of buffers anew from the sizes and formats stored in it, which
// DestroyBuffers leaves alone. The colour storage comes from the layer; the other buffers follow
// in CreateExtraBuffers.
void CreateColorBuffer(EAGLSurface& surface)
{
    const GLESFunctions& gl = gles();
    GLint oldRenderbuffer = 0;
    GLES_CHK(gl.GetIntegerv(GL_RENDERBUFFER_BINDING, &oldRenderbuffer));
    DestroyBuffers(surface);

    EAGLDrawable drawable;
    drawable.width = static_cast<int>(surface.width);
    drawable.height = static_cast<int>(surface.height);
    drawable.rgba8 = surface.use32bitColor;
    // The layer need not keep its contents after a present, so each frame has to be drawn in full.
    drawable.retainedBacking = false;
    if (surface.layer != nullptr)
        surface.layer->opaque = true;

    GLES_CHK(gl.GenRenderbuffers(1, &surface.systemColorRenderbuffer));
    // The drawable's storage goes to the renderbuffer that is bound, so the new one must be bound
    // before the context is asked for it.
    GLES_CHK(gl.BindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRenderbuffer));
    if (s_Context == nullptr || !s_Context->RenderbufferStorageFromDrawable(drawable))
    {
        // On failure the new name is deleted and zeroed and the earlier renderbuffer bound again.
        // No system framebuffer is made.
        GLES_CHK(gl.DeleteRenderbuffers(1, &surface.systemColorRenderbuffer));
        surface.systemColorRenderbuffer = 0;
        GLES_CHK(gl.BindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRenderbuffer)));
        std::printf("FAILED allocating render buffer storage from gles context\n");
        return;
    }
    GLES_CHK(gl.GenFramebuffers(1, &surface.systemFramebuffer));
    BindShellFramebuffer(surface.systemFramebuffer);
    GLES_CHK(gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface.systemColorRenderbuffer));
    s_DefaultFramebuffer = static_cast<int>(surface.systemFramebuffer);
    CreateExtraBuffers(surface);
}

// Adds up to two targets in front of the system framebuffer: a reduced texture when the target
// size differs from the screen's, and a multisampled buffer when samples are wanted. The last one
// made becomes the default framebuffer. It can be called alone when only the size or the sample
// count has changed.
void CreateExtraBuffers(EAGLSurface& surface)
{
    const GLESFunctions& gl = gles();
    s_DefaultFramebuffer = static_cast<int>(surface.systemFramebuffer);
    BindShellFramebuffer(surface.systemFramebuffer);
    GLES_CHK(gl.BindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRenderbuffer));
    DestroyExtraBuffers(surface);
    BindShellFramebuffer(surface.systemFramebuffer);
    GLES_CHK(gl.BindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRenderbuffer));

    const GLsizei targetWidth = static_cast<GLsizei>(surface.targetWidth);
    const GLsizei targetHeight = static_cast<GLsizei>(surface.targetHeight);
    // For example a 320 by 480 target on a 640 by 960 screen renders into this texture, which
    // PresentSurface then stretches over the screen.
    if (surface.targetWidth != surface.width || surface.targetHeight != surface.height)
    {
        GLES_CHK(gl.GenTextures(1, &surface.lowerResTexture));
        GLES_CHK(gl.BindTexture(GL_TEXTURE_2D, surface.lowerResTexture));
        // The texture has a single level, so a filter that needs mipmaps would leave it
        // incomplete. Linear filtering also smooths the enlargement, and ES 2 requires clamping
        // for sizes that are not powers of two.
        GLES_CHK(gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        GLES_CHK(gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        GLES_CHK(gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLES_CHK(gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        if (surface.use32bitColor)
            GLES_CHK(gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, targetWidth, targetHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
        else
            GLES_CHK(gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB, targetWidth, targetHeight, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, nullptr));
        GLES_CHK(gl.GenFramebuffers(1, &surface.lowerResFramebuffer));
        BindShellFramebuffer(surface.lowerResFramebuffer);
        GLES_CHK(gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.lowerResTexture, 0));
        GLES_CHK(gl.BindTexture(GL_TEXTURE_2D, 0));
        s_DefaultFramebuffer = static_cast<int>(surface.lowerResFramebuffer);
    }
    // One sample is no multisampling, so at least 2 are needed. The buffer has the target's size
    // because the resolve copies without scaling.
    if (s_MultisampleSupported && surface.samples > 1 && RenderbufferStorageMultisample() != nullptr)
    {
        GLES_CHK(gl.GenFramebuffers(1, &surface.msaaFramebuffer));
        GLES_CHK(gl.GenRenderbuffers(1, &surface.msaaColorRenderbuffer));
        BindShellFramebuffer(surface.msaaFramebuffer);
        GLES_CHK(gl.BindRenderbuffer(GL_RENDERBUFFER, surface.msaaColorRenderbuffer));
        GLES_CHK(RenderbufferStorageMultisample()(GL_RENDERBUFFER, surface.samples, surface.colorFormat, targetWidth, targetHeight));
        GLES_CHK(gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface.msaaColorRenderbuffer));
        s_DefaultFramebuffer = static_cast<int>(surface.msaaFramebuffer);
    }
    // The chosen target is bound before the depth buffer is made, so that the depth attachment
    // lands on the framebuffer the engine draws into.
    BindShellFramebuffer(static_cast<GLuint>(s_DefaultFramebuffer));
    // Without extra targets the depth buffer hangs on the system framebuffer, and
    // DestroyExtraBuffers leaves it there; it is replaced here, so it is deleted first rather
    // than left behind as a GL object no name refers to.
    DeleteRenderbuffer(surface.depthRenderbuffer);
    if (surface.depthFormat != 0)
    {
        GLES_CHK(gl.GenRenderbuffers(1, &surface.depthRenderbuffer));
        GLES_CHK(gl.BindRenderbuffer(GL_RENDERBUFFER, surface.depthRenderbuffer));
        // Colour and depth must have the same sample count, or the framebuffer would be
        // incomplete.
        if (surface.samples > 1 && surface.msaaFramebuffer != 0)
            GLES_CHK(RenderbufferStorageMultisample()(GL_RENDERBUFFER, surface.samples, surface.depthFormat, targetWidth, targetHeight));
        else
            GLES_CHK(gl.RenderbufferStorage(GL_RENDERBUFFER, surface.depthFormat, targetWidth, targetHeight));
        GLES_CHK(gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface.depthRenderbuffer));
    }
}

// Removes the reduced and multisampled targets and leaves the system framebuffer and its colour
// buffer in place.
void DestroyExtraBuffers(EAGLSurface& surface)
{
    // The depth buffer belongs to an extra target if there is one. This must be tested before the
    // names are set to 0 below.
    if (surface.msaaFramebuffer != 0 || surface.lowerResFramebuffer != 0)
        DeleteRenderbuffer(surface.depthRenderbuffer);
    if (surface.lowerResTexture != 0)
        GLES_CHK(gles().DeleteTextures(1, &surface.lowerResTexture));
    surface.lowerResTexture = 0;
    DeleteFramebuffer(surface.lowerResFramebuffer);
    DeleteRenderbuffer(surface.msaaColorRenderbuffer);
    DeleteFramebuffer(surface.msaaFramebuffer);
}

// Deletes the GL objects but keeps sizes, formats, sample count and layer, from which
// CreateColorBuffer can rebuild. The last line catches a depth buffer that hung on the system
// framebuffer; if DestroyExtraBuffers already deleted it, the name is 0 and nothing happens.
void DestroyBuffers(EAGLSurface& surface)
{
    if (s_Context != nullptr)
        s_Context->ReleaseDrawableStorage();
    DeleteRenderbuffer(surface.systemColorRenderbuffer);
    DeleteFramebuffer(surface.systemFramebuffer);
    DestroyExtraBuffers(surface);
    DeleteRenderbuffer(surface.depthRenderbuffer);
}

void DestroySurface(EAGLSurface& surface)
{
    EAGLContext* previous = EAGLContext::GetCurrent();
    // The names belong to s_Context, so it must be current while they are deleted; otherwise the
    // calls would hit another context's objects. The previous context comes back at the end, if
    // there was one.
    if (s_Context != nullptr && previous != s_Context)
        s_Context->MakeCurrent();
    GfxDeviceFinish();
    DestroyBuffers(surface);
    if (previous != nullptr && previous != s_Context)
        previous->MakeCurrent();
}

void DestroyGLES()
{
    // The keyboard picture and the buffers live in the context, so they go first, while it is
    // current. InitGLES can also have deleted the context by itself; the picture's names are then
    // gone with it, and it is only told to forget them.
    if (s_Context != nullptr)
    {
        s_Context->MakeCurrent();
        delete s_KeyboardPicture;
        s_KeyboardPicture = nullptr;
        DestroyBuffers(s_Surface);
    }
    else if (s_KeyboardPicture != nullptr)
        s_KeyboardPicture->Forget();
    delete s_Context;
    s_Context = nullptr;
    s_GLInitialized = false;
    s_DefaultFramebuffer = -1;
    s_Surface = EAGLSurface();
    ResetGLExtensionString();
}

namespace
{
    // The system keyboard's picture over the frame, where a device shows it (the stand-in's keys,
    // UIKeyboardKeys.h): painted into the framebuffer that is presented and captured, in one draw
    // of the fills' picture (KeyboardPicture.h), or where that cannot be had with scissored
    // clears, so that only the clear colour, the colour mask and the scissor are touched, and
    // those are put back for the device.
    void DrawOnScreenKeyboard(const EAGLSurface& surface)
    {
        if (!UIKeyboardIsVisible())
            return;
        static std::vector<KeyboardFill> s_Fills; // kept between frames
        s_Fills.clear();
        // This is the framebuffer that holds the finished frame after the resolve. With a reduced
        // target the keyboard is painted at that size and enlarged along with the frame.
        const bool lower = surface.lowerResFramebuffer != 0;
        const int width = static_cast<int>(lower ? surface.targetWidth : surface.width);
        const int height = static_cast<int>(lower ? surface.targetHeight : surface.height);
        const GLESFunctions& gl = gles();
        GLint binding = 0, box[4] = {};
        GLfloat clear[4] = {};
        GLboolean mask[4] = {};
        // The binding, scissor box, clear colour, colour mask and scissor switch are read here and
        // put back at the end, because the device goes on drawing with them.
        GLES_CHK(gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &binding));
        GLES_CHK(gl.GetIntegerv(GL_SCISSOR_BOX, box));
        GLES_CHK(gl.GetFloatv(GL_COLOR_CLEAR_VALUE, clear));
        GLES_CHK(gl.GetBooleanv(GL_COLOR_WRITEMASK, mask));
        const GLboolean scissor = gl.IsEnabled(GL_SCISSOR_TEST);
        BindShellFramebuffer(lower ? surface.lowerResFramebuffer : surface.systemFramebuffer);
        // The colour mask also limits clears, so a channel the device had switched off would be
        // missing from the keys.
        GLES_CHK(gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
        UIKeyboardDraw(
            [&](int x, int y, int w, int h, uint32_t rgb) {
                if (w > 0 && h > 0)
                    s_Fills.push_back({x, y, w, h, rgb});
            },
            width);
        if (s_KeyboardPicture == nullptr)
            s_KeyboardPicture = new KeyboardPicture();
        // When the picture is drawn in one go, the loop below ends at its first fill and no clears
        // are made.
        const bool drawn = s_KeyboardPicture->Draw(s_Fills, width, height);
        CheckGLError(__FILE__, __LINE__);
        GLES_CHK(gl.Enable(GL_SCISSOR_TEST));
        for (const KeyboardFill& fill : s_Fills)
        {
            if (drawn)
                break;
            // Fills count y from the top, GL from the bottom. In a target 480 high, a fill at y
            // 264 with height 216 gets a scissor box starting at 480 - 264 - 216 = 0.
            GLES_CHK(gl.Scissor(fill.x, height - fill.y - fill.height, fill.width, fill.height));
            const uint32_t rgb = fill.rgb;
            // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0xFF8000 becomes 1.0,
            // about 0.502 and 0.
            GLES_CHK(gl.ClearColor((rgb >> 16 & 0xFF) / 255.0f, (rgb >> 8 & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1.0f));
            GLES_CHK(gl.Clear(GL_COLOR_BUFFER_BIT));
        }
        GLES_CHK(gl.ColorMask(mask[0], mask[1], mask[2], mask[3]));
        GLES_CHK(gl.ClearColor(clear[0], clear[1], clear[2], clear[3]));
        GLES_CHK(gl.Scissor(box[0], box[1], box[2], box[3]));
        if (!scissor)
            GLES_CHK(gl.Disable(GL_SCISSOR_TEST));
        BindShellFramebuffer(static_cast<GLuint>(binding));
    }
}

// The steps depend on their order: resolve the samples, paint the keyboard, take the screenshot,
// enlarge to the screen, discard, present, and only then react to changed settings. Nothing is
// presented while paused, during a surface recreate or without a context.
void PresentSurface(EAGLSurface& surface)
{
    if (GetShellState().paused || GetShellState().insideSurfaceRecreate || s_Context == nullptr)
        return;
    EAGLContext* previous = EAGLContext::GetCurrent();
    if (previous != s_Context)
        s_Context->MakeCurrent();
    const GLESFunctions& gl = gles();

    if (s_MultisampleSupported && surface.samples > 1 && surface.msaaFramebuffer != 0 && ResolveMultisample() != nullptr)
    {
        // The resolve goes into the reduced target if there is one, which is enlarged later, and
        // otherwise straight into the system framebuffer.
        GLES_CHK(gl.BindFramebuffer(kReadFramebuffer, surface.msaaFramebuffer));
        GLES_CHK(gl.BindFramebuffer(kDrawFramebuffer, surface.lowerResFramebuffer != 0 ? surface.lowerResFramebuffer : surface.systemFramebuffer));
        GLES_CHK(ResolveMultisample()());
    }
    // Comes after the resolve, which would otherwise paint over the keys, and before the
    // screenshot, so that the keys are in it.
    DrawOnScreenKeyboard(surface);
    if (IsScreenshotPending())
    {
        GLint binding = 0;
        GLES_CHK(gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &binding));
        // The capture runs with the resolved frame bound, at the target's size and before it is
        // enlarged; the earlier binding is put back afterwards.
        BindShellFramebuffer(surface.lowerResFramebuffer != 0 ? surface.lowerResFramebuffer : surface.systemFramebuffer);
        CaptureScreenshotToFile();
        BindShellFramebuffer(static_cast<GLuint>(binding));
    }
    if (surface.lowerResFramebuffer != 0)
    {
        // During the blit the system framebuffer counts as the default, so that code asking
        // GetDefaultFramebuffer draws to the screen. Afterwards the default returns to the target
        // the next frame is rendered into.
        s_DefaultFramebuffer = static_cast<int>(surface.systemFramebuffer);
        BindShellFramebuffer(surface.systemFramebuffer);
        BlitLowerResTargetToScreen(surface.lowerResTexture, surface.targetWidth, surface.targetHeight, surface.width, surface.height);
        s_DefaultFramebuffer = static_cast<int>(surface.msaaFramebuffer != 0 ? surface.msaaFramebuffer : surface.lowerResFramebuffer);
        BindShellFramebuffer(static_cast<GLuint>(s_DefaultFramebuffer));
    }
    if (s_DiscardSupported)
    {
        const GLenum all[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        // The samples have been resolved and the reduced texture copied by now, so all of their
        // attachments can go.
        if (surface.msaaFramebuffer != 0)
        {
            GLES_CHK(gl.BindFramebuffer(kReadFramebuffer, surface.msaaFramebuffer));
            Discard(kReadFramebuffer, 3, all);
        }
        if (surface.lowerResFramebuffer != 0)
        {
            BindShellFramebuffer(surface.lowerResFramebuffer);
            Discard(GL_FRAMEBUFFER, 3, all);
        }
        BindShellFramebuffer(surface.systemFramebuffer);
        // Starting at the second entry leaves out the colour attachment, which is about to be
        // presented; only depth and stencil are dropped.
        Discard(GL_FRAMEBUFFER, 2, all + 1);
        BindShellFramebuffer(static_cast<GLuint>(s_DefaultFramebuffer));
    }
    // The present shows the renderbuffer that is bound, and the buffers' setup leaves the depth
    // buffer bound instead.
    GLES_CHK(gl.BindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRenderbuffer));
    if (!s_Context->PresentRenderbuffer())
        std::printf("failed to present renderbuffer (%s:%i)\n", __FILE__, __LINE__);
    // Comes after the present because a rebuild deletes the buffers holding the finished frame.
    // New settings therefore show from the next frame on.
    CheckSurfaceSettingsChanged(surface);
    if (previous != nullptr && previous != s_Context)
        previous->MakeCurrent();
}

// A new colour depth changes the layer's storage and rebuilds everything, while a new size or
// sample count rebuilds only the extra targets.
void CheckSurfaceSettingsChanged(EAGLSurface& surface)
{
    const bool use32bit = Use32BitDisplayBuffer();
    if (use32bit != surface.use32bitColor)
    {
        surface.use32bitColor = use32bit;
        surface.colorFormat = use32bit ? GL_RGBA8_OES : GL_RGB565_OES;
        CreateColorBuffer(surface);
        GLES_CHK(gles().BindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRenderbuffer));
    }
    const ScreenManager* screen = GetScreenManager();
    const int antiAliasing = GetQualityAntiAliasing(0);
    const bool sizeChanged = screen != nullptr && (static_cast<unsigned>(screen->GetWidth()) != surface.targetWidth || static_cast<unsigned>(screen->GetHeight()) != surface.targetHeight);
    // Without multisample support surface.samples stays 0, so comparing it with a nonzero quality
    // setting would cause a rebuild after each present.
    const bool samplesChanged = s_MultisampleSupported && antiAliasing != surface.samples;
    if (sizeChanged || samplesChanged)
    {
        if (screen != nullptr && screen->GetWidth() > 0 && screen->GetHeight() > 0)
        {
            surface.targetWidth = static_cast<unsigned>(screen->GetWidth());
            surface.targetHeight = static_cast<unsigned>(screen->GetHeight());
        }
        surface.samples = s_MultisampleSupported ? antiAliasing : 0;
        CreateExtraBuffers(surface);
    }
}

// The multisampled framebuffer is the source of the resolve and so cannot be its destination, and
// the system framebuffer gets its picture in PresentSurface.
bool IsMultisampleResolveNeeded(unsigned framebuffer)
{
    return s_Surface.samples >= 2 && s_MultisampleSupported && framebuffer != s_Surface.msaaFramebuffer && framebuffer != s_Surface.systemFramebuffer;
}

// Attaches the given names to the framebuffer and resolves the main surface into it. For colour
// and depth alike a texture goes before a renderbuffer, and when both are 0 that attachment is
// left as it was. When it returns false, no GL state has been touched.
bool ResolveMultisampleInto(unsigned framebuffer, unsigned colorTexture, unsigned colorRenderbuffer, unsigned depthTexture, unsigned depthRenderbuffer)
{
    if (!IsMultisampleResolveNeeded(framebuffer) || ResolveMultisample() == nullptr)
        return false;
    const GLESFunctions& gl = gles();
    GLint binding = 0;
    GLES_CHK(gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &binding));
    GLES_CHK(gl.BindFramebuffer(kDrawFramebuffer, framebuffer));
    if (colorTexture != 0)
        GLES_CHK(gl.FramebufferTexture2D(kDrawFramebuffer, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0));
    else if (colorRenderbuffer != 0)
        GLES_CHK(gl.FramebufferRenderbuffer(kDrawFramebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRenderbuffer));
    if (depthTexture != 0)
        GLES_CHK(gl.FramebufferTexture2D(kDrawFramebuffer, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture, 0));
    else if (depthRenderbuffer != 0)
        GLES_CHK(gl.FramebufferRenderbuffer(kDrawFramebuffer, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRenderbuffer));
    GLES_CHK(gl.BindFramebuffer(kReadFramebuffer, s_Surface.msaaFramebuffer));
    GLES_CHK(ResolveMultisample()());
    // Binding to GL_FRAMEBUFFER sets the read and the draw target together, which ends the split
    // made for the resolve.
    BindShellFramebuffer(static_cast<GLuint>(binding));
    return true;
}

// Draws the reduced texture over the screen with the engine's copy material. It returns false
// before changing any state when there is no device or no material, so the caller can use the
// other way.
bool BlitLowerResTargetWithMaterial(unsigned texture, unsigned targetWidth, unsigned targetHeight, unsigned screenWidth, unsigned screenHeight)
{
    static LowerResBlitTexture* s_BlitTexture = nullptr;
    Mirel::Material* copy = IsGfxDevicePresent() ? ImageFilters::GetBlitCopyMaterial() : nullptr;
    if (copy == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    int scissorRect[4] = {};
    // A scissor left on by the engine would cut the picture off, so it is switched off for the
    // draw and restored with its rectangle.
    const bool scissor = device.IsScissorEnabled();
    if (scissor)
    {
        device.GetScissorRect(scissorRect);
        device.DisableScissor();
    }
    if (s_BlitTexture == nullptr)
        s_BlitTexture = LowerResBlitTexture::Create(kMemTexture);
    // The wrapper is made once and kept between frames. It is given the GL name anew on each call,
    // since CreateExtraBuffers can have replaced the texture.
    s_BlitTexture->Lend(texture, static_cast<int>(targetWidth), static_cast<int>(targetHeight));
    // Into the screen's framebuffer, bound by the caller: the device's own idea of the window's
    // framebuffer is the reduced target the engine renders into.
    int viewport[4] = {};
    device.GetViewport(viewport);
    device.SetViewport(0, 0, static_cast<int>(screenWidth), static_cast<int>(screenHeight));
    ImageFilters::Blit(s_BlitTexture, nullptr, copy, -1, false);
    device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (scissor)
        device.SetScissorRect(scissorRect[0], scissorRect[1], scissorRect[2], scissorRect[3]);
    return true;
}

// Copies from framebuffer to framebuffer without a material. It reads s_Surface directly, so it
// needs no texture name, and returns false where the blit function is not offered.
bool BlitLowerResTargetWithFramebuffer(unsigned targetWidth, unsigned targetHeight, unsigned screenWidth, unsigned screenHeight)
{
    if (Blit() == nullptr)
        return false;
    const GLESFunctions& gl = gles();
    // The scissor test also applies to framebuffer blits and would clip the copy.
    const GLboolean scissor = gl.IsEnabled(GL_SCISSOR_TEST);
    if (scissor)
        GLES_CHK(gl.Disable(GL_SCISSOR_TEST));
    GLES_CHK(gl.BindFramebuffer(kReadFramebuffer, s_Surface.lowerResFramebuffer));
    GLES_CHK(gl.BindFramebuffer(kDrawFramebuffer, s_Surface.systemFramebuffer));
    GLES_CHK(Blit()(0, 0, static_cast<GLint>(targetWidth), static_cast<GLint>(targetHeight), 0, 0, static_cast<GLint>(screenWidth),
                    static_cast<GLint>(screenHeight), GL_COLOR_BUFFER_BIT, GL_LINEAR));
    // Ends the split between read and draw targets and leaves the system framebuffer bound, as the
    // caller had it.
    BindShellFramebuffer(s_Surface.systemFramebuffer);
    if (scissor)
        GLES_CHK(gl.Enable(GL_SCISSOR_TEST));
    return true;
}

// The render manager's window is set to the screen's size for the copy and put back afterwards,
// since the engine otherwise works at the target's size. The framebuffer blit is used only when
// the material way is not available.
void BlitLowerResTargetToScreen(unsigned texture, unsigned targetWidth, unsigned targetHeight, unsigned screenWidth, unsigned screenHeight)
{
    RenderManager& renderManager = GetRenderManager();
    const Rectf window = renderManager.GetWindowRect();
    renderManager.SetWindowRect(Rectf(0.0f, 0.0f, static_cast<float>(screenWidth), static_cast<float>(screenHeight)));
    if (!BlitLowerResTargetWithMaterial(texture, targetWidth, targetHeight, screenWidth, screenHeight))
        BlitLowerResTargetWithFramebuffer(targetWidth, targetHeight, screenWidth, screenHeight);
    renderManager.SetWindowRect(window);
}

void DetectGLExtensions()
{
    s_DiscardSupported = QueryGLExtension("GL_EXT_discard_framebuffer");
    s_MultisampleSupported = QueryGLExtension("GL_APPLE_framebuffer_multisample");
}

bool IsDiscardSupported() { return s_DiscardSupported; }
bool IsMultisampleSupported() { return s_MultisampleSupported; }
int GetDefaultFramebuffer() { return s_DefaultFramebuffer; }

// Pixels per point; a UIScreen without a scale property counts as 1.
float GetDisplayScale()
{
    return UIScreenRespondsToScale() ? UIScreenGetMainScale() : 1.0f;
}

void ApplyContentScale(EAGLView* view)
{
    if (view != nullptr && view->RespondsToContentScaleFactor())
        view->SetContentScaleFactor(GetDisplayScale());
}

void SetScreenScale(float scale) { s_ScreenScale = scale; }
float GetScreenScale() { return s_ScreenScale; }

void GetScreenSize(int& width, int& height)
{
    const ScreenManager* screen = GetScreenManager();
    width = screen != nullptr ? screen->GetWidth() : 0;
    height = screen != nullptr ? screen->GetHeight() : 0;
}

// Without a device there is no rendering to finish, so DestroySurface can call this at any time.
void GfxDeviceFinish()
{
    if (IsGfxDevicePresent())
        GetGfxDevice().FinishRendering();
}

// Before the engine has started, or without quality settings, the caller's default is returned
// unclamped. The callers here pass 0, which means no multisampling.
int GetQualityAntiAliasing(int defaultValue)
{
    if (!GetShellState().engineStarted)
        return defaultValue;
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr)
        return defaultValue;
    return ClampQualityAntiAliasing(quality->GetCurrent().antiAliasing);
}

// Limits the setting to 0 to 4: -1 becomes 0, 8 becomes 4, and 3 stays 3.
int ClampQualityAntiAliasing(int antiAliasing)
{
    return antiAliasing < 0 ? 0 : antiAliasing > 4 ? 4 : antiAliasing;
}

void CheckGLError(const char* file, int line)
{
    // Reading an error also clears it. It may come from an earlier call that was not checked, so
    // the place printed is where it was noticed, not necessarily where it arose.
    const GLenum error = gles().GetError();
    if (error != GL_NO_ERROR)
        std::printf("OpenGLES error 0x%04X in %s:%i\n", error, file, line);
}
