/*
 * Keeps a mesh's vertex channels, 16-bit index buffer, submeshes and skin in step while setters
 * replace them one at a time. A typical setter waits for the device through
 * ReleaseCachedDeviceHandle, checks its input, has ResizeVertices rebuild the layout when a
 * channel or the count changes, copies values in by stride, and ends in SetChannelsDirty, which
 * drops derived data and messages the users. Channel iterators must be taken after a resize, since
 * the storage may have moved. Vertices come first: the other per-vertex arrays must match their
 * count, and stored indices must lie below it.
 */
#include "Runtime/Filters/Mesh/Mesh.h"

#include "Runtime/Filters/Mesh/MeshCompressionHooks.h"
#include "Runtime/Filters/Mesh/Skinning/MeshSkinning.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/GfxDevice/Buffers/VBO.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
MeshCompressionHooks gCompressionHooks;

const size_t kChannelElementSize[kVertexChannelCount] = {sizeof(Vector3f), sizeof(Vector3f), sizeof(ColorRGBA32), sizeof(Vector2f),
                                                         sizeof(Vector2f), sizeof(Vector4f)};

void OutOfBoundsError(int channel)
{
    ErrorString(FormatString("Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
                             GetVertexChannelName(channel)));
}

// When nothing was added to the box its centre and extent mean nothing, so `any` false gives a
// zero box at the origin.
AABB BoundsOf(const MinMaxAABB& box, bool any)
{
    return any ? AABB(box.GetCenter(), box.GetExtent()) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// The elements start uninitialised: the caller must write each one before reading it.
template<class T>
dynamic_array<T> MakeArray(size_t count, MemLabelId label)
{
    dynamic_array<T> array(label);
    array.resize_uninitialized(count);
    return array;
}

// Inserts count zero bytes at position / removes count bytes at position (byte arrays).
void InsertZeroBytes(dynamic_array<uint8_t>& array, size_t position, size_t count)
{
    const size_t oldSize = array.size();
    array.resize_uninitialized(oldSize + count);
    // The tail overlaps its new place, hence memmove. With 10 bytes, 2 inserted at 4 move bytes
    // 4..9 to 6..11, and bytes 4 and 5 become zero. The data pointer is asked for again because
    // the resize may have moved the array.
    std::memmove(array.data() + position + count, array.data() + position, oldSize - position);
    std::memset(array.data() + position, 0, count);
}

// position + count must not exceed the size: the length of the tail is an unsigned difference and
// would wrap.
void EraseBytes(dynamic_array<uint8_t>& array, size_t position, size_t count)
{
    std::memmove(array.data() + position, array.data() + position + count, array.size() - position - count);
    array.resize_uninitialized(array.size() - count);
}

// Converts element by element, so 16-bit indices can go into a 32-bit array. The source must not
// lie inside the array itself, as growing may move the storage it points to.
template<class T, class U>
void Append(dynamic_array<T>& array, const U* first, const U* last)
{
    const size_t old = array.size();
    array.resize_uninitialized(old + static_cast<size_t>(last - first));
    std::copy(first, last, array.data() + old);
}
} // namespace

void SetMeshCompressionHooks(const MeshCompressionHooks& hooks)
{
    gCompressionHooks = hooks;
}

const MeshCompressionHooks& GetMeshCompressionHooks()
{
    return gCompressionHooks;
}

// ---- Life -------------------------------------------------------------------------------------

Mesh::Mesh(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_IndexBuffer(kMemGeometry), m_SubMeshes(kMemGeometry), m_BindPose(kMemGeometry), m_Skin(kMemGeometry),
      m_CachedBonesAABB(kMemGeometry), m_CachedSkin2(kMemGeometry), m_CachedSkin1(kMemGeometry)
{
    // A new mesh has one empty submesh, so indices can be set for submesh 0 without a call to
    // SetSubMeshCount.
    m_SubMeshes.push_back(SubMesh());
}

// Waits for the stored token at most once: the flag goes off first, and later calls return at
// once. Run it before changing vertex or index data the device may still be using.
void Mesh::ReleaseCachedDeviceHandle()
{
    if (!m_HasCachedDeviceHandle)
        return;
    m_HasCachedDeviceHandle = false;
    // Only a device stamps a token; a mesh may outlive it at shutdown.
    if (IsGfxDevicePresent())
        GetGfxDevice().WaitForSyncToken(m_CachedDeviceHandle);
}

Mesh::~Mesh()
{
    ReleaseCachedDeviceHandle();
    // The delete message goes out while the user list is still intact; only then are the remaining
    // nodes unlinked, so that none points into a dead mesh.
    NotifyUsers(kOnDidModifyMeshDelete);
    while (!m_Users.empty())
        m_Users.front().RemoveFromList();
    // A buffer exists only when a device made it; the device outlives its buffers' meshes.
    if (m_VBO != nullptr && IsGfxDevicePresent())
        GetGfxDevice().DeleteVBO(m_VBO);
    m_VBO = nullptr;
    m_PhysicsData.Release();
}

void Mesh::RegisterClass()
{
    // Registers the base only when it is missing, so this works whether or not NamedObject was
    // registered earlier.
    if (Object::GetClassInfo(ClassID(NamedObject)) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(NamedObject), "Mesh", sizeof(Mesh), &ProduceObject<Mesh>, false);
    InstallMeshCompressionHooks();
}

void Mesh::NotifyUsers(const MessageIdentifier& message)
{
    MessageData data;
    for (List<MeshUserNode>::iterator it = m_Users.begin(); it != m_Users.end();)
    {
        MeshUserNode& node = *it;
        ++it; // the receiver may unlink itself
        if (node.user != nullptr)
            SendMessageToObject(*node.user, message, data);
    }
}

void Mesh::NotifyBoundsChanged()
{
    NotifyUsers(kOnDidModifyMeshBounds);
}

// ---- Layout -----------------------------------------------------------------------------------

const VertexFormatSet& Mesh::GetFormatSetInUse() const
{
    // Stream compression takes effect only on a device with half-float vertices; elsewhere the
    // same setting gives full floats. Values other than 1 and 2 also give full floats.
    if (gGraphicsCaps.hasHalfFloatVertices)
    {
        if (m_StreamCompression == 1)
            return kHalfPrecisionFormats;
        if (m_StreamCompression == 2)
            return kCompactFormats;
    }
    return kFullPrecisionFormats;
}

const uint32_t* Mesh::GetStreamMasksInUse() const
{
    // The choice hangs on whether skin data is present, so a change from unskinned to skinned or
    // back needs ApplyStreamFormats afterwards.
    return m_Skin.empty() ? kDefaultStreamMasks : kSkinnedStreamMasks;
}

// Returns the channels that were added: going from mask 0b0001 to 0b0101 gives 0b0100. A result of
// 0 can mean no change, no new channel or a failed allocation, so a caller that must know compares
// the vertex count afterwards. Added channels are not filled here.
uint32_t Mesh::ResizeVertices(uint32_t count, uint32_t channelMask, const uint32_t streamMasks[kMaxVertexStreams], const VertexFormatSet& formats)
{
    const uint32_t oldMask = m_VertexData.GetChannelMask();
    // An equal layout alone is not enough: a mesh that has a vertex count but no vertex memory
    // must go on and allocate it again.
    if (count == m_VertexData.GetVertexCount() && channelMask == oldMask && m_VertexData.IsLayoutCompatible(streamMasks, formats) &&
        (m_VertexData.GetDataPtr() != nullptr || count == 0))
        return 0;
    ReleaseCachedDeviceHandle();
    if (!m_VertexData.Resize(count, channelMask, streamMasks, formats))
        return 0;
    // The skin follows the vertex count, as it holds one entry per vertex. Entries for new
    // vertices are zeroed: bone 0 with weight 0 in all four places.
    if (!m_Skin.empty())
    {
        const size_t old = m_Skin.size();
        m_Skin.resize_uninitialized(count);
        if (count > old)
            std::memset(m_Skin.data() + old, 0, (count - old) * sizeof(BoneInfluence));
    }
    return channelMask & ~oldMask;
}

uint32_t Mesh::ResizeVertices(uint32_t count, uint32_t channelMask)
{
    return ResizeVertices(count, channelMask, GetStreamMasksInUse(), GetFormatSetInUse());
}

// Asks for the same count and channels, so only a change of stream masks or formats, or absent
// vertex memory, causes any work.
void Mesh::ApplyStreamFormats()
{
    ResizeVertices(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask());
}

// Gives vertices first to first + count - 1 their defaults in the channels of the mask: white for
// colours, a copy of the first UV set for the second, zero for the rest. Channels the mesh does
// not have are skipped.
void Mesh::InitChannelsToDefault(uint32_t first, uint32_t count, uint32_t mask)
{
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if ((mask & (1u << c)) == 0 || !m_VertexData.HasChannel(c))
            continue;
        const StrideIterator it = m_VertexData.GetChannelIterator(c);
        if (it.pointer == nullptr)
            continue;
        const ChannelInfo& info = m_VertexData.GetChannel(c);
        const size_t bytes = static_cast<size_t>(info.dimension) * GetChannelFormatSize(info.format);
        // Steps by the stride but writes only the channel's own bytes, so interleaved neighbours
        // in the same stream stay untouched.
        uint8_t* p = const_cast<uint8_t*>(it.pointer) + it.stride * first;
        const StrideIterator uv0 = m_VertexData.GetChannelIterator(kVertexChannelTexCoord0);
        // The copy is a raw byte copy, so it is made only when both UV channels have the same
        // format and dimension; otherwise the second set gets zeros.
        const bool copyUV0 = c == kVertexChannelTexCoord1 && uv0.pointer != nullptr &&
                             m_VertexData.GetChannel(kVertexChannelTexCoord0).format == info.format &&
                             m_VertexData.GetChannel(kVertexChannelTexCoord0).dimension == info.dimension;
        for (uint32_t v = 0; v < count; ++v, p += it.stride)
        {
            if (c == kVertexChannelColor)
                std::memset(p, 0xff, bytes);
            else if (copyUV0)
                std::memcpy(p, uv0.pointer + uv0.stride * (first + v), bytes);
            else
                std::memset(p, 0, bytes);
        }
    }
}

// Common end of the changes to geometry. A mask of 0 without index changes, as SetBoneWeights
// passes, marks no buffer dirty but still raises the change count and tells the users.
void Mesh::SetChannelsDirty(uint32_t channelMask, bool indicesDirty)
{
    // Accumulates with OR, so a call that leaves the vertices alone does not wipe out an earlier
    // mark.
    m_VerticesDirty |= channelMask != 0;
    m_IndicesDirty |= indicesDirty;
    ++m_GeometryChangeCount;
    // Collision data and bone bounds are derived from the geometry; normals, UVs or colours alone
    // leave them valid.
    if ((channelMask & kVertexChannelMaskVertex) != 0 || indicesDirty)
    {
        m_PhysicsData.SetDirty();
        m_CachedBonesAABB.clear();
    }
    // Sent last, so a receiver that reads the mesh in its handler sees the flags and caches
    // already updated.
    NotifyUsers(kOnDidModifyMesh);
}

// ---- Setters ----------------------------------------------------------------------------------

void Mesh::SetVertices(const Vector3f* values, uint32_t count)
{
    // With stream compression on, the call is ignored without an error; SetChannelValues and
    // RecalculateNormals do the same.
    if (m_StreamCompression != 0)
        return;
    if (count > kMaxVertexCount)
    {
        ErrorString("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
        return;
    }
    const uint32_t oldCount = GetVertexCount();
    // Shrinking is refused while an index still points past the new end: with a new count of 4, a
    // stored index of 4 is enough. Growing cannot break an index, so it needs no scan.
    if (count < oldCount)
    {
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_IndexBuffer.data());
        const size_t indexCount = m_IndexBuffer.size() / 2;
        for (size_t i = 0; i < indexCount; ++i)
        {
            if (indices[i] >= count)
            {
                ErrorString("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array.");
                return;
            }
        }
    }
    if (count > 0 && values == nullptr)
        return;
    ReleaseCachedDeviceHandle();
    // A mesh without vertex memory counts as changed even at the same count, since storage has to
    // be made before anything can be copied.
    const bool countChanged = count != oldCount || (count > 0 && m_VertexData.GetDataPtr() == nullptr);
    if (countChanged)
    {
        const uint32_t mask = m_VertexData.GetChannelMask() | kVertexChannelMaskVertex;
        ResizeVertices(count, mask);
        if (GetVertexCount() != count)
            return; // no memory: the resize kept the old vertices
        // Only the added tail gets defaults: growing from 4 to 6 vertices fills vertices 4 and 5
        // in the other channels. Positions are left out because they are all written below.
        if (oldCount != 0 && count > oldCount && (mask & ~kVertexChannelMaskVertex) != 0)
            InitChannelsToDefault(oldCount, count - oldCount, mask & ~kVertexChannelMaskVertex);
    }
    const StrideIterator it = m_VertexData.GetChannelIterator(kVertexChannelVertex);
    if (it.pointer != nullptr)
    {
        uint8_t* p = const_cast<uint8_t*>(it.pointer);
        for (uint32_t v = 0; v < count; ++v, p += it.stride)
            std::memcpy(p, &values[v], sizeof(Vector3f));
    }
    SetChannelsDirty(kVertexChannelMaskVertex, false);
    // With an unchanged count the bounds stay as they were, which keeps repeated updates of a
    // moving mesh cheap; the caller runs RecalculateBounds when they must follow the new
    // positions.
    if (countChanged)
    {
        RecalculateMeshBounds();
        for (unsigned s = 0; s < m_SubMeshes.size(); ++s)
            RecalculateSubmeshBounds(s);
        NotifyBoundsChanged();
    }
}

// Rebuilds the layout with the channel's bit cleared; the vertex count stays the same.
void Mesh::RemoveChannel(int channel)
{
    if (!m_VertexData.HasChannel(channel))
        return;
    ResizeVertices(GetVertexCount(), m_VertexData.GetChannelMask() & ~(1u << channel));
}

// Writes count values of elementSize bytes into the channel, converting from the setter's form
// (floats, or 4 colour bytes) into the channel's format where the format set asks for it.
bool Mesh::SetChannelValues(int channel, const void* values, uint32_t count, size_t elementSize)
{
    if (m_StreamCompression != 0)
        return false;
    ReleaseCachedDeviceHandle();
    // An empty array takes the channel away. The result is false because no values were written,
    // but the change is still marked and announced.
    if (values == nullptr || count == 0)
    {
        RemoveChannel(channel);
        SetChannelsDirty(1u << channel, false);
        return false;
    }
    if (count != GetVertexCount())
    {
        OutOfBoundsError(channel);
        return false;
    }
    // The channel is added on first use. This can lay the whole vertex block out anew, so the
    // iterator and the channel info are read only after it.
    if (!m_VertexData.HasChannel(channel))
        ResizeVertices(GetVertexCount(), m_VertexData.GetChannelMask() | (1u << channel));
    const StrideIterator it = m_VertexData.GetChannelIterator(channel);
    if (it.pointer == nullptr)
        return false;
    const ChannelInfo& info = m_VertexData.GetChannel(channel);
    const uint8_t* source = static_cast<const uint8_t*>(values);
    uint8_t* p = const_cast<uint8_t*>(it.pointer);
    // Colours arrive as four bytes and are copied as they are; other channels arrive as floats and
    // may need converting.
    const bool floatSource = channel != kVertexChannelColor;
    for (uint32_t v = 0; v < count; ++v, p += it.stride, source += elementSize)
    {
        if (!floatSource || info.format == kChannelFormatFloat)
        {
            // The smaller size wins, so neither the source element is read past its end nor the
            // next channel in the stream overwritten.
            std::memcpy(p, source, std::min(elementSize, static_cast<size_t>(info.dimension) * GetChannelFormatSize(info.format)));
            continue;
        }
        // Half or byte channels (stream compression on a device with half-float vertices).
        float in[4] = {};
        std::memcpy(in, source, std::min(elementSize, sizeof(in)));
        for (int i = 0; i < info.dimension; ++i)
        {
            // Components the source lacks become 0, for example the fourth one when a three-float
            // normal goes into a four-component channel.
            const float value = i < static_cast<int>(elementSize / sizeof(float)) ? in[i] : 0.0f;
            // Maps -1..1 onto 0..255 with rounding: -1 gives 0, 0 gives 128 and 1 gives 255.
            // CopyChannelOut maps back, so a 0 returns as about 0.004.
            if (info.format == kChannelFormatByte)
                p[i] = static_cast<uint8_t>(std::clamp((value + 1.0f) * 0.5f * 255.0f + 0.5f, 0.0f, 255.0f));
            else
            {
                uint32_t bits;
                std::memcpy(&bits, &value, sizeof(bits));
                // Single to half, truncating (the read side only widens).
                const uint32_t sign = (bits >> 16) & 0x8000u;
                // Moves the exponent from a bias of 127 to one of 15. For 1.0 the field is 127,
                // which becomes 15 and gives 0x3c00. From 31 on, that is from 65536, the result is
                // infinity; at 0 or below, under 2^-14, it is a zero that keeps its sign. Infinity
                // stays infinity, and a NaN gets a mantissa bit so that it stays NaN.
                const int exponent = static_cast<int>((bits >> 23) & 0xff) - 112;
                uint16_t half;
                if (((bits >> 23) & 0xff) == 0xff)
                    half = static_cast<uint16_t>(sign | 0x7c00u | ((bits & 0x7fffffu) != 0 ? 0x200u : 0u));
                else if (exponent >= 31)
                    half = static_cast<uint16_t>(sign | 0x7c00u);
                else if (exponent <= 0)
                    half = static_cast<uint16_t>(sign);
                else
                    half = static_cast<uint16_t>(sign | (static_cast<uint32_t>(exponent) << 10) | ((bits >> 13) & 0x3ffu));
                std::memcpy(p + 2 * i, &half, 2);
            }
        }
    }
    SetChannelsDirty(1u << channel, false);
    return true;
}

void Mesh::SetNormals(const Vector3f* values, uint32_t count)
{
    SetChannelValues(kVertexChannelNormal, values, count, sizeof(Vector3f));
}

void Mesh::SetTangents(const Vector4f* values, uint32_t count)
{
    SetChannelValues(kVertexChannelTangent, values, count, sizeof(Vector4f));
}

// Any uvIndex other than 1 means the first set; GetUV reads by the same rule.
void Mesh::SetUV(int uvIndex, const Vector2f* values, uint32_t count)
{
    SetChannelValues(uvIndex == 1 ? kVertexChannelTexCoord1 : kVertexChannelTexCoord0, values, count, sizeof(Vector2f));
}

void Mesh::SetColors32(const ColorRGBA32* values, uint32_t count)
{
    // The OpenGL ES devices take the stored r, g, b, a order: no conversion, the flag stays off.
    m_ColorsInDeviceOrder = false;
    SetChannelValues(kVertexChannelColor, values, count, sizeof(ColorRGBA32));
}

void Mesh::SetColors(const ColorRGBAf* values, uint32_t count)
{
    // SetChannelValues deals with removal and with a wrong count. It returns before reading any
    // value in these cases, which matters because the pointer leads to float colours, not to the
    // four-byte ones it expects.
    if (values == nullptr || count == 0 || count != GetVertexCount())
    {
        SetChannelValues(kVertexChannelColor, values != nullptr && count != 0 ? values : nullptr, count, sizeof(ColorRGBA32));
        return;
    }
    dynamic_array<ColorRGBA32> bytes = MakeArray<ColorRGBA32>(count, kMemTempOverflow);
    for (uint32_t i = 0; i < count; ++i)
    {
        const float c[4] = {values[i].r, values[i].g, values[i].b, values[i].a};
        unsigned char b[4];
        // Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5, stored as 128.
        for (int k = 0; k < 4; ++k)
            b[k] = static_cast<unsigned char>(std::clamp(c[k], 0.0f, 1.0f) * 255.0f + 0.5f);
        bytes[i] = ColorRGBA32(b[0], b[1], b[2], b[3]);
    }
    SetColors32(bytes.data(), count);
}

// Has to run whenever m_Skin changes: the two reduced skins are checked only by size, so new
// weights for the same number of vertices would go unnoticed. The -1 marks the largest bone index
// as not yet known.
void Mesh::ClearSkinCache()
{
    m_CachedBonesAABB.clear();
    m_CachedSkin2.clear();
    m_CachedSkin1.clear();
    m_MaxBoneIndex = -1;
}

bool Mesh::SetBoneWeights(const BoneInfluence* values, uint32_t count)
{
    ReleaseCachedDeviceHandle();
    // Cleared before the checks. If the input is then refused the old skin stays, and the caches
    // are simply built again from it on demand.
    ClearSkinCache();
    if (count == 0 || values == nullptr)
        m_Skin.clear();
    else if (count != GetVertexCount())
    {
        ErrorString("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.");
        return false;
    }
    else
    {
        // Skinning reads the skin matrix of every bone index; the renderer checks only the
        // largest one, so a negative index would read before the first matrix.
        for (uint32_t v = 0; v < count; ++v)
            for (int i = 0; i < 4; ++i)
                if (values[v].boneIndex[i] < 0)
                {
                    ErrorString("Mesh.boneWeights holds a negative bone index.");
                    return false;
                }
        m_Skin.assign(values, values + count);
        SetChannelsDirty(0, false);
    }
    // The skin may just have appeared or gone, which selects other stream masks, so the vertex
    // data is laid out again to match.
    ApplyStreamFormats();
    return true;
}

void Mesh::SetBindposes(const Matrix4x4f* values, uint32_t count)
{
    if (values == nullptr)
        count = 0;
    m_BindPose.assign(values, values + count);
}

// ---- Getters ----------------------------------------------------------------------------------

namespace
{
// Reads a channel into an array of float structs, widening halves and bytes on the way. T must
// consist of floats only, and `out` needs room for every vertex.
template<class T>
void CopyChannelOut(const VertexData& data, int channel, T* out, const T& fallback)
{
    const StrideIterator it = data.GetChannelIterator(channel);
    const uint32_t count = data.GetVertexCount();
    // An absent channel still fills the output, so callers need not test for it first.
    if (it.pointer == nullptr)
    {
        for (uint32_t v = 0; v < count; ++v)
            out[v] = fallback;
        return;
    }
    const ChannelInfo& info = data.GetChannel(channel);
    const uint8_t* p = it.pointer;
    for (uint32_t v = 0; v < count; ++v, p += it.stride)
    {
        // Starting from the fallback leaves its value in any component the channel does not store.
        T value = fallback;
        float* components = reinterpret_cast<float*>(&value);
        // Limits the read to what T can hold: a four-component channel read into a Vector3f gives
        // its first three components.
        const int dimension = std::min<int>(info.dimension, sizeof(T) / sizeof(float));
        for (int i = 0; i < dimension; ++i)
        {
            if (info.format == kChannelFormatFloat)
                std::memcpy(&components[i], p + 4 * i, 4);
            else if (info.format == kChannelFormatFloat16)
            {
                uint16_t h;
                std::memcpy(&h, p + 2 * i, 2);
                components[i] = HalfToFloat(h);
            }
            else if (info.format == kChannelFormatByte)
                components[i] = p[i] / 255.0f * 2.0f - 1.0f;
        }
        out[v] = value;
    }
}
} // namespace

void Mesh::GetVertices(Vector3f* out) const
{
    CopyChannelOut(m_VertexData, kVertexChannelVertex, out, Vector3f(0, 0, 0));
}

void Mesh::GetNormals(Vector3f* out) const
{
    CopyChannelOut(m_VertexData, kVertexChannelNormal, out, Vector3f(0, 0, 0));
}

void Mesh::GetTangents(Vector4f* out) const
{
    CopyChannelOut(m_VertexData, kVertexChannelTangent, out, Vector4f(0, 0, 0, 0));
}

void Mesh::GetUV(int uvIndex, Vector2f* out) const
{
    CopyChannelOut(m_VertexData, uvIndex == 1 ? kVertexChannelTexCoord1 : kVertexChannelTexCoord0, out, Vector2f(0, 0));
}

void Mesh::GetColors32(ColorRGBA32* out) const
{
    // Colours are taken as four raw bytes, without the float conversion of CopyChannelOut. A mesh
    // without them reads as opaque white, the same default new vertices get.
    const StrideIterator it = m_VertexData.GetChannelIterator(kVertexChannelColor);
    for (uint32_t v = 0; v < GetVertexCount(); ++v)
    {
        if (it.pointer != nullptr)
            std::memcpy(&out[v], it.pointer + it.stride * v, sizeof(ColorRGBA32));
        else
            out[v] = ColorRGBA32(255, 255, 255, 255);
    }
}

void Mesh::GetColors(ColorRGBAf* out) const
{
    // Goes through the byte form, so values come back in steps of 1/255: 0.5 set through SetColors
    // returns as 128 / 255, about 0.502.
    dynamic_array<ColorRGBA32> bytes = MakeArray<ColorRGBA32>(GetVertexCount(), kMemTempOverflow);
    GetColors32(bytes.data());
    for (uint32_t v = 0; v < GetVertexCount(); ++v)
        out[v] = ColorRGBAf(bytes[v].r / 255.0f, bytes[v].g / 255.0f, bytes[v].b / 255.0f, bytes[v].a / 255.0f);
}

// ---- Indices ----------------------------------------------------------------------------------

bool Mesh::HasSubMeshIndices(unsigned submesh) const
{
    // The submesh must be in range. The sum is done in 64 bits so that large values cannot wrap: a
    // first byte of 12 and 6 indices need a buffer of at least 24 bytes. It turns false when a
    // submesh keeps its range after the index data was freed.
    const SubMesh& sub = m_SubMeshes[submesh];
    return static_cast<uint64_t>(sub.firstByte) + 2ull * sub.indexCount <= m_IndexBuffer.size();
}

// Valid only after HasSubMeshIndices has said yes, and only until the index buffer changes.
const uint16_t* Mesh::GetSubMeshIndices(unsigned submesh) const
{
    return reinterpret_cast<const uint16_t*>(m_IndexBuffer.data() + m_SubMeshes[submesh].firstByte);
}

// Hands out the indices as stored, whatever the topology. The output is empty after a failure,
// never left with old content.
void Mesh::GetIndices(TemporaryIndexContainer& out, unsigned submesh) const
{
    out.clear();
    if (submesh >= m_SubMeshes.size())
    {
        ErrorString("Failed getting indices. Submesh index is out of bounds.");
        return;
    }
    if (!HasSubMeshIndices(submesh))
        return;
    const uint16_t* indices = GetSubMeshIndices(submesh);
    out.assign(indices, indices + m_SubMeshes[submesh].indexCount);
}

// Turns strips and quads into plain triangle lists; other topologies are copied unchanged, so the
// result is a triangle list only for the three triangle-based ones.
void Mesh::GetTriangles(TemporaryIndexContainer& out, unsigned submesh) const
{
    out.clear();
    if (submesh >= m_SubMeshes.size())
    {
        ErrorString("Failed getting triangles. Submesh index is out of bounds.");
        return;
    }
    if (!HasSubMeshIndices(submesh))
        return;
    const SubMesh& sub = m_SubMeshes[submesh];
    const uint16_t* indices = GetSubMeshIndices(submesh);
    const int count = static_cast<int>(sub.indexCount);
    if (sub.topology == kMeshTopologyTriangleStrip)
    {
        const size_t start = out.size();
        // Room is made from the triangle count first, because the converter writes straight into
        // the array, three indices per triangle.
        out.resize_uninitialized(start + 3 * static_cast<size_t>(CountStripTriangles16(indices, count)));
        DestripifyIndices16To32(indices, count, out.data() + start);
    }
    else if (sub.topology == kMeshTopologyQuads)
    {
        // Each quad is split along its a-c diagonal: 0, 1, 2, 3 becomes 0, 1, 2 and 0, 2, 3, which
        // keeps the winding. An incomplete last quad is dropped, so 6 indices give one quad.
        for (int q = 0; q + 3 < count; q += 4)
        {
            const uint32_t a = indices[q], b = indices[q + 1], c = indices[q + 2], d = indices[q + 3];
            const uint32_t triangles[6] = {a, b, c, a, c, d};
            Append(out, triangles, triangles + 6);
        }
    }
    else
        Append(out, indices, indices + count);
}

// Joins the submeshes in order, using one temporary array that GetTriangles empties each time. A
// submesh whose indices were freed adds nothing.
void Mesh::GetAllTriangles(TemporaryIndexContainer& out) const
{
    out.clear();
    TemporaryIndexContainer one(kMemTempOverflow);
    for (unsigned s = 0; s < m_SubMeshes.size(); ++s)
    {
        GetTriangles(one, s);
        Append(out, one.data(), one.data() + one.size());
    }
}

void Mesh::GetTriangleStrip(TemporaryIndexContainer& out, unsigned submesh) const
{
    out.clear();
    if (submesh >= m_SubMeshes.size())
    {
        ErrorString("Failed getting triangles. Submesh index is out of bounds.");
        return;
    }
    // A submesh that is not a strip gives an empty result without an error.
    if (m_SubMeshes[submesh].topology != kMeshTopologyTriangleStrip || !HasSubMeshIndices(submesh))
        return;
    const uint16_t* indices = GetSubMeshIndices(submesh);
    out.assign(indices, indices + m_SubMeshes[submesh].indexCount);
}

void Mesh::SetIndices(const uint32_t* indices, uint32_t count, unsigned submesh, MeshTopology topology)
{
    SetIndicesComplex(indices, count, submesh, topology, kRebuildCollisionTriangles);
}

// Replaces one submesh's indices inside the shared buffer. The checks come before the first write,
// so a refused call leaves indices and submeshes as they were.
bool Mesh::SetIndicesComplex(const void* indices, uint32_t count, unsigned submesh, int topology, int options)
{
    ReleaseCachedDeviceHandle();
    if (indices == nullptr && count > 0)
    {
        ErrorString("failed setting triangles. triangles is NULL");
        return false;
    }
    if (submesh >= m_SubMeshes.size())
    {
        ErrorString("Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    // The splice below moves the data of the submeshes that follow, which works only while the
    // buffer still holds it.
    if (m_IndicesFreed || !HasSubMeshIndices(submesh))
    {
        ErrorString("Failed setting triangles. The mesh does not keep its indices.");
        return false;
    }
    if (topology == kMeshTopologyTriangles && count % 3 != 0)
    {
        ErrorString("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    // Tells how to read the untyped pointer: as 16-bit elements when the option is set, as 32-bit
    // ones otherwise.
    const bool sixteen = (options & k16BitIndices) != 0;
    auto indexAt = [&](uint32_t i) -> uint32_t
    { return sixteen ? static_cast<const uint16_t*>(indices)[i] : static_cast<uint16_t>(static_cast<const uint32_t*>(indices)[i]); };
    const uint32_t vertexCount = GetVertexCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (indexAt(i) >= vertexCount)
        {
            ErrorString("Failed setting triangles. Some indices are referencing out of bounds vertices.");
            return false;
        }
    }

    SubMesh& sub = m_SubMeshes[submesh];
    // Submeshes lie in the buffer back to back in order, and lengths are in bytes, two per index.
    // When submesh 0 grows from 6 to 9 indices, 6 bytes go in at byte 12 and submesh 1 then starts
    // at byte 18. Shrinking may cut at the front of the range, because what remains of it is
    // overwritten in full below.
    const size_t oldLength = 2 * static_cast<size_t>(sub.indexCount);
    const size_t newLength = 2 * static_cast<size_t>(count);
    const size_t begin = sub.firstByte;
    if (newLength > oldLength)
        InsertZeroBytes(m_IndexBuffer, begin + oldLength, newLength - oldLength);
    else if (newLength < oldLength)
        EraseBytes(m_IndexBuffer, begin, oldLength - newLength);
    sub.indexCount = count;
    sub.topology = topology;
    // Each start follows from the submesh before it, so the loop must run upwards.
    for (size_t s = submesh + 1; s < m_SubMeshes.size(); ++s)
        m_SubMeshes[s].firstByte = m_SubMeshes[s - 1].firstByte + 2 * m_SubMeshes[s - 1].indexCount;
    // Taken after the splice, since resizing the buffer may have moved it.
    uint16_t* destination = reinterpret_cast<uint16_t*>(m_IndexBuffer.data() + begin);
    for (uint32_t i = 0; i < count; ++i)
        destination[i] = static_cast<uint16_t>(indexAt(i));

    // The box and the vertex range depend on the new indices and the new count, so both must be in
    // place by now.
    RecalculateSubmeshBounds(submesh);
    NotifyBoundsChanged();
    if ((options & kRebuildCollisionTriangles) != 0)
        m_PhysicsData.SetDirty();
    SetChannelsDirty(0, true);
    return true;
}

void Mesh::SetSubMeshCount(unsigned count)
{
    ReleaseCachedDeviceHandle();
    if (m_IndicesFreed)
    {
        ErrorString("Failed setting the submesh count. The mesh does not keep its indices.");
        return;
    }
    if (count == 0)
    {
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
    }
    else if (count < m_SubMeshes.size())
    {
        // Cuts the buffer where the first dropped submesh began, which works because submeshes are
        // stored in order. The minimum keeps the resize from growing the buffer.
        m_IndexBuffer.resize_uninitialized(std::min<size_t>(m_SubMeshes[count].firstByte, m_IndexBuffer.size()));
        m_SubMeshes.resize(count);
    }
    else
    {
        while (m_SubMeshes.size() < count)
        {
            SubMesh sub;
            // A new submesh is empty and starts at the end of the buffer, which keeps the ranges
            // back to back as SetIndicesComplex needs them.
            sub.firstByte = static_cast<uint32_t>(m_IndexBuffer.size());
            m_SubMeshes.push_back(sub);
        }
    }
    RecalculateBounds();
}

void Mesh::Clear(bool keepVertexLayout)
{
    ReleaseCachedDeviceHandle();
    // Read before the reset, which may drop the channels; needed for the kept layout and for the
    // dirty mask at the end.
    const uint32_t oldChannels = m_VertexData.GetChannelMask();
    m_SubMeshes.clear();
    m_SubMeshes.push_back(SubMesh());
    m_IndexBuffer.clear();
    m_IndicesFreed = false;
    if (GetVertexCount() > 0)
    {
        // Keeping the layout leaves the channels in place with zero vertices, so a later
        // SetVertices brings them back. Otherwise the data is swapped into a local that frees it
        // at the end of the block.
        if (keepVertexLayout)
            ResizeVertices(0, oldChannels);
        else
        {
            VertexData empty;
            m_VertexData.Swap(empty);
        }
    }
    m_Skin.clear();
    m_ColorsInDeviceOrder = false;
    ClearSkinCache();
    SetChannelsDirty(oldChannels, true);
}

// ---- Bounds and normals -----------------------------------------------------------------------

void Mesh::RecalculateMeshBounds()
{
    MinMaxAABB box;
    const StrideIterator it = m_VertexData.GetChannelIterator(kVertexChannelVertex);
    // Without position memory the count is taken as 0, and the bounds become the zero box.
    const uint32_t count = it.pointer != nullptr ? GetVertexCount() : 0;
    for (uint32_t v = 0; v < count; ++v)
    {
        Vector3f p;
        std::memcpy(&p, it.pointer + it.stride * v, sizeof(p));
        box.Encapsulate(p);
    }
    m_LocalAABB = BoundsOf(box, count > 0);
}

void Mesh::RecalculateSubmeshBounds(unsigned submesh)
{
    SubMesh& sub = m_SubMeshes[submesh];
    const StrideIterator it = m_VertexData.GetChannelIterator(kVertexChannelVertex);
    MinMaxAABB box;
    // The lowest starts at the largest value so that the first index replaces it.
    uint32_t lowest = std::numeric_limits<uint32_t>::max(), highest = 0;
    if (!HasSubMeshIndices(submesh))
        return; // the indices were freed after upload: the stored ranges stay
    const uint16_t* indices = GetSubMeshIndices(submesh);
    for (uint32_t i = 0; i < sub.indexCount; ++i)
    {
        const uint32_t index = indices[i];
        lowest = std::min(lowest, index);
        highest = std::max(highest, index);
        // An index past the vertices counts towards the range but is kept out of the box, as there
        // is no position to read.
        if (it.pointer != nullptr && index < GetVertexCount())
        {
            Vector3f p;
            std::memcpy(&p, it.pointer + it.stride * index, sizeof(p));
            box.Encapsulate(p);
        }
    }
    const bool any = sub.indexCount > 0;
    // The range spans lowest to highest: indices 5, 7, 6 give a first vertex of 5 and a count of
    // 3. Without indices both are 0, so the start value of the lowest does not leak out.
    sub.firstVertex = any ? lowest : 0;
    sub.vertexCount = any ? highest - lowest + 1 : 0;
    sub.localAABB = BoundsOf(box, any && it.pointer != nullptr);
}

void Mesh::RecalculateBounds()
{
    RecalculateMeshBounds();
    for (unsigned s = 0; s < m_SubMeshes.size(); ++s)
        RecalculateSubmeshBounds(s);
    // One message after the whole pass, so users never see the mesh box and the submesh boxes half
    // updated.
    NotifyBoundsChanged();
}

void Mesh::SetBounds(const AABB& bounds)
{
    // Sets only the mesh's box; the submesh boxes stay, and the next RecalculateBounds replaces
    // this value.
    m_LocalAABB = bounds;
    NotifyBoundsChanged();
}

void Mesh::RecalculateNormals()
{
    if (m_StreamCompression != 0)
        return;
    ReleaseCachedDeviceHandle();
    const uint32_t count = GetVertexCount();
    if (count > 0)
    {
        // Adding the channel may move the positions too, so both iterators are taken after it.
        if (!m_VertexData.HasChannel(kVertexChannelNormal))
            ResizeVertices(count, m_VertexData.GetChannelMask() | kVertexChannelMaskNormal);
        const StrideIterator positions = m_VertexData.GetChannelIterator(kVertexChannelVertex);
        StrideIterator normals = m_VertexData.GetChannelIterator(kVertexChannelNormal);
        if (positions.pointer != nullptr && normals.pointer != nullptr && m_VertexData.GetChannel(kVertexChannelNormal).format == kChannelFormatFloat)
        {
            TemporaryIndexContainer triangles(kMemTempOverflow);
            // The triangles of all submeshes go in together, so a vertex shared between submeshes
            // gets one normal from all of them.
            GetAllTriangles(triangles);
            ComputeSmoothNormals(positions, triangles.data(), static_cast<int>(count), static_cast<int>(triangles.size() / 3), normals);
        }
    }
    SetChannelsDirty(kVertexChannelMaskNormal, false);
}

// ---- Skin caches ------------------------------------------------------------------------------

const void* Mesh::GetSkinInfluence(int bonesPerVertex)
{
    if (m_Skin.empty())
        return nullptr;
    // The full form is the mesh's own array. The forms for 2 and 1 bones are built on first
    // request and kept, so a returned pointer holds only until the skin changes. Other bone counts
    // give null.
    if (bonesPerVertex == 4)
        return m_Skin.data();
    if (bonesPerVertex == 2)
    {
        if (m_CachedSkin2.size() != m_Skin.size())
        {
            m_CachedSkin2.resize_uninitialized(m_Skin.size());
            for (size_t v = 0; v < m_Skin.size(); ++v)
            {
                const BoneInfluence& in = m_Skin[v];
                BoneInfluence2& out = m_CachedSkin2[v];
                // The two kept weights are scaled to sum to 1 again: 0.5 and 0.3 become 0.625 and
                // 0.375.
                const float sum = in.weight[0] + in.weight[1];
                // Two zero weights would divide by zero: the first bone takes the vertex whole.
                out.weight[0] = sum != 0.0f ? in.weight[0] / sum : 1.0f;
                out.weight[1] = sum != 0.0f ? in.weight[1] / sum : 0.0f;
                out.boneIndex[0] = in.boneIndex[0];
                out.boneIndex[1] = in.boneIndex[1];
            }
        }
        return m_CachedSkin2.data();
    }
    if (bonesPerVertex == 1)
    {
        if (m_CachedSkin1.size() != m_Skin.size())
        {
            m_CachedSkin1.resize_uninitialized(m_Skin.size());
            // Takes the first influence as it stands, without comparing weights.
            for (size_t v = 0; v < m_Skin.size(); ++v)
                m_CachedSkin1[v] = m_Skin[v].boneIndex[0];
        }
        return m_CachedSkin1.data();
    }
    return nullptr;
}

int Mesh::GetMaxBoneIndex()
{
    // Computed once and kept until ClearSkinCache sets it back to -1. A mesh without a skin gives
    // 0.
    if (m_MaxBoneIndex >= 0)
        return m_MaxBoneIndex;
    int highest = 0;
    for (const BoneInfluence& influence : m_Skin)
        for (int i = 0; i < 4; ++i)
            highest = std::max(highest, influence.boneIndex[i]);
    m_MaxBoneIndex = highest;
    return highest;
}

const dynamic_array<MinMaxAABB>& Mesh::GetCachedBonesBounds()
{
    // The cache counts as filled when it has one box per bind pose. SetChannelsDirty empties it
    // when positions or indices change; the next call then rebuilds it here.
    if (m_CachedBonesAABB.size() != m_BindPose.size())
    {
        m_CachedBonesAABB.clear();
        m_CachedBonesAABB.resize(m_BindPose.size());
        const StrideIterator it = m_VertexData.GetChannelIterator(kVertexChannelVertex);
        // Stops at the shorter of vertices and skin. Each position is moved by the bind pose into
        // the bone's own space, so the boxes do not depend on the current pose.
        const size_t count = it.pointer != nullptr ? std::min<size_t>(GetVertexCount(), m_Skin.size()) : 0;
        for (size_t v = 0; v < count; ++v)
        {
            Vector3f p;
            std::memcpy(&p, it.pointer + it.stride * v, sizeof(p));
            for (int i = 0; i < 4; ++i)
            {
                const BoneInfluence& influence = m_Skin[v];
                const int bone = influence.boneIndex[i];
                // Bones outside the bind poses have no space to be placed in: skipped.
                if (influence.weight[i] > 0.0f && bone >= 0 && static_cast<size_t>(bone) < m_BindPose.size())
                    m_CachedBonesAABB[bone].Encapsulate(m_BindPose[bone].MultiplyPoint3(p));
            }
        }
    }
    return m_CachedBonesAABB;
}

// ---- Copy -------------------------------------------------------------------------------------

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    // Copying onto itself would resize and overwrite the data it is reading from.
    if (&source == this)
        return;
    ReleaseCachedDeviceHandle();
    const uint32_t count = source.GetVertexCount();
    const uint32_t mask = source.GetAvailableChannels();
    m_Skin = source.m_Skin;
    // Always lays the copy out in full floats, whatever the source uses, because the loop below
    // transforms only float channels. The stream masks follow the source's skin.
    ResizeVertices(count, mask, source.m_Skin.empty() ? kDefaultStreamMasks : kSkinnedStreamMasks, kFullPrecisionFormats);
    CopyChannels(count, mask, source.m_VertexData, m_VertexData);
    Matrix4x4f inverse;
    InvertMatrix4x4Full(matrix.GetPtr(), inverse.GetPtr());
    // Normals need the inverse transpose to stay perpendicular under uneven scaling. With x scaled
    // by 2, the normal (1, 1, 0) goes to (0.5, 1, 0) before it is brought back to unit length.
    Matrix4x4f inverseTranspose = inverse;
    inverseTranspose.Transpose();
    // Vectors shorter than 1e-5 become zero instead of being divided by almost nothing.
    auto renormalise = [](Vector3f v) { const float length = Magnitude(v); return length > 1e-5f ? v / length : Vector3f(0, 0, 0); };
    for (int c : {kVertexChannelVertex, kVertexChannelNormal, kVertexChannelTangent})
    {
        const StrideIterator it = m_VertexData.GetChannelIterator(c);
        if (it.pointer == nullptr || m_VertexData.GetChannel(c).format != kChannelFormatFloat)
            continue;
        uint8_t* p = const_cast<uint8_t*>(it.pointer);
        for (uint32_t v = 0; v < count; ++v, p += it.stride)
        {
            Vector3f value;
            // Only the first three floats are read and written back, so a tangent's w keeps its
            // value.
            std::memcpy(&value, p, sizeof(value));
            value = c == kVertexChannelVertex ? matrix.MultiplyPoint3(value) : renormalise(inverseTranspose.MultiplyVector3(value));
            std::memcpy(p, &value, sizeof(value));
        }
    }
    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
    // The copy has its own index buffer and can be edited again. When the source's indices were
    // freed it gets a single empty submesh, which SetIndicesComplex can fill.
    m_IndicesFreed = false;
    if (source.m_IndicesFreed)
    {
        // The source's indices live only on the device: the copy gets none.
        m_SubMeshes.clear();
        m_SubMeshes.push_back(SubMesh());
    }
    m_ColorsInDeviceOrder = source.m_ColorsInDeviceOrder;
    m_LocalAABB = source.m_LocalAABB;
    SetChannelsDirty(mask, true);
    // The skin was replaced above, so anything built from the old one has to go, even if the new
    // skin has the same size.
    ClearSkinCache();
}
