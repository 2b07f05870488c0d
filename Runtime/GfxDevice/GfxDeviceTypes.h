#pragma once
// Enumerations and state descriptors of the graphics device interface. Every back end maps the
// enumerations to its API through tables indexed by the value, so the numbers are fixed.
#include <cstdint>

enum CompareFunction
{
    kFuncDisabled = 0, // depth or alpha test off; a back end that must name a function uses always-pass
    kFuncNever,
    kFuncLess,
    kFuncEqual,
    kFuncLEqual,
    kFuncGreater,
    kFuncNotEqual,
    kFuncGEqual,
    kFuncAlways,
    kFuncCount
};

enum BlendFactor
{
    kBlendZero = 0,
    kBlendOne,
    kBlendDstColor,
    kBlendSrcColor,
    kBlendOneMinusDstColor,
    kBlendSrcAlpha,
    kBlendOneMinusSrcColor,
    kBlendDstAlpha,
    kBlendOneMinusDstAlpha,
    kBlendSrcAlphaSaturate,
    kBlendOneMinusSrcAlpha,
    kBlendFactorCount
};

enum BlendOp
{
    kBlendOpAdd = 0,
    kBlendOpSub,
    kBlendOpRevSub,
    kBlendOpMin,
    kBlendOpMax,
    kBlendOpCount
};

enum StencilOp
{
    kStencilOpKeep = 0,
    kStencilOpZero,
    kStencilOpReplace,
    kStencilOpIncrSat,
    kStencilOpDecrSat,
    kStencilOpInvert,
    kStencilOpIncrWrap,
    kStencilOpDecrWrap,
    kStencilOpCount
};

enum CullMode
{
    kCullOff = 0,
    kCullFront,
    kCullBack,
};

enum FogMode
{
    kFogDisabled = 0,
    kFogLinear,
    kFogExp,
    kFogExp2,
};

// SphereMap needs vertex normals; Object and EyeLinear need vertex positions.
enum TexGenMode
{
    kTexGenNone = 0,
    kTexGenSphereMap,
    kTexGenObject,
    kTexGenEyeLinear,
    kTexGenCubeReflect,
    kTexGenCubeNormal,
};

enum GfxPrimitiveType
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip,
    kPrimitiveQuads,
    kPrimitiveLines,
    kPrimitiveLineStrip,
    kPrimitivePoints,
};

// Primitive count of n vertices or indices, for statistics.
int GetPrimitiveCount(int count, GfxPrimitiveType type);

enum ClearFlags
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

enum TextureFilterMode
{
    kTexFilterNearest = 0,
    kTexFilterBilinear,
    kTexFilterTrilinear,
};

enum TextureWrapMode
{
    kTexWrapRepeat = 0,
    kTexWrapClamp,
};

// Texture dimensions: only 2 and 4 bind anything on the OpenGL ES back ends.
enum TextureDimension
{
    kTexDimNone = 0,
    kTexDimAny,
    kTexDim2D,
    kTexDim3D,
    kTexDimCUBE,
};

// OpenGL ES 1.1 honours only AmbientAndDiffuse.
enum ColorMaterialMode
{
    kColorMatDisabled = 0,
    kColorMatEmission,
    kColorMatAmbientAndDiffuse,
    kColorMatTypeCount
};

// Argument of SetWorldMatrixAndType: bits 0-1 the normal handling (TransformScaleType of the math
// library: 0 none, 1 uniform scale: rescale normals, 2 non-uniform: renormalise normals), bit 2 set
// when the matrix mirrors (an odd number of negative scale axes flips the front-face winding).
typedef int DeviceTransformType;
enum { kOddNegativeScaleTransform = 4 };

enum GfxDeviceRenderer
{
    kGfxRendererNull = 4,          // graphics-less: every GPU program counts as usable
    kGfxRendererOpenGLES = 7,      // OpenGL ES 1.1
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES20Alt = 10, // accepted for "!!GLES" programs; no device reports it
};

// Program kinds of a pass (SetShaders, SetTexture).
enum ShaderType
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment,
    kShaderTypeCount = 6, // one slot per kind in the device's tables
};

// State descriptors. Callers zero-fill a descriptor, set its fields and ask the device to create
// the state; descriptors are compared as raw memory, so bytes outside the fields must be zero.
// Equal descriptors always give the same device state object.

struct GfxBlendState // nine 32-bit fields, 36 bytes
{
    int32_t srcBlend;      // BlendFactor
    int32_t dstBlend;
    int32_t srcBlendAlpha;
    int32_t dstBlendAlpha;
    int32_t blendOp;       // BlendOp
    int32_t blendOpAlpha;
    uint32_t renderTargetWriteMask; // bit 3 red, bit 2 green, bit 1 blue, bit 0 alpha; 15 writes all
    int32_t alphaTest;     // CompareFunction
    int32_t alphaToMask;
};
static_assert(sizeof(GfxBlendState) == 36);

struct GfxDepthState // 8 bytes; bytes 1-3 are padding and must be zero
{
    uint8_t depthWrite;
    int32_t depthFunc; // CompareFunction; Disabled turns the depth test off
};
static_assert(sizeof(GfxDepthState) == 8);

struct GfxStencilState // 12 bytes
{
    uint8_t stencilEnable;
    uint8_t readMask;
    uint8_t writeMask;
    uint8_t stencilFuncFront;     // CompareFunction
    uint8_t stencilFailOpFront;   // StencilOp
    uint8_t depthFailOpFront;
    uint8_t stencilPassOpFront;
    uint8_t stencilFuncBack;
    uint8_t stencilFailOpBack;
    uint8_t depthFailOpBack;
    uint8_t stencilPassOpBack;
    uint8_t padding;
};
static_assert(sizeof(GfxStencilState) == 12);

// The default stencil descriptor: disabled, masks 255, functions Always, all operations Keep.
GfxStencilState MakeDefaultStencilState();

struct GfxRasterState // 12 bytes
{
    int32_t cullMode;       // CullMode
    int32_t depthBias;      // constant units term of the polygon offset
    float slopeScaledDepthBias; // factor term
};
static_assert(sizeof(GfxRasterState) == 12);

struct GfxFogParams
{
    int32_t mode; // FogMode (-1 while unknown)
    float color[4];
    float start;
    float end;
    float density;
};

struct GfxVertexLight
{
    float position[4];      // w = 0: directional light, xyz its direction
    float spotDirection[4];
    float color[4];
    float range;
    float quadAtten;
    float spotAngle;        // degrees; -1 for lights that are not spots
    int32_t type;           // 1 directional
};

enum LightType
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
};

// Device state objects: one per distinct descriptor, kept for the device's life. The descriptor
// comes first; back ends keep their precomputed API values in subclasses.
struct DeviceBlendState { GfxBlendState sourceState; };
struct DeviceDepthState { GfxDepthState sourceState; };
struct DeviceStencilState { GfxStencilState sourceState; };
struct DeviceRasterState { GfxRasterState sourceState; };

// Opaque handles owned by the device.
// The common base of every back end's surface record (each back end derives its own).
struct RenderSurfaceBase
{
};
typedef RenderSurfaceBase* RenderSurfaceHandle; // null means the back buffer
class TextureCombinersHandle;
typedef uint32_t TextureID; // 0 means no texture

// Render-texture formats (numbers of the textures area); 1 and 3 are depth formats.
enum RenderTextureFormat
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatRGB565 = 4,
    kRTFormatARGB4444 = 5,
    kRTFormatARGB1555 = 6,
    kRTFormatDefault = 7,
    kRTFormatDefaultHDR = 9,
    kRTFormatCount = 20,
};
inline bool IsDepthRTFormat(int format) { return format == kRTFormatDepth || format == kRTFormatShadowMap; }

enum { kTextureFormatCount = 41 };

// Rectangles (viewport, scissor, read-back): x, y, width, height in window pixels, origin bottom left.
struct GfxRect
{
    int x, y, width, height;
};

// A descriptor as raw bytes, for the state stores: the bytes are copied with memcpy (a member-wise
// copy need not keep padding) and ordered by memcmp.
template<class T>
struct StateDescriptorKey
{
    uint8_t bytes[sizeof(T)];
    explicit StateDescriptorKey(const T& desc) { __builtin_memcpy(bytes, &desc, sizeof(T)); }
    bool operator<(const StateDescriptorKey& other) const { return __builtin_memcmp(bytes, other.bytes, sizeof(T)) < 0; }
};
