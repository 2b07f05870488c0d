// Internal calls of MirelEngine.Mesh: meshes that scripts make and read, over
// Runtime/Filters/Mesh. Channel arrays cross as managed arrays of value types, read in place
// when set and copied into new arrays when read. The channel, triangle and recalculation calls
// need a readable mesh: on another they log the refusal with the mesh's name, change nothing
// and getters answer an empty array.
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/MeshBindings.h"
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <mono/metadata/object.h>

#include <cstring>
#include <vector>

// CombineMeshes reads the managed array in place through this struct, so a different size would
// misplace each element after the first. The terms are the mesh reference, a 4-byte sub-mesh index
// and a 64-byte matrix. With 8-byte pointers that is 8 + 4 + 64 = 76, padded by 4 to 80 to keep
// the pointer aligned; with 4-byte pointers it is 72 and needs no padding.
static_assert(sizeof(MeshCombineEntry) == sizeof(void*) + 4 + 64 + (sizeof(void*) == 8 ? 4 : 0), "CombineInstance as the runtime lays it out");

namespace
{
// Each call on an existing mesh starts here or goes through a helper that does, so a wrapper
// without a mesh raises before any work is done.
Mesh& MeshOf(MonoObject* self)
{
    return *ScriptingWrapperToOrRaise<Mesh>(self);
}

// Logs the refusal of a call on a mesh that is not readable; true when the call may go on.
bool MeshAllowsAccess(const Mesh& mesh, const char* refusal)
{
    if (mesh.GetIsReadable())
        return true;
    // The refusal text is a format with a single %s, which takes the mesh's name; a new refusal
    // passed in must keep that shape.
    ErrorStringObject(FormatString(refusal, mesh.GetName()), mesh.GetInstanceID());
    return false;
}

// Shared by the getter and the setter of a channel, and for colors by the 32-bit pair as well.
// Each text must hold exactly one %s for MeshAllowsAccess.
const char* const kVerticesRefusal = "Not allowed to access vertices on mesh '%s'";
const char* const kNormalsRefusal = "Not allowed to access normals on mesh '%s'";
const char* const kTangentsRefusal = "Not allowed to access tangents on mesh '%s'";
const char* const kUvRefusal = "Not allowed to access uv on mesh '%s'";
const char* const kUv2Refusal = "Not allowed to access uv2 on mesh '%s'";
const char* const kColorsRefusal = "Not allowed to access colors on mesh '%s'";
const char* const kTrianglesRefusal = "Not allowed to access triangles on mesh '%s'";

// The element classes of the arrays the getters make.
MonoClass* MeshArrayClass(MonoClass* CommonScriptingClasses::*entry)
{
    // The class is named by a pointer to member and not by value, so it is fetched from the
    // manager at the time of the call. Without a manager the result is null, and ScriptingArrayNew
    // is given that null.
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().*entry : nullptr;
}

MonoArray* EmptyArray(MonoClass* CommonScriptingClasses::*entry)
{
    return ScriptingArrayNew(MeshArrayClass(entry), 0);
}

// A new array of count elements of the class, filled by fill(elements); null when the runtime
// could not make it.
template<class T, class Fill>
MonoArray* NewFilledArray(MonoClass* CommonScriptingClasses::*entry, uint32_t count, Fill fill)
{
    // T and the class named by entry must describe the same element: the runtime sizes the array
    // by the class, while fill writes by sizeof(T). A smaller managed element would let fill run
    // past the end of the array.
    MonoArray* array = ScriptingArrayNew(MeshArrayClass(entry), static_cast<int>(count));
    // fill runs only when there is an array with at least one element, so it needs no check for
    // null or for zero elements.
    if (array != nullptr && count > 0)
        fill(static_cast<T*>(ScriptingArrayElements(array, sizeof(T))));
    return array;
}

// The elements of a managed array given to a setter; a null array raises.
template<class T>
const T* ArrayElementsOrRaise(MonoArray* array, uint32_t& count)
{
    // Raised before the length is read. An array of length 0 is not an error: the setter goes on
    // with a count of 0.
    if (array == nullptr)
        RaiseNullReferenceException();
    count = static_cast<uint32_t>(ScriptingArrayLength(array));
    // The pointer leads into the managed array itself and no copy is made, so it is of use only
    // while that array is alive.
    return static_cast<const T*>(ScriptingArrayElements(array, sizeof(T)));
}

// A vertex channel read out: one element per vertex when the mesh has the channel, else none.
template<class T, class Read>
MonoArray* ReadChannelWith(MonoObject* self, const char* refusal, int channel, MonoClass* CommonScriptingClasses::*entry, Read read)
{
    Mesh& mesh = MeshOf(self);
    // The order matters: an unreadable mesh is logged and refused before its vertex data is looked
    // at, while a missing channel is no error and logs nothing. A readable mesh of 24 vertices
    // gives 24 normals if it has the normal channel and an empty array if it does not.
    if (!MeshAllowsAccess(mesh, refusal) || !mesh.GetVertexData().HasChannel(channel))
        return EmptyArray(entry);
    // Capturing by reference is enough, because NewFilledArray calls the lambda before it returns
    // and does not keep it.
    return NewFilledArray<T>(entry, mesh.GetVertexCount(), [&](T* out) { read(mesh, out); });
}

// Fits channels whose Mesh getter takes only the output pointer, by wrapping the member function
// for ReadChannelWith. That getter must write exactly one T per vertex, as the array is sized by
// GetVertexCount.
template<class T>
MonoArray* ReadChannel(MonoObject* self, const char* refusal, int channel, MonoClass* CommonScriptingClasses::*entry,
                       void (Mesh::*read)(T*) const)
{
    return ReadChannelWith<T>(self, refusal, channel, entry, [=](const Mesh& mesh, T* out) { (mesh.*read)(out); });
}

template<class T>
void WriteChannel(MonoObject* self, MonoArray* values, const char* refusal, void (Mesh::*write)(const T*, uint32_t))
{
    Mesh& mesh = MeshOf(self);
    // Checked before the array is looked at: on an unreadable mesh a null array is only logged as
    // a refusal, and on a readable one it raises.
    if (!MeshAllowsAccess(mesh, refusal))
        return;
    uint32_t count = 0;
    const T* elements = ArrayElementsOrRaise<T>(values, count);
    (mesh.*write)(elements, count);
}

// A copy of count elements in a new array of the class.
template<class T>
MonoArray* CopyToNewArray(MonoClass* CommonScriptingClasses::*entry, const T* elements, size_t count)
{
    // With a count of 0 the copy does not run, so elements may be null, as data() of an empty
    // container can be. T is copied byte for byte and so must be laid out like the managed element
    // class.
    return NewFilledArray<T>(entry, static_cast<uint32_t>(count), [&](T* out) { std::memcpy(out, elements, count * sizeof(T)); });
}

// An index list the mesh filled, as a new int array.
template<class Container>
MonoArray* IndexListToArray(const Container& indices)
{
    // The mesh's indices are uint32_t and the managed array holds int; both are 32 bits wide, so
    // the bits are copied as they are.
    return CopyToNewArray<uint32_t>(&CommonScriptingClasses::int32, indices.data(), indices.size());
}

void Mesh_CUSTOM_Internal_Create(MonoObject* mono)
{
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID(Mesh), 0, kMemGeometry, kCreateObjectDefault));
    // Checked before the first use of the mesh, so a failed creation reaches the script as an
    // exception and the wrapper is left unattached.
    if (mesh == nullptr)
        RaiseNullReferenceException();
    mesh->Reset();
    // The wrapper is attached before AfterLoad, so the managed object and the mesh already belong
    // together when the mesh finishes its set-up.
    AttachScriptingWrapper(mono, mesh);
    mesh->AfterLoad(kAfterLoadCopySerializedData);
}

void Mesh_CUSTOM_Clear(MonoObject* self, MonoBoolean keepVertexLayout)
{
    // No readability check is made here, unlike in the channel setters. The managed boolean is a
    // byte, so it is compared with 0 to get a plain bool.
    MeshOf(self).Clear(keepVertexLayout != 0);
}

// Serves two managed properties, isReadable and canAccess, which therefore give the same answer.
MonoBoolean Mesh_Get_Custom_PropIsReadable(MonoObject* self)
{
    return MeshOf(self).GetIsReadable();
}

int Mesh_Get_Custom_PropVertexCount(MonoObject* self)
{
    // Answers for an unreadable mesh too, so a script can see a vertex count above 0 while the
    // vertices getter returns an empty array.
    return static_cast<int>(MeshOf(self).GetVertexCount());
}

MonoArray* Mesh_Get_Custom_PropVertices(MonoObject* self)
{
    return ReadChannel<Vector3f>(self, kVerticesRefusal, kVertexChannelVertex, &CommonScriptingClasses::vector3, &Mesh::GetVertices);
}

void Mesh_Set_Custom_PropVertices(MonoObject* self, MonoArray* values)
{
    WriteChannel<Vector3f>(self, values, kVerticesRefusal, &Mesh::SetVertices);
}

MonoArray* Mesh_Get_Custom_PropNormals(MonoObject* self)
{
    return ReadChannel<Vector3f>(self, kNormalsRefusal, kVertexChannelNormal, &CommonScriptingClasses::vector3, &Mesh::GetNormals);
}

void Mesh_Set_Custom_PropNormals(MonoObject* self, MonoArray* values)
{
    WriteChannel<Vector3f>(self, values, kNormalsRefusal, &Mesh::SetNormals);
}

MonoArray* Mesh_Get_Custom_PropTangents(MonoObject* self)
{
    return ReadChannel<Vector4f>(self, kTangentsRefusal, kVertexChannelTangent, &CommonScriptingClasses::vector4, &Mesh::GetTangents);
}

void Mesh_Set_Custom_PropTangents(MonoObject* self, MonoArray* values)
{
    WriteChannel<Vector4f>(self, values, kTangentsRefusal, &Mesh::SetTangents);
}

// uvIndex 0 selects the first texture coordinate channel and its message, and another value
// selects the second; callers pass 0 or 1. The lambda is needed because GetUV takes the index as
// an extra argument, which the member pointer of ReadChannel has no room for.
MonoArray* ReadUv(MonoObject* self, int uvIndex)
{
    return ReadChannelWith<Vector2f>(self, uvIndex == 0 ? kUvRefusal : kUv2Refusal, uvIndex == 0 ? kVertexChannelTexCoord0 : kVertexChannelTexCoord1,
                                     &CommonScriptingClasses::vector2, [=](const Mesh& mesh, Vector2f* out) { mesh.GetUV(uvIndex, out); });
}

// Takes the same steps in the same order as WriteChannel, written out because SetUV needs the set
// index as well. A change to the checks there belongs here too.
void WriteUv(MonoObject* self, MonoArray* values, int uvIndex)
{
    Mesh& mesh = MeshOf(self);
    if (!MeshAllowsAccess(mesh, uvIndex == 0 ? kUvRefusal : kUv2Refusal))
        return;
    uint32_t count = 0;
    const Vector2f* elements = ArrayElementsOrRaise<Vector2f>(values, count);
    mesh.SetUV(uvIndex, elements, count);
}

MonoArray* Mesh_Get_Custom_PropUv(MonoObject* self)
{
    return ReadUv(self, 0);
}

void Mesh_Set_Custom_PropUv(MonoObject* self, MonoArray* values)
{
    WriteUv(self, values, 0);
}

MonoArray* Mesh_Get_Custom_PropUv2(MonoObject* self)
{
    return ReadUv(self, 1);
}

void Mesh_Set_Custom_PropUv2(MonoObject* self, MonoArray* values)
{
    WriteUv(self, values, 1);
}

MonoArray* Mesh_Get_Custom_PropColors(MonoObject* self)
{
    return ReadChannel<ColorRGBAf>(self, kColorsRefusal, kVertexChannelColor, &CommonScriptingClasses::color, &Mesh::GetColors);
}

void Mesh_Set_Custom_PropColors(MonoObject* self, MonoArray* values)
{
    WriteChannel<ColorRGBAf>(self, values, kColorsRefusal, &Mesh::SetColors);
}

// Reads the same vertex channel as the colors getter and is refused with the same message; only
// the element type and the Mesh method differ.
MonoArray* Mesh_Get_Custom_PropColors32(MonoObject* self)
{
    return ReadChannel<ColorRGBA32>(self, kColorsRefusal, kVertexChannelColor, &CommonScriptingClasses::color32, &Mesh::GetColors32);
}

void Mesh_Set_Custom_PropColors32(MonoObject* self, MonoArray* values)
{
    WriteChannel<ColorRGBA32>(self, values, kColorsRefusal, &Mesh::SetColors32);
}

// The bounds go through the caller's AABB by pointer. Neither this getter nor its setter checks
// readability, so bounds can be read and replaced on a mesh whose vertices are refused.
void Mesh_CUSTOM_INTERNAL_get_bounds(MonoObject* self, AABB* value)
{
    *value = MeshOf(self).GetBounds();
}

void Mesh_CUSTOM_INTERNAL_set_bounds(MonoObject* self, const AABB* value)
{
    MeshOf(self).SetBounds(*value);
}

void Mesh_CUSTOM_RecalculateBounds(MonoObject* self)
{
    Mesh& mesh = MeshOf(self);
    if (MeshAllowsAccess(mesh, "Not allowed to call RecalculateBounds() on mesh '%s'"))
        mesh.RecalculateBounds();
}

void Mesh_CUSTOM_RecalculateNormals(MonoObject* self)
{
    Mesh& mesh = MeshOf(self);
    if (MeshAllowsAccess(mesh, "Not allowed to call RecalculateNormals() on mesh '%s'"))
        mesh.RecalculateNormals();
}

// The indices of one call: read (refusal checked first) or written from an int array.
template<class Read>
MonoArray* ReadIndices(MonoObject* self, const char* refusal, Read read)
{
    Mesh& mesh = MeshOf(self);
    if (!MeshAllowsAccess(mesh, refusal))
        return EmptyArray(&CommonScriptingClasses::int32);
    // The list lives only for this call: read fills it, then IndexListToArray copies it into the
    // managed array before it is destroyed. Filling it first is what makes the length known when
    // the array is made.
    Mesh::TemporaryIndexContainer indices(kMemTempOverflow);
    read(mesh, indices);
    return IndexListToArray(indices);
}

MonoArray* Mesh_Get_Custom_PropTriangles(MonoObject* self)
{
    return ReadIndices(self, kTrianglesRefusal, [](const Mesh& mesh, Mesh::TemporaryIndexContainer& out) { mesh.GetAllTriangles(out); });
}

void Mesh_Set_Custom_PropTriangles(MonoObject* self, MonoArray* triangles)
{
    Mesh& mesh = MeshOf(self);
    if (!MeshAllowsAccess(mesh, kTrianglesRefusal))
        return;
    uint32_t count = 0;
    // The null check comes before the sub-mesh count is changed, so a null array raises and leaves
    // the mesh as it was.
    const uint32_t* indices = ArrayElementsOrRaise<uint32_t>(triangles, count);
    // Assigning triangles makes the mesh a single sub-mesh: one that had three ends with one. The
    // count is set first so that sub-mesh 0 exists when SetIndices fills it, even on a mesh that
    // had none.
    mesh.SetSubMeshCount(1);
    mesh.SetIndices(indices, count, 0, kMeshTopologyTriangles);
}

MonoArray* Mesh_CUSTOM_GetTriangles(MonoObject* self, int submesh)
{
    // No range check is made at this level: the index is passed on as unsigned, so -1 reaches the
    // mesh as 4294967295.
    return ReadIndices(self, "Not allowed to call GetTriangles() on mesh '%s'",
                       [=](const Mesh& mesh, Mesh::TemporaryIndexContainer& out) { mesh.GetTriangles(out, static_cast<unsigned>(submesh)); });
}

// Common path of SetTriangles and SetIndices, which differ only in the topology and the refusal
// text. Unlike the triangles setter it leaves the sub-mesh count alone and writes to the one
// sub-mesh named.
void SetIndicesChecked(MonoObject* self, MonoArray* values, int topology, int submesh, const char* refusal)
{
    Mesh& mesh = MeshOf(self);
    if (!MeshAllowsAccess(mesh, refusal))
        return;
    uint32_t count = 0;
    const uint32_t* indices = ArrayElementsOrRaise<uint32_t>(values, count);
    mesh.SetIndices(indices, count, static_cast<unsigned>(submesh), static_cast<MeshTopology>(topology));
}

void Mesh_CUSTOM_SetTriangles(MonoObject* self, MonoArray* triangles, int submesh)
{
    SetIndicesChecked(self, triangles, kMeshTopologyTriangles, submesh, "Not allowed to call SetTriangles() on mesh '%s'");
}

MonoArray* Mesh_CUSTOM_GetIndices(MonoObject* self, int submesh)
{
    return ReadIndices(self, "Not allowed to call GetIndices() on mesh '%s'",
                       [=](const Mesh& mesh, Mesh::TemporaryIndexContainer& out) { mesh.GetIndices(out, static_cast<unsigned>(submesh)); });
}

void Mesh_CUSTOM_SetIndices(MonoObject* self, MonoArray* indices, int topology, int submesh)
{
    SetIndicesChecked(self, indices, topology, submesh, "Not allowed to call SetIndices() on mesh '%s'");
}

int Mesh_CUSTOM_GetTopology(MonoObject* self, int submesh)
{
    Mesh& mesh = MeshOf(self);
    // The cast lets one comparison reject both ends: -1 becomes 4294967295, which is beyond the
    // count. With two sub-meshes only 0 and 1 pass.
    if (static_cast<unsigned>(submesh) >= mesh.GetSubMeshCount())
    {
        ErrorStringObject("Failed getting topology. Submesh index is out of bounds.", mesh.GetInstanceID());
        // A bad index is logged and answered with 0; no exception reaches the script.
        return 0;
    }
    return mesh.GetSubMeshTopology(static_cast<unsigned>(submesh));
}

int Mesh_Get_Custom_PropSubMeshCount(MonoObject* self)
{
    return static_cast<int>(MeshOf(self).GetSubMeshCount());
}

void Mesh_Set_Custom_PropSubMeshCount(MonoObject* self, int count)
{
    Mesh& mesh = MeshOf(self);
    // Refused before the cast below, which would turn -1 into a request for 4294967295 sub-meshes.
    // Zero is let through.
    if (count < 0)
    {
        ErrorStringObject("subMeshCount can't be set to negative value", mesh.GetInstanceID());
        return;
    }
    mesh.SetSubMeshCount(static_cast<unsigned>(count));
}

// The strip is computed anew on each call from the sub-mesh's triangle list, so it need not match,
// index for index, a strip set earlier through SetTriangleStrip.
MonoArray* Mesh_CUSTOM_GetTriangleStrip(MonoObject* self, int submesh)
{
    Mesh& mesh = MeshOf(self);
    Mesh::TemporaryIndexContainer triangles(kMemTempOverflow);
    mesh.GetTriangles(triangles, static_cast<unsigned>(submesh));
    std::vector<uint32_t> strip;
    // With no triangles the stripifier is not called, strip stays empty and the script gets an
    // array of length 0.
    if (!triangles.empty())
        StripifyTriangles(triangles.data(), static_cast<int>(triangles.size()), strip);
    return IndexListToArray(strip);
}

void Mesh_CUSTOM_SetTriangleStrip(MonoObject* self, MonoArray* values, int submesh)
{
    Mesh& mesh = MeshOf(self);
    uint32_t count = 0;
    const uint32_t* strip = ArrayElementsOrRaise<uint32_t>(values, count);
    std::vector<uint32_t> triangles;
    // The strip is unrolled into a plain triangle list, and that list is what the mesh stores. In
    // a strip each index after the second closes a triangle with the two before it, so 4 indices
    // describe at most 2 triangles, or 6 list indices.
    AppendDestripifiedIndices32(strip, static_cast<int>(count), triangles);
    mesh.SetIndices(triangles.data(), static_cast<uint32_t>(triangles.size()), static_cast<unsigned>(submesh), kMeshTopologyTriangles);
}

MonoArray* Mesh_Get_Custom_PropBoneWeights(MonoObject* self)
{
    const Mesh& mesh = MeshOf(self);
    const Mesh::BoneInfluenceContainer& skin = mesh.GetSkin();
    // Weights are handed out only when there is exactly one per vertex. With 100 vertices, 100
    // influences are returned in full, while 90 influences, or none, give an empty array.
    const size_t count = skin.size() == mesh.GetVertexCount() ? skin.size() : 0;
    return CopyToNewArray<BoneInfluence>(&CommonScriptingClasses::boneWeight, skin.data(), count);
}

void Mesh_Set_Custom_PropBoneWeights(MonoObject* self, MonoArray* values)
{
    Mesh& mesh = MeshOf(self);
    uint32_t count = 0;
    // The managed weights are read in place as BoneInfluence, so the two layouts must agree. The
    // getter relies on the same match when it copies them out.
    const BoneInfluence* weights = ArrayElementsOrRaise<BoneInfluence>(values, count);
    mesh.SetBoneWeights(weights, count);
}

MonoArray* Mesh_Get_Custom_PropBindposes(MonoObject* self)
{
    // Held by reference, so the only copy made is the one into the managed array. A mesh without
    // bind poses gives an empty array.
    const Mesh::MatrixContainer& poses = MeshOf(self).GetBindposes();
    return CopyToNewArray<Matrix4x4f>(&CommonScriptingClasses::matrix4x4, poses.data(), poses.size());
}

void Mesh_Set_Custom_PropBindposes(MonoObject* self, MonoArray* values)
{
    Mesh& mesh = MeshOf(self);
    uint32_t count = 0;
    const Matrix4x4f* poses = ArrayElementsOrRaise<Matrix4x4f>(values, count);
    mesh.SetBindposes(poses, count);
}

// One engine combine record per element: its sub-mesh index and matrix, its mesh resolved (a
// null or destroyed mesh stays null, which the combiner reports by the element's index), the
// lightmap scale and offset at (1, 1, 0, 0).
void Mesh_CUSTOM_CombineMeshes(MonoObject* self, MonoArray* combine, MonoBoolean mergeSubMeshes, MonoBoolean useMatrices)
{
    Mesh& destination = MeshOf(self);
    uint32_t count = 0;
    const MeshCombineEntry* entries = ArrayElementsOrRaise<MeshCombineEntry>(combine, count);
    CombineInstances instances(kMemTempOverflow);
    // Sized up front so that record i belongs to element i, which keeps the index the combiner
    // reports equal to the script's own. The loop does not touch the lightmap scale and offset;
    // they stay as resize made them.
    instances.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        instances[i].subMeshIndex = entries[i].subMeshIndex;
        instances[i].transform = entries[i].transform;
        // The entry holds a managed wrapper and the combiner needs the engine mesh. The lookup
        // that does not raise is used here, so one bad element does not end the whole call with an
        // exception.
        instances[i].mesh = ScriptingWrapperTo<Mesh>(entries[i].mesh);
    }
    // Also reached with an empty array, so what happens to the destination when there is nothing
    // to combine is decided by the combiner.
    CombineMeshes(instances, destination, mergeSubMeshes != 0, useMatrices != 0);
}

void Mesh_CUSTOM_MarkDynamic(MonoObject* self)
{
    Mesh& mesh = MeshOf(self);
    // An unreadable mesh is passed over without a log entry, unlike in the calls that go through
    // MeshAllowsAccess.
    if (mesh.GetIsReadable())
        mesh.MarkDynamic();
}

void Mesh_CUSTOM_Optimize(MonoObject* self)
{
    // The lookup is the whole effect: a wrapper without a mesh raises as in the other calls, and
    // the mesh itself is not changed.
    MeshOf(self);
}
}

// The second argument is the managed method's name, with get_ and set_ for property accessors, and
// must match the managed declaration. One function may serve several names, as for get_isReadable
// and get_canAccess.
MIREL_INTERNAL_CALL(Mesh, Internal_Create, Mesh_CUSTOM_Internal_Create)
MIREL_INTERNAL_CALL(Mesh, Clear, Mesh_CUSTOM_Clear)
MIREL_INTERNAL_CALL(Mesh, get_isReadable, Mesh_Get_Custom_PropIsReadable)
MIREL_INTERNAL_CALL(Mesh, get_canAccess, Mesh_Get_Custom_PropIsReadable)
MIREL_INTERNAL_CALL(Mesh, get_vertexCount, Mesh_Get_Custom_PropVertexCount)
MIREL_INTERNAL_CALL(Mesh, get_vertices, Mesh_Get_Custom_PropVertices)
MIREL_INTERNAL_CALL(Mesh, set_vertices, Mesh_Set_Custom_PropVertices)
MIREL_INTERNAL_CALL(Mesh, get_normals, Mesh_Get_Custom_PropNormals)
MIREL_INTERNAL_CALL(Mesh, set_normals, Mesh_Set_Custom_PropNormals)
MIREL_INTERNAL_CALL(Mesh, get_tangents, Mesh_Get_Custom_PropTangents)
MIREL_INTERNAL_CALL(Mesh, set_tangents, Mesh_Set_Custom_PropTangents)
MIREL_INTERNAL_CALL(Mesh, get_uv, Mesh_Get_Custom_PropUv)
MIREL_INTERNAL_CALL(Mesh, set_uv, Mesh_Set_Custom_PropUv)
MIREL_INTERNAL_CALL(Mesh, get_uv2, Mesh_Get_Custom_PropUv2)
MIREL_INTERNAL_CALL(Mesh, set_uv2, Mesh_Set_Custom_PropUv2)
MIREL_INTERNAL_CALL(Mesh, get_colors, Mesh_Get_Custom_PropColors)
MIREL_INTERNAL_CALL(Mesh, set_colors, Mesh_Set_Custom_PropColors)
MIREL_INTERNAL_CALL(Mesh, get_colors32, Mesh_Get_Custom_PropColors32)
MIREL_INTERNAL_CALL(Mesh, set_colors32, Mesh_Set_Custom_PropColors32)
MIREL_INTERNAL_CALL(Mesh, INTERNAL_get_bounds, Mesh_CUSTOM_INTERNAL_get_bounds)
MIREL_INTERNAL_CALL(Mesh, INTERNAL_set_bounds, Mesh_CUSTOM_INTERNAL_set_bounds)
MIREL_INTERNAL_CALL(Mesh, RecalculateBounds, Mesh_CUSTOM_RecalculateBounds)
MIREL_INTERNAL_CALL(Mesh, RecalculateNormals, Mesh_CUSTOM_RecalculateNormals)
MIREL_INTERNAL_CALL(Mesh, get_triangles, Mesh_Get_Custom_PropTriangles)
MIREL_INTERNAL_CALL(Mesh, set_triangles, Mesh_Set_Custom_PropTriangles)
MIREL_INTERNAL_CALL(Mesh, GetTriangles, Mesh_CUSTOM_GetTriangles)
MIREL_INTERNAL_CALL(Mesh, SetTriangles, Mesh_CUSTOM_SetTriangles)
MIREL_INTERNAL_CALL(Mesh, GetIndices, Mesh_CUSTOM_GetIndices)
MIREL_INTERNAL_CALL(Mesh, SetIndices, Mesh_CUSTOM_SetIndices)
MIREL_INTERNAL_CALL(Mesh, GetTopology, Mesh_CUSTOM_GetTopology)
MIREL_INTERNAL_CALL(Mesh, get_subMeshCount, Mesh_Get_Custom_PropSubMeshCount)
MIREL_INTERNAL_CALL(Mesh, set_subMeshCount, Mesh_Set_Custom_PropSubMeshCount)
MIREL_INTERNAL_CALL(Mesh, GetTriangleStrip, Mesh_CUSTOM_GetTriangleStrip)
MIREL_INTERNAL_CALL(Mesh, SetTriangleStrip, Mesh_CUSTOM_SetTriangleStrip)
MIREL_INTERNAL_CALL(Mesh, get_boneWeights, Mesh_Get_Custom_PropBoneWeights)
MIREL_INTERNAL_CALL(Mesh, set_boneWeights, Mesh_Set_Custom_PropBoneWeights)
MIREL_INTERNAL_CALL(Mesh, get_bindposes, Mesh_Get_Custom_PropBindposes)
MIREL_INTERNAL_CALL(Mesh, set_bindposes, Mesh_Set_Custom_PropBindposes)
MIREL_INTERNAL_CALL(Mesh, CombineMeshes, Mesh_CUSTOM_CombineMeshes)
MIREL_INTERNAL_CALL(Mesh, MarkDynamic, Mesh_CUSTOM_MarkDynamic)
MIREL_INTERNAL_CALL(Mesh, Optimize, Mesh_CUSTOM_Optimize)
