// GfxDeviceGLES: texture combiners (GL_COMBINE texture environments), the emulation of
// texture-coordinate generation through texture matrices, and immediate mode.
//
// Sections:
//   [SECTION] Texture combiners
//   [SECTION] Coordinate generation
//   [SECTION] Immediate mode
#include "Runtime/GfxDevice/opengles11/GfxDeviceGLES.h"

#include "Platform/Linux/MachTimebase.h"
#include "Runtime/GfxDevice/Combiners/TextureCombinerCaching.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESImmediateVertex.h"
#include "Runtime/GfxDevice/opengles11/VBOGLES.h"
#include "External/quelvar/State/ChannelAssigns.h"
#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/State/TexEnv.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <cmath>

namespace
{
// The four tables are indexed by raw bit fields of a combiner word, so the order of their entries
// is part of the word's format. Reordering one changes what existing words draw.
const GLint kCombinerSources[4] = {GL_PREVIOUS, GL_TEXTURE, GL_CONSTANT, GL_PRIMARY_COLOR};
const GLint kRGBOperands[4] = {GL_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA};
const GLint kCombineFunctions[8] = {GL_REPLACE, GL_MODULATE, GL_ADD, GL_ADD_SIGNED, GL_SUBTRACT, GL_INTERPOLATE, GL_DOT3_RGB, GL_DOT3_RGBA};

// With this bit set, bits 8 and 9 hold the third argument's source; with it clear, bits 8 to 10
// hold an index into kCombineFunctions.
const uint32_t kInterpolateBit = 1u << 15;

// Indices 6 and 7 of kCombineFunctions both have bits 9 and 10 set, which is what the 0x600 mask
// tests. The interpolation bit must be ruled out first, because bit 9 then belongs to a source
// field.
bool IsDot3Word(uint32_t word)
{
    return (word & kInterpolateBit) == 0 && (word & 0x600u) == 0x600u;
}

// The GL parameter names of one channel, so that ProgramCombiner can serve RGB and alpha with the
// same decoding. The two tables below are filled by position and must follow this member order.
struct CombinerNames
{
    GLenum combine, src0, operand0, src1, operand1, src2, operand2, scale;
};
const CombinerNames kRGBNames = {GL_COMBINE_RGB, GL_SRC0_RGB, GL_OPERAND0_RGB, GL_SRC1_RGB, GL_OPERAND1_RGB, GL_SRC2_RGB, GL_OPERAND2_RGB, GL_RGB_SCALE};
const CombinerNames kAlphaNames = {GL_COMBINE_ALPHA, GL_SRC0_ALPHA, GL_OPERAND0_ALPHA, GL_SRC1_ALPHA, GL_OPERAND1_ALPHA, GL_SRC2_ALPHA, GL_OPERAND2_ALPHA, GL_ALPHA_SCALE};

// Programs one channel's combiner of the active unit from its word.
void ProgramCombiner(uint32_t word, const CombinerNames& names, bool alpha)
{
    const GLESFunctions& gl = gles();
    const auto operand = [alpha](uint32_t bits) -> GLint {
        // An alpha combiner accepts only alpha operands, so bit 1 alone decides between the plain
        // and the inverted alpha: values 0 and 1 give GL_SRC_ALPHA, 2 and 3 give
        // GL_ONE_MINUS_SRC_ALPHA.
        if (alpha)
            return (bits & 2u) ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
        return kRGBOperands[bits & 3u];
    };
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    // GL computes arg0 * arg2 + arg1 * (1 - arg2). Argument 0 comes from bits 16 to 19, argument 1
    // from bits 0 to 3, and argument 2, the blend weight, from bits 8, 9 and 11.
    if (word & kInterpolateBit)
    {
        gl.TexEnvi(GL_TEXTURE_ENV, names.combine, GL_INTERPOLATE);
        gl.TexEnvi(GL_TEXTURE_ENV, names.src0, kCombinerSources[(word >> 16) & 3u]);
        gl.TexEnvi(GL_TEXTURE_ENV, names.operand0, operand((word >> 18) & 3u));
        gl.TexEnvi(GL_TEXTURE_ENV, names.src1, kCombinerSources[word & 3u]);
        gl.TexEnvi(GL_TEXTURE_ENV, names.operand1, operand((word >> 2) & 3u));
        gl.TexEnvi(GL_TEXTURE_ENV, names.src2, kCombinerSources[(word >> 8) & 3u]);
        // The weight is read from the alpha of its source, even for the RGB channel; bit 11
        // inverts it.
        gl.TexEnvi(GL_TEXTURE_ENV, names.operand2, (word & (1u << 11)) ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA);
    }
    else
    {
        // Worked example: 0x02010100 has function 1, source 0 index 1 and source 1 index 0, so it
        // gives texture * previous, and its top byte doubles the result. Argument order matters
        // for GL_SUBTRACT, which is arg0 - arg1.
        gl.TexEnvi(GL_TEXTURE_ENV, names.combine, kCombineFunctions[(word >> 8) & 7u]);
        gl.TexEnvi(GL_TEXTURE_ENV, names.src0, kCombinerSources[(word >> 16) & 3u]);
        gl.TexEnvi(GL_TEXTURE_ENV, names.operand0, operand((word >> 18) & 3u));
        gl.TexEnvi(GL_TEXTURE_ENV, names.src1, kCombinerSources[word & 3u]);
        gl.TexEnvi(GL_TEXTURE_ENV, names.operand1, operand((word >> 2) & 3u));
    }
    // The top byte is the scale itself, not an index. GL accepts only 1, 2 and 4 here.
    gl.TexEnvf(GL_TEXTURE_ENV, names.scale, static_cast<float>(word >> 24));
}

// Bounds each loop over the units by the size of the mirror array: a driver that reports 16 units
// is still driven through 8.
int CombinerUnitCount()
{
    return std::clamp(gGraphicsCaps.maxTexUnits, 0, static_cast<int>(kMaxTextureUnitsGLES1));
}

} // namespace

// [SECTION] Texture combiners

TextureCombinersHandle* GfxDeviceGLES::CreateTextureCombiners(int count, const Quelvar::TextureStage* stages, const Quelvar::PropertySheet* props)
{
    // A null result means this device cannot run the pass. Zero stages are valid, even with a null
    // array, and make SetTextureCombiners turn off every enabled unit it manages.
    if (count < 0 || count > gGraphicsCaps.maxTexUnits || (count > 0 && stages == nullptr))
        return nullptr;
    for (int i = 0; i < count; ++i)
    {
        const Quelvar::TextureStage& stage = stages[i];
        // Only plain interpolation can be expressed with a third argument.
        if ((stage.colorCombiner & kInterpolateBit) && (stage.colorCombiner & (3u << 13)))
            return nullptr;
        // Without a sheet the global properties decide which environment the stage sees; a
        // property that has no environment counts as 2D.
        const Quelvar::PropertySheet& sheet = props ? *props : Quelvar::GetGlobalProperties();
        const Quelvar::TexEnv* env = sheet.GetTexEnvProperty(stage.texturePropertyID);
        const int dimension = env ? env->GetDeclaredDimension() : Quelvar::kShaderTexDim2D;
        if ((dimension == Quelvar::kShaderTexDimCube && !gGraphicsCaps.hasCubeTextures) || (dimension == Quelvar::kShaderTexDim3D && !gGraphicsCaps.has3DTextures))
            return nullptr;
    }
    // Only the pointer to the stages is kept, so the array must outlive this object.
    // SetTextureCombiners reads it again on each apply that is not cached.
    TextureCombinersGLES* combiners = new TextureCombinersGLES();
    combiners->count = count;
    combiners->stages = stages;
    return reinterpret_cast<TextureCombinersHandle*>(combiners);
}

// Frees the object and nulls the caller's handle; the stage array is left alone. A null handle is
// harmless.
bool GfxDeviceGLES::DeleteTextureCombiners(TextureCombinersHandle*& handle)
{
    TextureCombinersGLES* combiners = reinterpret_cast<TextureCombinersGLES*>(handle);
    // The cache compares addresses. Without this reset, a later object allocated at the same
    // address could pass for the one already applied, and its stages would be skipped.
    if (m_State.currentCombiners == combiners)
        m_State.currentCombiners = nullptr;
    delete combiners;
    handle = nullptr;
    return false;
}

// Makes the next SetTextureCombiners with a real handle walk its stages again. The words recorded
// per unit stay, so combiners that already match are still not sent to GL.
void GfxDeviceGLES::InvalidateTextureCombiners()
{
    m_State.currentCombiners = nullptr;
    m_State.currentCombinerProps = nullptr;
}

// Sends only the words that differ from the unit's mirror. ProgramCombiner writes to whichever
// unit is active, so the caller must activate the one that `unit` describes first.
void GfxDeviceGLES::ApplyCombinerWords(TextureUnitStateGLES& unit, uint32_t rgb, uint32_t alpha)
{
    if (static_cast<int>(rgb) != unit.combColor)
    {
        ProgramCombiner(rgb, kRGBNames, false);
        unit.combColor = static_cast<int>(rgb);
        // The dot products write alpha too: the alpha combiner is not used.
        if (IsDot3Word(rgb))
        {
            unit.combAlpha = static_cast<int>(alpha);
            return;
        }
    }
    if (static_cast<int>(alpha) != unit.combAlpha)
    {
        ProgramCombiner(alpha, kAlphaNames, true);
        unit.combAlpha = static_cast<int>(alpha);
    }
}

// Applies a pass's stages to units 0 upward and switches off the units after them. A null handle
// changes no stage; it only leaves unit 0 active.
void GfxDeviceGLES::SetTextureCombiners(TextureCombinersHandle* handle, const Quelvar::PropertySheet* props)
{
    const TextureCombinersGLES* combiners = reinterpret_cast<const TextureCombinersGLES*>(handle);
    DeviceStateGLES& s = m_State;
    // Handle and sheet are compared by pointer, so while caching is on, values changed inside the
    // same sheet are picked up only after InvalidateTextureCombiners.
    const bool cached = GetTextureCombinerCaching() && combiners == s.currentCombiners && props == s.currentCombinerProps;
    if (!cached && combiners != nullptr)
    {
        s.currentCombiners = combiners;
        s.currentCombinerProps = props;
        const GLESFunctions& gl = gles();
        const int units = CombinerUnitCount();
        for (int i = 0; i < units; ++i)
        {
            // The first unit past the pass's stages ends the walk: with 2 stages and 4 units, i =
            // 2 handles units 2 and 3 in the inner loop and then breaks out.
            if (i >= combiners->count)
            {
                for (int rest = i; rest < units; ++rest)
                {
                    TextureUnitStateGLES& unit = s.textures[rest];
                    if (!unit.enabled)
                        continue;
                    ActivateTextureUnit(rest);
                    gl.Disable(GL_TEXTURE_2D);
                    unit.enabled = false;
                    // A disabled unit must not keep its generation bits, or the device would go on
                    // reporting that draws need positions or normals for it.
                    s.positionTexGen &= ~(1u << rest);
                    s.normalTexGen &= ~(1u << rest);
                }
                break;
            }
            const Quelvar::TextureStage& stage = combiners->stages[i];
            const Quelvar::PropertySheet& sheet = props ? *props : Quelvar::GetGlobalProperties();
            const Quelvar::TexEnv* env = sheet.GetTexEnvProperty(stage.texturePropertyID);
            Quelvar::TextureBinding binding;
            (env ? *env : Quelvar::GetDefaultTexEnv(Quelvar::kShaderTexDim2D)).PrepareStage(i, &sheet, binding);
            // The stage's own matrix property replaces the environment's.
            if (stage.matrixPropertyID != -1)
            {
                if (const float* matrix = sheet.GetMatrixProperty(stage.matrixPropertyID))
                {
                    std::copy(matrix, matrix + 16, binding.matrix);
                    // The mark described the matrix just replaced, so it has to go along with it.
                    binding.packed &= ~static_cast<uint32_t>(Quelvar::TextureBinding::kIdentityBit);
                }
            }
            Quelvar::TextureBinding::Apply(i, i, binding);
            // The environment calls below act on the active unit, so it is selected explicitly
            // after Apply.
            ActivateTextureUnit(i);
            if (stage.hasConstantColor)
            {
                float color[4];
                Quelvar::SerializedVector::Evaluate(color, stage.constantColor, props);
                // The constant colour has no mirror in TextureUnitStateGLES, so it is sent on
                // every apply that is not cached.
                gl.TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
            }
            ApplyCombinerWords(s.textures[i], stage.colorCombiner, stage.alphaCombiner);
        }
    }
    // Runs on the cached path too, so callers can count on unit 0 being active on return.
    if (s.activeTextureUnit != 0)
        ActivateTextureUnit(0);
}

// [SECTION] Coordinate generation

void GfxDeviceGLES::BeforeDrawCall(bool)
{
    // Loads the texture matrix of each enabled unit just before a draw. It is done here because
    // the eye-space modes depend on the world and view matrices, which may change after the
    // texture transform was set.
    const GLESFunctions& gl = gles();
    DeviceStateGLES& s = m_State;
    bool textureMode = false;
    const auto selectTexture = [&]() {
        // The matrix mode is shared by all units, so one switch per draw is enough, and none is
        // made when every enabled unit already holds the identity.
        if (!textureMode)
        {
            gl.MatrixMode(GL_TEXTURE);
            textureMode = true;
        }
    };
    const int units = CombinerUnitCount();
    for (int i = 0; i < units; ++i)
    {
        TextureUnitStateGLES& unit = s.textures[i];
        if (!unit.enabled)
            continue;
        ActivateTextureUnit(i);
        const int mode = unit.texGen;
        // Object mode needs no matrix of its own, because the positions fed as coordinates are
        // already in object space. A negative mode is the unknown value and is treated as no
        // generation.
        if (mode == kTexGenNone || mode == kTexGenObject || mode < 0)
        {
            // Only the identity is tracked. Any other matrix is loaded again for each draw.
            if (unit.identityMatrix && unit.identityLoaded)
                continue;
            selectTexture();
            if (unit.identityMatrix)
                gl.LoadIdentity();
            else
                gl.LoadMatrixf(unit.textureMatrix.GetPtr());
            unit.identityLoaded = unit.identityMatrix;
            continue;
        }
        // A generated matrix is about to overwrite the unit's matrix; a stale flag would let a
        // later draw skip loading the identity it needs.
        unit.identityLoaded = false;
        selectTexture();
        Matrix4x4f worldView = s.viewMatrix;
        worldView.MultiplyInPlace(s.worldMatrix);
        if (mode == kTexGenCubeReflect || mode == kTexGenCubeNormal)
        {
            gl.LoadIdentity();
            WarningString("TexGen cube modes are not supported by OpenGLES!");
        }
        else if (mode == kTexGenEyeLinear)
        {
            // The product applies right to left: object position to world, then eye space, then
            // the unit's own texture matrix.
            Matrix4x4f matrix = unit.textureMatrix;
            matrix.MultiplyInPlace(worldView);
            gl.LoadMatrixf(matrix.GetPtr());
        }
        else // SphereMap: eye-space normal xy from -1..1 to 0..1
        {
            // The length of the first column is the object's scale, taken as uniform. Dividing by
            // it keeps scaled objects from stretching the map: a scale of 2 gives 0.25 instead of
            // 0.5. A zero column falls back to 0.5 rather than dividing by zero.
            const float length = std::sqrt(worldView[0] * worldView[0] + worldView[1] * worldView[1] + worldView[2] * worldView[2]);
            const float scale = length > 0.0f ? 0.5f / length : 0.5f;
            Matrix4x4f sphere = Matrix4x4f::identity;
            sphere.Get(0, 0) = scale;
            sphere.Get(1, 1) = scale;
            sphere.Get(2, 2) = 0.0f;
            sphere.Get(0, 3) = 0.5f;
            sphere.Get(1, 3) = 0.5f;
            sphere.MultiplyInPlace(worldView);
            Matrix4x4f matrix = unit.textureMatrix;
            matrix.MultiplyInPlace(sphere);
            gl.LoadMatrixf(matrix.GetPtr());
        }
    }
    // Leaves the model-view stack selected, so that later matrix calls do not overwrite a texture
    // matrix.
    if (textureMode)
        gl.MatrixMode(GL_MODELVIEW);
}

// [SECTION] Immediate mode

void GfxDeviceGLES::ImmediateBegin(GfxPrimitiveType type)
{
    // Only the list is cleared. The current normal, colour and coordinates carry over, which is
    // also why a flush in mid-batch does not lose them.
    m_State.immediate.mode = type;
    m_State.immediate.vertices.clear();
}

void GfxDeviceGLES::ImmediateVertex(float x, float y, float z)
{
    ImmediateModeGLES& im = m_State.immediate;
    const size_t count = im.vertices.size();
    // Long batches are drawn in pieces, cut only between whole primitives. 252 divides by both 3
    // and 4, so the flush comes as the 253rd vertex arrives, whatever the mode. Quads thus reach
    // at most 63 per draw, well within the 256 the index table covers.
    if (count >= ImmediateModeGLES::kFlushVertices && count % (im.mode == kPrimitiveTriangles ? 3 : 4) == 0)
    {
        const GfxPrimitiveType mode = im.mode;
        // A strip goes on from its last two vertices (an even count keeps the winding).
        ImmediateVertexGLES tail[2] = {im.vertices[count - 2], im.vertices[count - 1]};
        ImmediateEnd();
        ImmediateBegin(mode);
        if (mode == kPrimitiveTriangleStrip)
        {
            im.vertices.push_back(tail[0]);
            im.vertices.push_back(tail[1]);
        }
    }
    GLESImmediate::SetPosition(im.current, x, y, z);
    // Stores a copy of the whole current vertex, so normal, colour and coordinates must be set
    // before the position they belong to.
    im.vertices.push_back(im.current);
}

void GfxDeviceGLES::ImmediateNormal(float x, float y, float z)
{
    GLESImmediate::SetNormal(m_State.immediate.current, x, y, z);
}

void GfxDeviceGLES::ImmediateColor(float r, float g, float b, float a)
{
    GLESImmediate::SetColor(m_State.immediate.current, r, g, b, a);
}

// The third coordinate is dropped, since the vertex stores two per unit.
void GfxDeviceGLES::ImmediateTexCoordAll(float x, float y, float)
{
    GLESImmediate::SetTexCoordAll(m_State.immediate.current, kMaxTextureUnitsGLES1, x, y, 0.0f);
}

void GfxDeviceGLES::ImmediateTexCoord(int unit, float x, float y, float)
{
    GLESImmediate::SetTexCoord(m_State.immediate.current, unit, x, y, 0.0f);
}

void GfxDeviceGLES::SetupImmediateArrays()
{
    // GL reads these addresses at draw time, so the list must be non-empty and must not grow or be
    // cleared before the draw call.
    const ImmediateVertexGLES* first = m_State.immediate.vertices.data();
    const GLsizei stride = sizeof(ImmediateVertexGLES);
    // With a buffer bound, GL would take the pointers below as offsets into it.
    gles().BindBuffer(GL_ARRAY_BUFFER, 0);
    // The default vertex array object is selected so that the client pointers are not recorded in
    // an object belonging to a vertex buffer.
    if (gGraphicsCaps.gles1.hasVertexArrayObject && gles().BindVertexArrayOES != nullptr)
        gles().BindVertexArrayOES(0);
    SetClientArray(1, 3, GL_FLOAT, stride, first->vertex);
    SetClientArray(3, 3, GL_FLOAT, stride, first->normal);
    SetClientArray(2, 4, GL_UNSIGNED_BYTE, stride, first->color);
    for (int unit = 0; unit < CombinerUnitCount(); ++unit)
        SetClientArray(kClientArrayTexCoordShift + unit, 2, GL_FLOAT, stride, first->texCoords[unit]);
}

// Draws the collected vertices and empties the list. ImmediateVertex also calls it to flush a long
// batch, so it can run several times between one Begin and the caller's End.
void GfxDeviceGLES::ImmediateEnd()
{
    ImmediateModeGLES& im = m_State.immediate;
    const GLsizei n = static_cast<GLsizei>(im.vertices.size());
    if (n == 0)
        return;
    const uint64_t start = GetMachAbsoluteTime();
    const GLESFunctions& gl = gles();
    SetupImmediateArrays();
    BeforeDrawCall(true);
    // Stays -1 for an unsupported mode, which keeps that batch out of the statistics while the
    // cleanup below still runs.
    int primitives = -1;
    switch (im.mode)
    {
    case kPrimitiveTriangles:
        gl.DrawArrays(GL_TRIANGLES, 0, n);
        primitives = n / 3;
        break;
    case kPrimitiveTriangleStrip:
        gl.DrawArrays(GL_TRIANGLE_STRIP, 0, n);
        primitives = std::max(n - 2, 0);
        break;
    case kPrimitiveQuads:
        // Each four vertices become two triangles through six indices, so 8 vertices draw 12
        // indices. The integer division leaves out an incomplete last quad.
        gl.DrawElements(GL_TRIANGLES, (n / 4) * 6, GL_UNSIGNED_SHORT, im.quadIndices);
        primitives = n / 2;
        break;
    case kPrimitiveLines:
        gl.DrawArrays(GL_LINES, 0, n);
        primitives = n / 2;
        break;
    default:
        ErrorString("Immediate mode draws triangles, triangle strips, quads and lines only");
        break;
    }
    if (primitives >= 0)
    {
        m_Stats.AddDrawCall(primitives, n);
        m_Stats.drawTime += static_cast<int64_t>(GetMachAbsoluteTime() - start);
    }
    // The arrays point into the vertex list, so they are switched off before its contents go away.
    DisableAllClientArrays();
    im.vertices.clear();
}
