#pragma once
// The GL drawing surface: the engine's one EAGL context, the colour renderbuffer whose storage
// comes from the engine view's layer, the framebuffer around it, and the optional extra targets:
// a reduced-resolution texture target scaled up to the screen before presenting and a
// multisampled framebuffer resolved before presenting. Created with the graphics device,
// re-created when the view's size or the relevant settings change, presented once per frame.
// Main thread only.
class EAGLContext;
class EAGLView;
class GfxDevice;

struct EAGLSurface
{
    unsigned colorFormat = 0;           // GL_RGBA8_OES (32-bit display buffer) or GL_RGB565_OES
    unsigned depthFormat = 0;           // GL_DEPTH_COMPONENT16_OES; 0 = no depth buffer
    int samples = 0;                    // below 2: no multisampling
    unsigned systemFramebuffer = 0;     // holds the colour renderbuffer; what is presented
    unsigned systemColorRenderbuffer = 0;
    unsigned lowerResFramebuffer = 0;   // 0 when the target size equals the surface size
    unsigned lowerResTexture = 0;
    unsigned msaaFramebuffer = 0;
    unsigned msaaColorRenderbuffer = 0;
    unsigned depthRenderbuffer = 0;
    unsigned width = 0, height = 0;             // the layer's size in pixels
    unsigned targetWidth = 0, targetHeight = 0; // what the engine renders at; 0 = choose
    EAGLView* layer = nullptr;          // the view whose layer holds the colour storage
    bool use32bitColor = true;
};

// The sizes CreateSurface derives from the layer: bounds in points times the display scale
// (rounded), halved with screen scale 1 when wider than 1200 pixels; the target size chosen by
// "targetResolution" and the device generation when none is set.
struct SurfaceSizes
{
    unsigned width = 0, height = 0;
    unsigned targetWidth = 0, targetHeight = 0;
    float screenScale = 1.0f;
    bool contentScaleReset = false;   // the view's content scale must become 1
};
SurfaceSizes ComputeSurfaceSizes(float boundsWidthPoints, float boundsHeightPoints, float displayScale,
                                 unsigned targetWidth, unsigned targetHeight, int targetResolution, int deviceGeneration);

// The surface of the application (one per process).
EAGLSurface& GetMainSurface();
EAGLContext* GetMainContext();

// The engine view the surface is made for; the window layer sets it when it creates its views
// (and clears it when it destroys them), before the device is created.
void SetSurfaceView(EAGLView* view);
// Start-up on the surface view: context (OpenGL ES 2.0 when "targetGlesGraphics" is 1, 1.1 when
// it is 0), surface; then the screen's native size, the render manager's window and the device
// that matches the context's API. Null on failure, also when no view was set.
GfxDevice* CreateShellGfxDevice();
// Makes this surface the graphics device's (CreateGfxDevice and the present come here).
void InstallShellSurface();
bool InitGLES(int& width, int& height, int& api);
void InitSurface(EAGLView* view, unsigned colorFormat, unsigned depthFormat, int samples, EAGLSurface& surface);
void CreateSurface(EAGLView* view, EAGLSurface& surface);
void CreateColorBuffer(EAGLSurface& surface);
void CreateExtraBuffers(EAGLSurface& surface);
void DestroyExtraBuffers(EAGLSurface& surface);
void DestroyBuffers(EAGLSurface& surface);
void DestroySurface(EAGLSurface& surface);
// Releases the surface, the context and the device's view of them (termination).
void DestroyGLES();

void PresentSurface(EAGLSurface& surface);
void CheckSurfaceSettingsChanged(EAGLSurface& surface);
bool ResolveMultisampleInto(unsigned framebuffer, unsigned colorTexture, unsigned colorRenderbuffer, unsigned depthTexture, unsigned depthRenderbuffer);
bool IsMultisampleResolveNeeded(unsigned framebuffer);
// Draws the reduced-resolution target over the screen (the screen's framebuffer bound): through
// the image filters' copy material when there is a device and the copy shader, else with the
// framebuffer blit. Each way alone answers false when it cannot draw.
void BlitLowerResTargetToScreen(unsigned texture, unsigned targetWidth, unsigned targetHeight, unsigned screenWidth, unsigned screenHeight);
bool BlitLowerResTargetWithMaterial(unsigned texture, unsigned targetWidth, unsigned targetHeight, unsigned screenWidth, unsigned screenHeight);
bool BlitLowerResTargetWithFramebuffer(unsigned targetWidth, unsigned targetHeight, unsigned screenWidth, unsigned screenHeight);

void DetectGLExtensions();
bool IsDiscardSupported();
bool IsMultisampleSupported();
// The framebuffer the devices bind to render to the screen (-1 before the surface exists).
int GetDefaultFramebuffer();

float GetDisplayScale();
void ApplyContentScale(EAGLView* view);
void SetScreenScale(float scale);
float GetScreenScale();
void GetScreenSize(int& width, int& height);
void GfxDeviceFinish();
// Before the engine has started: defaultValue; afterwards the quality level's anti-aliasing held
// to 0..4.
int GetQualityAntiAliasing(int defaultValue);
// A quality level's anti-aliasing as a sample count: negative values 0, values above 4 give 4.
int ClampQualityAntiAliasing(int antiAliasing);
// Prints "OpenGLES error 0x%04X in %s:%i" when GL reports an error.
void CheckGLError(const char* file, int line);
