// GfxDeviceGLES20: immediate mode and the set-up every draw passes through (BeforeDrawCall).
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"

#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESImmediateVertex.h"
#include "Runtime/GfxDevice/opengles20/FixedFunctionProgramGLES20.h"
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"
#include "Runtime/GfxDevice/opengles20/VertexAttributesGLES20.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

// A batch is flushed before it passes 2044 vertices, at a whole number of primitives.
bool IsWholeNumberOfPrimitives(GfxPrimitiveType mode, size_t vertexCount)
{
    // Triangles need a multiple of 3; the other modes share a multiple of 4, which also keeps line
    // pairs together. With the size test in ImmediateVertex, quads flush at 2044 stored vertices,
    // while triangles go on to 2046, since 2044 and 2045 leave remainders 1 and 2.
    return mode == kPrimitiveTriangles ? vertexCount % 3 == 0 : vertexCount % 4 == 0;
}

// Uniform calls write to the program in use, so the program has to be applied before this runs.
// OpenGL ES 2.0 accepts no transpose flag other than GL_FALSE, which is why callers that need a
// transposed matrix transpose it on the CPU first.
void UploadMatrix(GLint location, const Matrix4x4f& matrix)
{
    gles().UniformMatrix4fv(location, 1, GL_FALSE, matrix.GetPtr());
}

// The model-view (or world) matrix with its 3x3 part scaled by the inverse scale, as normals of
// uniformly scaled objects need.
Matrix4x4f ScaledForNormals(const Matrix4x4f& matrix, bool rescale, float inverseScale)
{
    Matrix4x4f result = matrix;
    if (rescale)
    {
        // The translation column and the bottom row stay as they are. For a uniform scale of 2 the
        // inverse scale is 0.5, which brings the three axis columns back to unit length.
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                result.Get(row, column) *= inverseScale;
    }
    return result;
}

// Gives the scale that the matrix applies along one axis: a column of (0, 3, 4) gives 5. Row 3 is
// left out.
float ColumnLength(const Matrix4x4f& m, int column)
{
    const float x = m.Get(0, column), y = m.Get(1, column), z = m.Get(2, column);
    return std::sqrt(x * x + y * y + z * z);
}

// The matrix is taken by value, so the caller's copy keeps its translation. Used where a direction
// is transformed, since a direction must not move with the object's position.
Matrix4x4f WithoutTranslation(Matrix4x4f m)
{
    m.Get(0, 3) = m.Get(1, 3) = m.Get(2, 3) = 0.0f;
    return m;
}
} // namespace

// [SECTION] Immediate mode

void GfxDeviceGLES20::ImmediateBegin(GfxPrimitiveType type)
{
    // Clearing the vertices leaves im.current alone, so the normal, colour and texture coordinates
    // set earlier still apply to the first vertex of the new batch.
    ImmediateModeGLES20& im = m_State.immediate;
    im.mode = type;
    im.vertices.clear();
}

// Adds one vertex: a copy of the current attributes with its own position. A full batch is drawn
// first, so a long run of vertices is split over several draw calls without the caller noticing
// the End and Begin in between.
void GfxDeviceGLES20::ImmediateVertex(float x, float y, float z)
{
    ImmediateModeGLES20& im = m_State.immediate;
    // The flush happens before the new vertex is stored, so the vertex that triggers it opens the
    // next batch. For quads the 2045th vertex draws the 511 quads already held and becomes vertex
    // 0 of the following batch.
    if (im.vertices.size() > 2043 && IsWholeNumberOfPrimitives(im.mode, im.vertices.size()))
    {
        const GfxPrimitiveType mode = im.mode;
        ImmediateEnd();
        ImmediateBegin(mode);
    }
    // The position goes straight into the new vertex: written into `current` first, the copy
    // would read it back before the store completed (a stalled load on every vertex). Nothing
    // else reads the current position.
    im.vertices.push_back(im.current);
    GLESImmediate::SetPosition(im.vertices.back(), x, y, z);
}

// Changes the current attributes without adding a vertex. The normal applies to vertices added
// afterwards and stays until it is set again; vertices already stored hold their own copies.
void GfxDeviceGLES20::ImmediateNormal(float x, float y, float z)
{
    GLESImmediate::SetNormal(m_State.immediate.current, x, y, z);
}

// Latched like the normal. The colour takes four bytes in the vertex, which DrawImmediateBatch
// declares as normalized, so a stored 255 reaches the shader as 1.0.
void GfxDeviceGLES20::ImmediateColor(float r, float g, float b, float a)
{
    GLESImmediate::SetColor(m_State.immediate.current, r, g, b, a);
}

// Sets the same coordinates on several units at once, with the unit count taken from
// gGraphicsCaps.maxTexCoords.
void GfxDeviceGLES20::ImmediateTexCoordAll(float x, float y, float z)
{
    GLESImmediate::SetTexCoordAll(m_State.immediate.current, gGraphicsCaps.maxTexCoords, x, y, z);
}

void GfxDeviceGLES20::ImmediateTexCoord(int unit, float x, float y, float z)
{
    GLESImmediate::SetTexCoord(m_State.immediate.current, unit, x, y, z);
}

// Draws what has been collected and empties the list, so a second call without new vertices does
// nothing. Also used by ImmediateVertex to flush a full batch.
void GfxDeviceGLES20::ImmediateEnd()
{
    ImmediateModeGLES20& im = m_State.immediate;
    if (im.vertices.empty())
        return;
    // DrawImmediateBatch has a draw call for these four modes alone. The vertices of a refused
    // batch are dropped, so they cannot turn up in a later one.
    if (im.mode != kPrimitiveTriangles && im.mode != kPrimitiveTriangleStrip && im.mode != kPrimitiveQuads && im.mode != kPrimitiveLines)
    {
        ErrorString("Immediate mode draws triangles, triangle strips, quads and lines only");
        im.vertices.clear();
        return;
    }
    DrawImmediateBatch();
    im.vertices.clear();
}

// Copies the batch into the streaming memory, points the attributes at it, lets BeforeDrawCall
// choose the program and its uniforms, then issues the draw. It does not empty the vertex list;
// ImmediateEnd does that afterwards.
void GfxDeviceGLES20::DrawImmediateBatch()
{
    const GLESFunctions& gl = gles();
    ImmediateModeGLES20& im = m_State.immediate;
    const GLsizei vertexCount = static_cast<GLsizei>(im.vertices.size());
    const size_t bytes = im.vertices.size() * sizeof(ImmediateVertexGLES20);
    if (im.mode == kPrimitiveQuads && im.quadIndices == nullptr)
        return;   // the quad indices could not be allocated

    // Client-side arrays: the vertices are drawn straight from the CPU vertex memory of the
    // device's streaming buffer.
    uint8_t* memory = static_cast<uint8_t*>(m_DynamicVBO->GetDynamicMemory(GL_ARRAY_BUFFER, bytes));
    // Without streaming memory the batch is skipped before any binding or attribute has been
    // changed.
    if (memory == nullptr)
        return;
    std::memcpy(memory, im.vertices.data(), bytes);
    // With buffer 0 bound, GL reads the attribute pointers set below as CPU addresses. With a
    // buffer object bound it would take the same values as offsets into that buffer.
    BindArrayBuffer(0);

    if (im.mode == kPrimitiveQuads)
    {
        // The index buffer is made on the first quad batch and kept for later ones. Its contents
        // are the same for all batches, since the indices count from the batch's first vertex. The
        // context current at creation is recorded beside the buffer name.
        if (im.quadIndexBuffer == 0)
        {
            gl.GenBuffers(1, &im.quadIndexBuffer);
            im.quadIndexBufferContext = EAGLContext::GetCurrent();
            BindElementArrayBuffer(im.quadIndexBuffer);
            gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, ImmediateModeGLES20::kQuadIndexBufferQuads * 6 * sizeof(uint16_t), im.quadIndices, GL_STATIC_DRAW);
        }
        // Needed on later batches too, when the block above is skipped. The null pointer given to
        // DrawElements means offset 0 in this buffer.
        BindElementArrayBuffer(im.quadIndexBuffer);
    }
    else
        BindElementArrayBuffer(0);

    // Attribute arrays are switched and re-pointed only where they change (the CPU memory stays
    // put between batches), so an unchanged batch issues no attribute calls; when nothing changed
    // the attribute cache since the last batch set it up for the same memory, the set-up is skipped.
    if (im.attributesMemory != memory || im.attributesGeneration != GetVertexAttributeCacheGeneration() ||
        im.attributesTexUnits != gGraphicsCaps.maxTexUnits || im.attributesMaxAttribs != gGraphicsCaps.maxVertexAttribs)
    {
        const GLsizei stride = sizeof(ImmediateVertexGLES20);
        // One bit per attribute location. The texture coordinate bits are added below for the
        // units in use, and the finished mask goes to SetEnabledVertexAttributes in a single call.
        uint32_t mask = (1u << kGLES2AttribPosition) | (1u << kGLES2AttribColor) | (1u << kGLES2AttribNormal);
        SetVertexAttributePointer(kGLES2AttribPosition, 3, GL_FLOAT, false, stride, memory + offsetof(ImmediateVertexGLES20, vertex), 0);
        SetVertexAttributePointer(kGLES2AttribNormal, 3, GL_FLOAT, false, stride, memory + offsetof(ImmediateVertexGLES20, normal), 0);
        SetVertexAttributePointer(kGLES2AttribColor, 4, GL_UNSIGNED_BYTE, true, stride, memory + offsetof(ImmediateVertexGLES20, color), 0);
        const int units = std::min(gGraphicsCaps.maxTexUnits, static_cast<int>(kMaxSupportedTextureUnitsGLES));
        for (int i = 0; i < units; ++i)
        {
            const int location = kGLES2AttribTexCoord0 + i;
            // A device may offer fewer attribute locations than texture units would need.
            // Locations rise with i, so the first one past the limit ends the loop.
            if (location >= gGraphicsCaps.maxVertexAttribs)
                break;
            // The coordinates of a vertex lie one unit after another, three floats each: unit 2
            // starts 24 bytes into texCoords.
            SetVertexAttributePointer(location, 3, GL_FLOAT, false, stride, memory + offsetof(ImmediateVertexGLES20, texCoords) + i * 3 * sizeof(float), 0);
            mask |= 1u << location;
        }
        SetEnabledVertexAttributes(mask);
        // Remember what this set-up was made for. The generation is read after the calls above, so
        // a change they made to the attribute cache themselves does not count as a foreign one on
        // the next batch.
        im.attributesMemory = memory;
        im.attributesGeneration = GetVertexAttributeCacheGeneration();
        im.attributesTexUnits = gGraphicsCaps.maxTexUnits;
        im.attributesMaxAttribs = gGraphicsCaps.maxVertexAttribs;
    }
    // Immediate vertices always carry a colour.
    m_State.vertexColorAttribute = true;

    // Runs after the vertex colour flag is set, because the fixed-function key is built from
    // m_State in there. It also has to precede the draw, which uses the program and uniforms it
    // leaves behind.
    BeforeDrawCall(true);

    int primitives = 0;
    switch (im.mode)
    {
    case kPrimitiveTriangles:
        gl.DrawArrays(GL_TRIANGLES, 0, vertexCount);
        primitives = vertexCount / 3;
        break;
    case kPrimitiveTriangleStrip:
        gl.DrawArrays(GL_TRIANGLE_STRIP, 0, vertexCount);
        // Each vertex after the first two adds a triangle, so 6 vertices count as 4 primitives.
        primitives = vertexCount - 2;
        break;
    case kPrimitiveQuads:
        // Four vertices become two triangles through six indices: 8 vertices give 12 indices. The
        // integer division leaves out vertices of an incomplete last quad.
        gl.DrawElements(GL_TRIANGLES, (vertexCount / 4) * 6, GL_UNSIGNED_SHORT, nullptr);
        // Quads are counted as the triangles they are drawn as, two for every four vertices, so 8
        // vertices count as 4.
        primitives = vertexCount / 2;
        break;
    case kPrimitiveLines:
        gl.DrawArrays(GL_LINES, 0, vertexCount);
        primitives = vertexCount / 2;
        break;
    default:
        break;
    }
    m_Stats.AddDrawCall(primitives, vertexCount);
}

// [SECTION] Draw set-up

ProgramUploadStateGLES20::ProgramUploadStateGLES20()
    : values(kMemDynamicArray)
    , known(kMemDynamicArray)
{
}

// Turns the fog range into a line, factor = z * scale + offset, that is 1 at the start and 0 at
// the end. For start 10 and end 60 the range is 50, the scale -0.02 and the offset 1.2: z = 10
// gives 1 and z = 60 gives 0. Other fog modes, and a range too close to zero to divide by, yield 0
// for both.
void ComputeLinearFogScaleOffset(const GfxFogParams& fog, float& outScale, float& outOffset)
{
    outScale = outOffset = 0.0f;
    const float range = fog.end - fog.start;
    if (fog.mode == kFogLinear && std::fabs(range) > 0.0001f)
    {
        outScale = -1.0f / range;
        outOffset = fog.end / range;
    }
}

// Finds where a parameter's value lives and returns a pointer to it: the built-in values, a matrix
// of the sheet, or scratch after a float or vector was copied there. A result in scratch is valid
// as long as the caller's array, so it has to be used before that goes out of scope. A component
// count of 0 asks for a matrix.
const float* GfxDeviceGLES20::GetPropertyValue(int nameIndex, int components, const Quelvar::PropertySheet& props, float scratch[16]) const
{
    // Built-in vectors and matrices answer from the device's built-in values.
    const int kind = nameIndex & Quelvar::PropertyName::kBuiltinGroupMask;
    // The group bits of the name index say which built-in table to use, and the remaining bits are
    // the position in it. The sheet is not consulted for these names.
    if (kind == Quelvar::PropertyName::kBuiltinVectorGroup)
        return m_BuiltinParamValues.GetVectorParam(nameIndex & ~Quelvar::PropertyName::kBuiltinGroupMask);
    if (kind == Quelvar::PropertyName::kBuiltinMatrixGroup)
        return m_BuiltinParamValues.GetMatrixParam(nameIndex & ~Quelvar::PropertyName::kBuiltinGroupMask).GetPtr();
    if (components == 0)
        return props.GetMatrixProperty(nameIndex);
    if (components == 1)
    {
        scratch[0] = props.GetFloatProperty(nameIndex);
        return scratch;
    }
    props.GetVectorProperty(nameIndex, scratch);
    return scratch;
}

// Sends the program's value parameters to GL, skipping those whose value equals the one last sent.
// Uniforms belong to a program object and survive switching programs, which is why the cache is
// kept per program in upload. The program must already be in use.
void GfxDeviceGLES20::UploadValueParameters(GpuProgramParameters& params, ProgramUploadStateGLES20& upload, const Quelvar::PropertySheet* props)
{
    const GLESFunctions& gl = gles();
    const Quelvar::PropertySheet& sheet = props ? *props : Quelvar::GetGlobalProperties();
    const auto& list = params.GetReadyParams().GetValueParams();
    // Cache slots are matched to parameters by position, so a different parameter count makes the
    // old contents meaningless. Every slot has 16 floats, room for a 4x4 matrix; parameter 2
    // starts at float 32.
    if (upload.known.size() != list.size())
    {
        upload.known.clear();
        upload.known.resize(list.size());
        upload.values.resize(list.size() * 16);
    }
    for (size_t i = 0; i < list.size(); ++i)
    {
        const GpuProgramParameters::ValueParameter& param = list[i];
        // One row of one to four columns is a float or vector; other shapes are treated as
        // matrices and looked up with a component count of 0.
        const bool vector = param.rowCount == 1 && param.colCount >= 1 && param.colCount <= 4;
        float scratch[16];
        const float* value = GetPropertyValue(param.nameIndex, vector ? param.colCount : 0, sheet, scratch);
        // Declared outside the branch below because value may point into it until the upload at
        // the end of the iteration.
        Matrix3x3f upper;
        int floats = vector ? param.colCount : 16;
        // Matrix properties are stored as 4x4, but UniformMatrix3fv reads nine consecutive floats,
        // so the upper 3x3 part is packed first. Cache comparison and copy then cover 9 floats
        // instead of 16.
        if (!vector && param.rowCount == 3)
        {
            upper = Matrix3x3f(Matrix4x4f(value));
            value = upper.GetPtr();
            floats = 9;
        }
        float* cached = &upload.values[i * 16];
        // The comparison is by bytes: 0.0 and -0.0 count as different and cause an upload, while
        // an unchanged NaN is skipped. The known flag keeps a slot that was not filled yet from
        // matching by chance.
        if (upload.known[i] && std::memcmp(cached, value, floats * sizeof(float)) == 0)
            continue;
        std::memcpy(cached, value, floats * sizeof(float));
        upload.known[i] = 1;
        if (vector)
        {
            switch (param.colCount)
            {
            case 1: gl.Uniform1fv(param.index, 1, value); break;
            case 2: gl.Uniform2fv(param.index, 1, value); break;
            case 3: gl.Uniform3fv(param.index, 1, value); break;
            default: gl.Uniform4fv(param.index, 1, value); break;
            }
        }
        else if (param.rowCount == 3)
            gl.UniformMatrix3fv(param.index, 1, GL_FALSE, value);
        else
            gl.UniformMatrix4fv(param.index, 1, GL_FALSE, value);
    }
}

// The program is made current before its parameters are sent, as uniform calls reach the program
// in use. With program name 0 there is nothing to hold uniforms, so the upload is left out.
void GfxDeviceGLES20::ApplyFixedFunctionProgram(FixedFunctionProgramGLES20& program, const Quelvar::PropertySheet* props)
{
    UseProgram(program.GetGLProgram());
    if (program.GetGLProgram() != 0)
        UploadValueParameters(program.GetParams(), program.upload, props);
}

// Brings GL in line with the device state for one draw. Built-in values are refreshed first,
// because applying the program reads parameters from them; then come the per-draw matrices, and
// last the per-renderer properties, which override what the material sheet supplied. The bool
// argument is not used.
void GfxDeviceGLES20::BeforeDrawCall(bool)
{
    DeviceStateGLES20& s = m_State;
    BuiltinShaderParamValues& values = m_BuiltinParamValues;

    // Comes first because worldViewMatrix and matrixGeneration are read further down to decide on
    // and fill the matrix uploads.
    UpdateModelViewMatrix();

    if (s.lighting)
    {
        values.SetVectorParam(kShaderVecFFMatEmission, s.matEmissive);
        values.SetVectorParam(kShaderVecFFMatAmbient, s.matAmbient);
        values.SetVectorParam(kShaderVecFFMatDiffuse, s.matDiffuse);
        values.SetVectorParam(kShaderVecFFMatSpecular, s.matSpecular);
        // Shininess is a single number, repeated so that whichever component a shader reads holds
        // it. The alpha reference below is handled the same way.
        values.SetVectorParam(kShaderVecFFMatShininess, s.matShininess, s.matShininess, s.matShininess, s.matShininess);
    }
    if (m_FogParams.mode >= kFogLinear)
    {
        values.SetVectorParam(kShaderVecFFFogColor, m_FogParams.color);
        float z, w;
        // The last two components are the linear scale and offset and are 0 for the other fog
        // modes. The first two depend on the density alone.
        ComputeLinearFogScaleOffset(m_FogParams, z, w);
        values.SetVectorParam(kShaderVecFFFogParams, m_FogParams.density * 1.2011224f, m_FogParams.density * 1.442695f, z, w);
    }
    values.SetVectorParam(kShaderVecFFAlphaTestRef, s.alphaValue, s.alphaValue, s.alphaValue, s.alphaValue);

    // Program choice: the active shader program with its fog variant, or the generated
    // fixed-function program of the current state.
    const BuiltinParamIndices* indices = nullptr;
    ProgramUploadStateGLES20* upload = nullptr;
    GpuProgramParameters* shaderParams = nullptr;
    if (s.activeGpuProgram != nullptr)
    {
        GlslGpuProgramGLES20* program = static_cast<GlslGpuProgramGLES20*>(s.activeGpuProgram->GetGpuProgram());
        int variant = program->ApplyGpuProgram(*this, s.activeProperties);
        // A negative result means no variant was applied; variant 0 then supplies the parameter
        // tables, so indices still points at a valid table.
        if (variant < 0)
            variant = 0;
        shaderParams = &program->GetRecord().GetParams(variant);
        indices = &shaderParams->GetBuiltinParams();
        // A program that never built has no GL program to keep uploads for.
        upload = program->IsBuilt() ? &program->GetUploadState(variant) : nullptr;
    }
    else
    {
        values.SetVectorParam(kShaderVecFFColor, s.color);
        // Bounded by the textures in use and by the unit limit, whichever is smaller.
        for (int i = 0; i < s.textureCount && i < kMaxSupportedTextureUnitsGLES; ++i)
            values.SetVectorParam(kShaderVecFFTextureEnvColor0 + i, s.textures[i].color);
        FixedFunctionStateGLES20 key;
        // The key is built from the device state and fog mode, and the program is looked up by it,
        // so draws with an equal key ask for the same program and share its upload cache.
        BuildFixedFunctionKey(s, m_FogParams.mode, key);
        FixedFunctionProgramGLES20* program = GetFixedFunctionProgram(key);
        ApplyFixedFunctionProgram(*program, s.activeProperties);
        indices = &program->GetParams().GetBuiltinParams();
        upload = program->GetGLProgram() != 0 ? &program->upload : nullptr;
    }
    SetCurrentBuiltinParamIndices(kShaderVertex, const_cast<BuiltinParamIndices*>(indices));

    // Per-draw built-ins. A program keeps what it was given until a matrix, a texture transform,
    // the normalization mode or the inverse scale changes.
    const float inverseScale = values.GetInstanceVectorParam(kShaderInstanceVecScale)[3];
    // Without an upload state there is no record to compare with, so the matrices are sent on
    // every such draw. Otherwise the two recorded values tell whether this program has missed a
    // change, including one made while another program was active.
    if (upload == nullptr || upload->matrixGeneration != s.matrixGeneration || upload->inverseScale != inverseScale)
    {
        UploadPerDrawMatrices(*indices);
        if (upload != nullptr)
        {
            upload->matrixGeneration = s.matrixGeneration;
            upload->inverseScale = inverseScale;
        }
    }

    // Comes after the program was applied with the material sheet, so a per-renderer value
    // replaces the sheet's for this draw. The fixed-function path does not take these properties.
    if (shaderParams != nullptr && upload != nullptr)
        UploadMaterialProperties(*shaderParams, *upload);
    // Per-renderer material properties apply to one draw only.
    ResetParameterValueBuffer(s);
}

// Writes the per-renderer values over the uniforms of the program in use. These uploads bypass the
// value cache, so the cached entry of each overwritten parameter is forgotten.
void GfxDeviceGLES20::UploadMaterialProperties(GpuProgramParameters& params, ProgramUploadStateGLES20& upload)
{
    const GLESFunctions& gl = gles();
    DeviceStateGLES20& s = m_State;
    for (const DeviceStateGLES20::MaterialProperty& property : s.materialProperties)
    {
        const GpuProgramParameters::ValueParameter* param = params.FindValueParam(property.nameIndex);
        if (param == nullptr || property.firstValue < 0)
            continue;
        const bool isMatrix = param->rowCount != 1;
        // The end of the range to be read: a four-component vector starting at value 8 needs 12
        // values in the block, a matrix starting there needs 24.
        const size_t needed = static_cast<size_t>(property.firstValue) + (isMatrix ? 16 : param->colCount);
        if (needed > s.materialPropertyValues.size())
            continue; // the block holds fewer values than the parameter reads
        const float* value = &s.materialPropertyValues[property.firstValue];
        if (property.type == 4 && isMatrix)
            gl.UniformMatrix4fv(param->index, 1, GL_FALSE, value);
        else if (property.type == 1 && !isMatrix)
        {
            switch (param->colCount)
            {
            case 1: gl.Uniform1fv(param->index, 1, value); break;
            case 2: gl.Uniform2fv(param->index, 1, value); break;
            case 3: gl.Uniform3fv(param->index, 1, value); break;
            case 4: gl.Uniform4fv(param->index, 1, value); break;
            // This continue acts on the loop over the properties, not on the switch, so
            // ForgetValue is not reached for a parameter that was not uploaded.
            default: continue;
            }
        }
        else
            continue;
        // The program now holds the block's value: the next draw uploads the sheet's again.
        upload.ForgetValue(static_cast<size_t>(param - params.GetValueParams().data()));
    }
}

// Computes and sends only the matrices the program has a location for; a negative gpuIndex marks
// one it does not use. The result depends on the state's matrices, so UpdateModelViewMatrix must
// have run.
void GfxDeviceGLES20::UploadPerDrawMatrices(const BuiltinParamIndices& indices)
{
    const GLESFunctions& gl = gles();
    const DeviceStateGLES20& s = m_State;
    const BuiltinShaderParamValues& values = m_BuiltinParamValues;
    const float inverseScale = values.GetInstanceVectorParam(kShaderInstanceVecScale)[3];
    const BuiltinParamIndex* entries = indices.entries;
    const Matrix4x4f& mv = s.worldViewMatrix;
    const bool rescale = s.normalization == 1;
    if (entries[kShaderInstanceMatMVP].gpuIndex >= 0)
    {
        Matrix4x4f mvp;
        MultiplyMatrices4x4Neon(values.GetMatrixParam(kShaderMatProj).GetPtr(), mv.GetPtr(), mvp.GetPtr());
        UploadMatrix(entries[kShaderInstanceMatMVP].gpuIndex, mvp);
    }
    if (entries[kShaderInstanceMatMV].gpuIndex >= 0)
        UploadMatrix(entries[kShaderInstanceMatMV].gpuIndex, mv);
    if (entries[kShaderInstanceMatTransMV].gpuIndex >= 0)
    {
        Matrix4x4f transposed = mv;
        transposed.Transpose();
        UploadMatrix(entries[kShaderInstanceMatTransMV].gpuIndex, transposed);
    }
    if (entries[kShaderInstanceMatInvTransMV].gpuIndex >= 0)
    {
        // Normals need the inverse transpose. Any rescaling goes in before the inversion, on a
        // copy, so s.worldViewMatrix is untouched; the inversion then works in place, with the
        // same matrix as input and output.
        Matrix4x4f inverse = ScaledForNormals(mv, rescale, inverseScale);
        InvertMatrix4x4Full(inverse.GetPtr(), inverse.GetPtr());
        inverse.Transpose();
        UploadMatrix(entries[kShaderInstanceMatInvTransMV].gpuIndex, inverse);
    }
    if (entries[kShaderInstanceMatM].gpuIndex >= 0)
        UploadMatrix(entries[kShaderInstanceMatM].gpuIndex, s.worldMatrix);
    if (entries[kShaderInstanceMatInvM].gpuIndex >= 0)
    {
        Matrix4x4f inverse = ScaledForNormals(s.worldMatrix, rescale, inverseScale);
        InvertMatrix4x4Full(inverse.GetPtr(), inverse.GetPtr());
        UploadMatrix(entries[kShaderInstanceMatInvM].gpuIndex, inverse);
    }
    if (entries[kShaderInstanceMatNormalMatrix].gpuIndex >= 0)
    {
        // No inversion here: for a rotation with uniform scale, multiplying by the inverse scale
        // leaves a pure rotation, and that equals its own inverse transpose.
        const Matrix3x3f normalMatrix(ScaledForNormals(mv, rescale, inverseScale));
        gl.UniformMatrix3fv(entries[kShaderInstanceMatNormalMatrix].gpuIndex, 1, GL_FALSE, normalMatrix.GetPtr());
    }
    const BuiltinParamIndex& scale = entries[BuiltinParamIndices::kScaleEntry];
    if (scale.gpuIndex >= 0)
    {
        const float* v = values.GetInstanceVectorParam(kShaderInstanceVecScale);
        // The upload call has to match the size the shader declared for the uniform, which is held
        // in rows.
        switch (scale.rows)
        {
        case 1: gl.Uniform1fv(scale.gpuIndex, 1, v); break;
        case 2: gl.Uniform2fv(scale.gpuIndex, 1, v); break;
        case 3: gl.Uniform3fv(scale.gpuIndex, 1, v); break;
        case 4: gl.Uniform4fv(scale.gpuIndex, 1, v); break;
        default: break;
        }
    }

    for (int i = 0; i < kMaxSupportedTextureUnitsGLES; ++i)
    {
        const GLint location = entries[kShaderInstanceMatTexture0 + i].gpuIndex;
        if (location < 0)
            continue;
        // A unit with no texture state gets the identity, so the program does not keep a matrix
        // from an earlier draw.
        if (i >= s.textureCount)
        {
            UploadMatrix(location, Matrix4x4f::identity);
            continue;
        }
        const TextureUnitStateGLES20& unit = s.textures[i];
        Matrix4x4f matrix = Matrix4x4f::identity;
        switch (unit.texGen)
        {
        case kTexGenNone:
        case kTexGenObject:
            if (!unit.identityMatrix)
                matrix = unit.textureMatrix;
            break;
        case kTexGenSphereMap:
        {
            // Maps a unit normal into the 0 to 1 range of a sphere map. With a model-view scale of
            // 2 the factor is 0.25: a component of 1 becomes 2 after the model-view matrix, 0.5
            // after the factor and 1 after the 0.5 offset, while -1 ends at 0.
            const float scaleXY = 0.5f / ColumnLength(mv, 0);
            Matrix4x4f sphere = Matrix4x4f::identity;
            sphere.Get(0, 0) = scaleXY;
            sphere.Get(1, 1) = scaleXY;
            sphere.Get(2, 2) = 0.0f;
            sphere.Get(0, 3) = 0.5f;
            sphere.Get(1, 3) = 0.5f;
            const Matrix4x4f rotation = WithoutTranslation(mv);
            Matrix4x4f sr;
            MultiplyMatrices4x4Neon(sphere.GetPtr(), rotation.GetPtr(), sr.GetPtr());
            // Applied from right to left: the normal is rotated, then moved into the sphere map's
            // range, and the unit's own texture matrix acts last.
            MultiplyMatrices4x4Neon(unit.textureMatrix.GetPtr(), sr.GetPtr(), matrix.GetPtr());
            break;
        }
        case kTexGenEyeLinear:
            // The position goes to eye space first and the texture matrix is applied there.
            MultiplyMatrices4x4Neon(unit.textureMatrix.GetPtr(), mv.GetPtr(), matrix.GetPtr());
            break;
        case kTexGenCubeReflect:
        case kTexGenCubeNormal:
        {
            matrix = WithoutTranslation(mv);
            // Divides out the object's scale, read from the first world axis: a world scale of 4
            // gives a factor of 0.25. A zero-length axis leaves the matrix unscaled instead of
            // dividing by zero. The unit's texture matrix plays no part in the cube modes.
            const float length = ColumnLength(s.worldMatrix, 0);
            const float factor = length != 0.0f ? 1.0f / length : 1.0f;
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    matrix.Get(r, c) *= factor;
            break;
        }
        default:
        {
            // Modes outside the enumeration do not reach the device; the identity is uploaded.
            char message[64];
            std::snprintf(message, sizeof(message), "Unknown TexGen mode %d", unit.texGen);
            ErrorString(message);
            break;
        }
        }
        UploadMatrix(location, matrix);
    }
}
