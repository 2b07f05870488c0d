// GfxDeviceGLES20: texture binding and parameters, texture combiners, vertex lights, clearing and
// screenshots.
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Index 0 repeats, index 1 clamps.
const GLenum kWrapModeGLES2[] = {GL_REPEAT, GL_CLAMP_TO_EDGE};
// Indexed by filter mode: 0 nearest, 1 bilinear, 2 trilinear. Only the last blends between two mip
// levels.
const GLenum kMinFilterMipmapGLES2[] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};

// Guards both the index into the unit array and the shift that makes a unit's mask bit.
bool IsValidUnit(int unit)
{
    return unit >= 0 && unit < kMaxSupportedTextureUnitsGLES;
}

void WriteVector(float* out, float x, float y, float z, float w)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}
} // namespace

// [SECTION] Textures

void GfxDeviceGLES20::SetTexture(ShaderType, int unit, int, TextureID texture, TextureDimension dim, float)
{
    // Binds through the cached unit state, so binding the same texture again costs no GL call. The
    // shader type, the sampler and the last argument are ignored.
    if (!IsValidUnit(unit))
    {
        ErrorString("SetTexture: texture unit out of range");
        return;
    }
    // The early return also requires the unit to be below textureCount. A unit at or above the
    // count may still hold the right name, but has to be counted as in use again.
    DeviceStateGLES20& s = m_State;
    TextureUnitStateGLES20& state = s.textures[unit];
    // The dimension is not compared: one texture name has one dimension.
    if (unit < s.textureCount && state.texID == static_cast<int>(texture))
        return;

    // GL binds to the active unit, so the unit is selected before BindTexture.
    ActivateTextureUnit(unit);
    if (dim == kTexDimCUBE)
        gles().BindTexture(GL_TEXTURE_CUBE_MAP, texture);
    else if (dim == kTexDim2D)
        gles().BindTexture(GL_TEXTURE_2D, texture);

    // The count is the highest unit in use plus one: binding unit 3 while the count is 1 makes it
    // 4.
    if (unit >= s.textureCount)
    {
        s.textureCount = unit + 1;
        ++s.matrixGeneration; // texture matrices of units in use change
    }
    state.texID = static_cast<int>(texture);
    state.texDim = dim;
    // Fills in a mode only where none was set; one stored earlier by SetTextureTransform stays.
    if (state.texGen == -1)
        state.texGen = kTexGenNone;
    // Each mask has one bit per unit, so unit 2 is bit value 4. The bits are rebuilt from the
    // unit's own flags because SetTextureCombiners clears bits of unused units without touching
    // those flags.
    const uint32_t bit = 1u << unit;
    s.positionTexGen = state.needsPosition ? (s.positionTexGen | bit) : (s.positionTexGen & ~bit);
    s.normalTexGen = state.needsNormal ? (s.normalTexGen | bit) : (s.normalTexGen & ~bit);
}

void GfxDeviceGLES20::SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int anisoLevel, bool hasMipMaps)
{
    if (texDim != kTexDim2D && texDim != kTexDimCUBE)
        return; // nothing of another dimension is bound
    // The parameters belong to the texture object, so it goes through unit 0 and takes the place
    // of whatever that unit held.
    SetTexture(kShaderFragment, 0, 0, texture, texDim, std::numeric_limits<float>::infinity());

    const GLESFunctions& gl = gles();
    const GLenum target = texDim == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    // Capped at the device limit: a level of 16 on a device that allows 8 sets 8.
    if (gGraphicsCaps.hasAnisoFilter)
        gl.TexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisoLevel, gGraphicsCaps.maxAnisoLevel));

    // Any mode other than clamp repeats.
    const GLenum wrapMode = kWrapModeGLES2[wrap == kTexWrapClamp ? 1 : 0];
    gl.TexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode);
    gl.TexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode);

    int filterIndex = std::clamp(static_cast<int>(filter), 0, 2);
    if (!hasMipMaps && filterIndex == kTexFilterTrilinear)
        filterIndex = kTexFilterBilinear;
    // Magnification has no mipmap variants. The same filter serves minification of textures
    // without mipmaps, since GL treats a texture as incomplete when its filter asks for levels
    // that do not exist.
    const GLenum magFilter = filterIndex == kTexFilterNearest ? GL_NEAREST : GL_LINEAR;
    gl.TexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
    gl.TexParameteri(target, GL_TEXTURE_MIN_FILTER, hasMipMaps ? kMinFilterMipmapGLES2[filterIndex] : magFilter);
}

void GfxDeviceGLES20::SetTextureTransform(int unit, TextureDimension, TexGenMode texGen, bool identity, const Matrix4x4f& matrix)
{
    if (!IsValidUnit(unit))
    {
        ErrorString("SetTextureTransform: texture unit out of range");
        return;
    }
    // Only records state; no GL call is made here. A raised matrixGeneration is what marks the
    // texture matrices as changed.
    DeviceStateGLES20& s = m_State;
    TextureUnitStateGLES20& state = s.textures[unit];
    // With identity set, the matrix argument is ignored, so two identity calls compare equal
    // whatever matrix they pass.
    const Matrix4x4f& newMatrix = identity ? Matrix4x4f::identity : matrix;
    // The texture matrices are uploaded again only when a transform really changed.
    if (state.texGen != texGen || state.identityMatrix != identity || std::memcmp(state.textureMatrix.GetPtr(), newMatrix.GetPtr(), sizeof(float) * 16) != 0)
        ++s.matrixGeneration;
    state.texGen = texGen;
    state.textureMatrix = newMatrix;
    state.identityMatrix = identity;
    // Object and eye-linear generation work from the vertex position, the sphere and cube modes
    // from the normal. The masks below repeat these flags per unit and must change with them.
    state.needsPosition = texGen == kTexGenObject || texGen == kTexGenEyeLinear;
    state.needsNormal = texGen == kTexGenSphereMap || texGen == kTexGenCubeReflect || texGen == kTexGenCubeNormal;
    const uint32_t bit = 1u << unit;
    s.positionTexGen = state.needsPosition ? (s.positionTexGen | bit) : (s.positionTexGen & ~bit);
    s.normalTexGen = state.needsNormal ? (s.normalTexGen | bit) : (s.normalTexGen & ~bit);
}

// GL may hand a deleted name out again. If a unit still recorded it, SetTexture would take the new
// texture for the old one and skip the binding.
void GfxDeviceGLES20::DeleteTexture(TextureID texture)
{
    const GLuint name = texture;
    gles().DeleteTextures(1, &name);
    const int units = std::min(gGraphicsCaps.maxTexUnits, static_cast<int>(kMaxSupportedTextureUnitsGLES));
    for (int unit = 0; unit < units; ++unit)
    {
        if (m_State.textures[unit].texID == static_cast<int>(texture))
            m_State.textures[unit].Invalidate();
    }
}

// [SECTION] Texture combiners

TextureCombinersHandle* GfxDeviceGLES20::CreateTextureCombiners(int count, const Quelvar::TextureStage* stages, const Quelvar::PropertySheet*)
{
    // Each stage needs a texture-coordinate attribute after position, colour and normal.
    if (count < 0 || count + 3 >= gGraphicsCaps.maxVertexAttribs || (count > 0 && stages == nullptr))
        return nullptr;
    // The handle is this object under an opaque type, so it must be freed through
    // DeleteTextureCombiners. The stages are copied, and the caller's array need not outlive the
    // call.
    TextureCombinersGLES20* combiners = new TextureCombinersGLES20();
    combiners->count = count;
    combiners->stages.assign(stages, stages + count);
    return reinterpret_cast<TextureCombinersHandle*>(combiners);
}

// Takes the handle by reference and clears it, so the caller keeps no dangling pointer. A null
// handle is harmless, and the result is false either way.
bool GfxDeviceGLES20::DeleteTextureCombiners(TextureCombinersHandle*& combiners)
{
    delete reinterpret_cast<TextureCombinersGLES20*>(combiners);
    combiners = nullptr;
    return false;
}

void GfxDeviceGLES20::SetTextureCombiners(TextureCombinersHandle* handle, const Quelvar::PropertySheet* props)
{
    // A null handle leaves the current texture state as it is.
    const TextureCombinersGLES20* combiners = reinterpret_cast<const TextureCombinersGLES20*>(handle);
    if (combiners == nullptr)
        return;
    DeviceStateGLES20& s = m_State;
    const int maxUnits = std::min(gGraphicsCaps.maxTexUnits, static_cast<int>(kMaxSupportedTextureUnitsGLES));
    // Stages beyond the units the device has are dropped.
    const int count = std::min(combiners->count, maxUnits);
    if (s.textureCount != count)
        ++s.matrixGeneration; // texture matrices of units in use change
    s.textureCount = count;
    for (int i = 0; i < count; ++i)
    {
        const Quelvar::TextureStage& stage = combiners->stages[i];
        // Without a property sheet the global properties supply the textures; a stage whose
        // texture property is not found there gets the default 2D texture.
        const Quelvar::PropertySheet& sheet = props ? *props : Quelvar::GetGlobalProperties();
        const Quelvar::TexEnv* env = sheet.GetTexEnvProperty(stage.texturePropertyID);
        Quelvar::TextureBinding binding;
        (env ? *env : Quelvar::GetDefaultTexEnv(Quelvar::kShaderTexDim2D)).PrepareStage(i, &sheet, binding);
        Quelvar::TextureBinding::Apply(i, i, binding);

        TextureUnitStateGLES20& unit = s.textures[i];
        Quelvar::SerializedVector::Evaluate(unit.color, stage.constantColor, props);
        unit.combColor = static_cast<int>(stage.colorCombiner);
        unit.combAlpha = static_cast<int>(stage.alphaCombiner);
    }
    // Units past the last stage must not go on asking for position or normal, so their bits are
    // cleared in both masks.
    for (int i = combiners->count; i < maxUnits; ++i)
    {
        s.positionTexGen &= ~(1u << i);
        s.normalTexGen &= ~(1u << i);
    }
    // Texture combiners replace a GPU program, so none stays recorded as active.
    s.activeGpuProgram = nullptr;
    // Applying the stages may have left another unit selected; unit 0 is restored for code that
    // expects it.
    if (s.activeTextureUnit != 0)
        ActivateTextureUnit(0);
}

// [SECTION] Vertex lights

void GfxDeviceGLES20::DisableLights(int startLight)
{
    // Switches off startLight and the lights after it, up to slot 3. A start of 2 sets the count
    // to 2 and resets slots 2 and 3.
    DeviceStateGLES20& s = m_State;
    s.vertexLightCount = std::clamp(startLight, 0, gGraphicsCaps.maxLights);
    for (int i = s.vertexLightCount; i < 4; ++i)
    {
        // Black diffuse adds no light, so a shader that still computes the slot gets nothing from
        // it. The additions rely on the four parameters having consecutive numbers.
        m_BuiltinParamValues.SetVectorParam(kShaderVecLight0Diffuse + i, 0, 0, 0, 0);
        m_BuiltinParamValues.SetVectorParam(kShaderVecLight0Position + i, 0, 0, 1, 0);
    }
}

void GfxDeviceGLES20::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light >= 4)
        return;
    m_State.vertexLightTypes[light] = data.type;

    // Lights are stored in eye space using the view matrix of this moment. The view must be set
    // first, and lights must be set again after it changes.
    const Matrix4x4f& view = m_BuiltinParamValues.GetMatrixParam(kShaderMatView);
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    const Vector3f position(data.position[0], data.position[1], data.position[2]);
    // A directional light carries its direction in the position field. It is rotated without
    // translation and negated to point towards the light, with w = 0 to tell it from a positioned
    // light, which has w = 1.
    if (data.type == kLightDirectional)
    {
        const Vector3f direction = view.MultiplyVector3(position);
        values.SetVectorParam(kShaderVecLight0Position + light, -direction.x, -direction.y, -direction.z, 0.0f);
    }
    else
    {
        const Vector3f eyePosition = view.MultiplyPoint3(position);
        values.SetVectorParam(kShaderVecLight0Position + light, eyePosition.x, eyePosition.y, eyePosition.z, 1.0f);
    }

    const float rangeSquared = data.range * data.range;
    // No spot cone: the cosine limit is -1, which no direction falls below.
    if (data.spotAngle <= 0.0f)
    {
        values.SetVectorParam(kShaderVecLight0SpotDirection + light, 0, 0, 1, 0);
        values.SetVectorParam(kShaderVecLight0Atten + light, -1.0f, 1.0f, data.quadAtten, rangeSquared);
    }
    else
    {
        const Vector3f spot = view.MultiplyVector3(Vector3f(data.spotDirection[0], data.spotDirection[1], data.spotDirection[2]));
        values.SetVectorParam(kShaderVecLight0SpotDirection + light, -spot.x, -spot.y, -spot.z, 0.0f);
        // The attenuation vector holds the cosine of half the angle, one over the distance to the
        // cosine of a quarter of it, the quadratic factor and the squared range. For 60 degrees:
        // cos 30 = 0.866, cos 15 = 0.966, difference 0.0999, so the second value is about 10.01.
        const float angle = data.spotAngle * 3.14159265358979f / 180.0f;
        const float cosHalf = std::cos(angle * 0.5f);
        const float cosQuarter = std::cos(angle * 0.25f);
        const float difference = cosQuarter - cosHalf;
        // For a very small angle both cosines round to 1; the test avoids dividing by zero.
        values.SetVectorParam(kShaderVecLight0Atten + light, cosHalf, difference != 0.0f ? 1.0f / difference : 1.0f, data.quadAtten, rangeSquared);
    }
    values.SetVectorParam(kShaderVecLight0Diffuse + light, data.color);
}

void GfxDeviceGLES20::SetAmbient(const float ambient[4])
{
    // The ambient colour is kept in two places, the device state and the shader parameters, which
    // must change together.
    WriteVector(m_State.ambient, ambient[0], ambient[1], ambient[2], ambient[3]);
    m_BuiltinParamValues.SetVectorParam(kShaderVecLightModelAmbient, ambient);
}

// [SECTION] Clear and read-back

void GfxDeviceGLES20::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    QueryWindowFramebuffer();
    // True only while the active render texture has a depth format; for the window and colour
    // targets ClearBuffers gets true as its second argument.
    const bool intoDepthSurface = m_ActiveRenderTexture && IsDepthRTFormat(m_ActiveRenderTextureFormat);
    ClearBuffers(clearFlags, !intoDepthSurface, color, depth, stencil);
}

