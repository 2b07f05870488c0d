// The Mesh and SkinnedMeshRenderer bindings over the real meshes and renderers, used from
// compiled managed code (MeshProbe) and through the runtime as scripts use them: channel arrays
// through the interleaved vertices, the readable flag's refusals, sub-mesh checks, clearing,
// combining, bounds, and the renderer's bones, root bone, mesh and bounds.
#include "Runtime/ExportGenerated/MeshBindings.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
class MeshBindingsTest : public EngineCallTest
{
protected:
    // Engine meshes are deleted here and not left to their wrappers, and before the base fixture
    // goes down.
    void TearDown() override
    {
        for (Object* object : made)
            DeleteObjectWithLabel(object);
        made.clear();
        EngineCallTest::TearDown();
    }

    // new Mesh() in managed code; the engine mesh is deleted after the test.
    MonoObject* NewMesh()
    {
        MonoObject* mesh = InvokeTestStatic("MeshProbe", "NewMesh", nullptr, 0);
        // Only a wrapper that has an engine object is recorded, so TearDown has no null to delete.
        if (Object* native = ScriptingWrapperToObject(mesh))
            made.push_back(native);
        return mesh;
    }
    // The cast is unchecked, so the argument must be the wrapper of a mesh. After the mesh is
    // deleted, the pointer obtained earlier must not be used.
    static Mesh* Native(MonoObject* mesh) { return static_cast<Mesh*>(ScriptingWrapperToObject(mesh)); }

    static MonoArray* FloatArray(const std::vector<float>& values)
    {
        MonoArray* array = ScriptingArrayNew(mono_get_single_class(), static_cast<int>(values.size()));
        // An empty vector may have no data pointer, so the copy is skipped; the result is still an
        // array of length zero, not null.
        if (!values.empty())
            std::memcpy(ScriptingArrayElements(array, sizeof(float)), values.data(), values.size() * sizeof(float));
        return array;
    }
    static MonoArray* IntArray(const std::vector<int>& values)
    {
        MonoArray* array = ScriptingArrayNew(mono_get_int32_class(), static_cast<int>(values.size()));
        if (!values.empty())
            std::memcpy(ScriptingArrayElements(array, sizeof(int)), values.data(), values.size() * sizeof(int));
        return array;
    }
    static std::vector<float> Floats(MonoObject* array)
    {
        MonoArray* a = reinterpret_cast<MonoArray*>(array);
        // Null and an empty array both come back as {} here, unlike in Ints.
        if (a == nullptr)
            return {};
        const float* elements = static_cast<const float*>(ScriptingArrayElements(a, sizeof(float)));
        return std::vector<float>(elements, elements + ScriptingArrayLength(a));
    }
    static std::vector<int> Ints(MonoObject* array)
    {
        MonoArray* a = reinterpret_cast<MonoArray*>(array);
        // Null gives one odd element, so a test expecting an empty array fails if the binding
        // returned null instead.
        if (a == nullptr)
            return {-999};
        const int* elements = static_cast<const int*>(ScriptingArrayElements(a, sizeof(int)));
        return std::vector<int>(elements, elements + ScriptingArrayLength(a));
    }
    // A missing result gives -999, which none of the tests expect, so it shows up as a failed
    // comparison and not as a crash.
    static int IntOf(MonoObject* boxed) { return boxed != nullptr ? *static_cast<int*>(mono_object_unbox(boxed)) : -999; }

    // MeshProbe.SetChannel / GetChannel: the named Mesh property from and to flat floats.
    void SetChannel(MonoObject* mesh, const char* channel, const std::vector<float>& values)
    {
        void* arguments[] = {mesh, ScriptingStringNew(channel), FloatArray(values)};
        InvokeTestStatic("MeshProbe", "SetChannel", arguments, 3);
    }
    std::vector<float> GetChannel(MonoObject* mesh, const char* channel)
    {
        void* arguments[] = {mesh, ScriptingStringNew(channel)};
        return Floats(InvokeTestStatic("MeshProbe", "GetChannel", arguments, 2));
    }

    void SetInts(MonoObject* mesh, const char* method, const std::vector<int>& values) { CallWithInts(mesh, method, values, {}); }
    // A Mesh call taking an int array and then the given int arguments.
    MonoObject* CallWithInts(MonoObject* mesh, const char* method, const std::vector<int>& values, std::vector<int> more)
    {
        std::vector<void*> arguments{IntArray(values)};
        // The loop must go by reference: the addresses point into this function's own vector,
        // which stays alive and unchanged until Call returns. Addresses of loop copies would be
        // dangling.
        for (int& value : more)
            arguments.push_back(&value);
        return Call("Mesh", method, mesh, arguments.data(), static_cast<int>(arguments.size()));
    }
    MonoObject* CallWithInt(MonoObject* mesh, const char* method, int value)
    {
        void* arguments[] = {&value};
        return Call("Mesh", method, mesh, arguments, 1);
    }

    // A mesh of four vertices in the xy plane and two triangles.
    MonoObject* Quad(float x = 0)
    {
        // The vertices are set before the triangles because the indices refer to them. Passing x
        // shifts the whole square, so Quad(5) spans 5 to 6 along x.
        MonoObject* mesh = NewMesh();
        SetChannel(mesh, "vertices", {x, 0, 0, x + 1, 0, 0, x + 1, 1, 0, x, 1, 0});
        SetInts(mesh, "set_triangles", {0, 1, 2, 0, 2, 3});
        return mesh;
    }

    // In order of creation, so a test that deletes the newest mesh itself can drop it with
    // pop_back.
    std::vector<Object*> made;
};

// The same positions as Quad() with no shift, so it also serves as the expected content of an
// untouched quad.
const std::vector<float> kQuadVertices = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};

struct ChannelCase
{
    const char* name;
    int channel; // the engine's channel, -1 for the alias
    std::vector<float> values;
    // Zero demands equal values. Float colours are stored in steps of 1 / 255, so they may come
    // back up to half a step off: 0.4 is kept as 102.
    float tolerance;
};

// Four vertices' worth of each channel; colours go through bytes.
const ChannelCase kChannels[] = {
    {"normals", kVertexChannelNormal, {0, 0, 1, 0, 1, 0, 1, 0, 0, 0.6f, 0.8f, 0}, 0},
    {"tangents", kVertexChannelTangent, {1, 0, 0, 1, 0, 1, 0, -1, 0, 0, 1, 1, 0.5f, 0.5f, 0, -1}, 0},
    {"uv", kVertexChannelTexCoord0, {0, 0, 1, 0, 1, 1, 0, 1}, 0},
    {"uv2", kVertexChannelTexCoord1, {0.25f, 0.5f, 0.75f, 0.5f, 0.75f, 1, 0.25f, 1}, 0},
    {"colors", kVertexChannelColor, {1, 0, 0, 1, 0, 1, 0, 0.2f, 0, 0, 1, 0.6f, 0.4f, 0.4f, 0.4f, 1}, 0.5f / 255},
    {"colors32", kVertexChannelColor, {255, 0, 0, 255, 0, 128, 0, 7, 1, 2, 3, 4, 200, 100, 50, 25}, 0},
};

void ExpectSameFloats(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}
}

TEST_F(MeshBindingsTest, NewMeshIsAnEngineMeshBoundToItsWrapper)
{
    MonoObject* mesh = NewMesh();
    ASSERT_NE(Native(mesh), nullptr);
    EXPECT_EQ(Native(mesh)->GetClassID(), ClassID(Mesh));
    // The link is checked in both directions: the wrapper leads to the engine mesh, and that mesh
    // leads back to the very same managed object.
    EXPECT_EQ(GetScriptingWrapper(Native(mesh)), mesh);
    EXPECT_NE(Native(mesh)->GetInstanceID(), 0);
    EXPECT_EQ(IntOf(Call("Mesh", "get_vertexCount", mesh, nullptr, 0)), 0);
    EXPECT_TRUE(CallBool("Mesh", "get_isReadable", mesh));
}

// Every channel set next to the others is read back through its own offset and the shared
// stride; a channel the mesh lacks reads as an empty array.
TEST_F(MeshBindingsTest, ChannelsRoundTripThroughTheInterleavedVertices)
{
    // A mesh with positions alone must answer with empty arrays for the rest, not with zeros or an
    // error.
    MonoObject* bare = NewMesh();
    SetChannel(bare, "vertices", kQuadVertices);
    for (const ChannelCase& c : kChannels)
        EXPECT_TRUE(GetChannel(bare, c.name).empty()) << c.name << " of a mesh without it";

    MonoObject* mesh = NewMesh();
    SetChannel(mesh, "vertices", kQuadVertices);
    // The table order counts: colors and colors32 write the same engine channel, and colors32
    // comes later, so its bytes are the ones left.
    for (const ChannelCase& c : kChannels)
        SetChannel(mesh, c.name, c.values);
    // Held as a reference so that the check after the normals are removed sees the mesh's current
    // layout.
    const VertexData& data = Native(mesh)->GetVertexData();
    // Normals alone take three floats, 12 bytes, so a larger stride means other channels lie
    // between one normal and the next.
    ASSERT_GT(data.GetChannelIterator(kVertexChannelNormal).stride, 12u) << "the channels share one interleaved stream";
    for (const ChannelCase& c : kChannels)
    {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "colors")
            continue; // overwritten by colors32 below; checked on its own
        ExpectSameFloats(GetChannel(mesh, c.name), c.values, c.tolerance);
    }
    ExpectSameFloats(GetChannel(mesh, "vertices"), kQuadVertices, 0);
    // Entry 4 of the table is colors and entry 3 is uv2; moving rows in kChannels changes what
    // these lines test.
    SetChannel(mesh, "colors", kChannels[4].values);
    ExpectSameFloats(GetChannel(mesh, "colors"), kChannels[4].values, kChannels[4].tolerance);
    // The floats read as bytes: 0.2 * 255 is 51, 0.6 gives 153 and 0.4 gives 102. A tolerance of 1
    // allows for either way of rounding.
    ExpectSameFloats(GetChannel(mesh, "colors32"), {255, 0, 0, 255, 0, 255, 0, 51, 0, 0, 255, 153, 102, 102, 102, 255}, 1);

    // An empty array removes the channel; the others stay where they were.
    SetChannel(mesh, "normals", {});
    EXPECT_TRUE(GetChannel(mesh, "normals").empty());
    EXPECT_FALSE(data.HasChannel(kVertexChannelNormal));
    // Taking one channel out changes the interleaved layout, so a surviving channel is read to see
    // that its values moved along with it.
    ExpectSameFloats(GetChannel(mesh, "uv2"), kChannels[3].values, 0);
}

TEST_F(MeshBindingsTest, Uv1IsTheSecondTextureCoordinateSet)
{
    MonoObject* mesh = NewMesh();
    SetChannel(mesh, "vertices", kQuadVertices);
    const std::vector<float> first = {0.5f, 0, 1, 0, 1, 0.5f, 0, 1};
    // Written under one name and read under the other, then the reverse below, so both the getter
    // and the setter of uv1 are tied to uv2. The first set, uv, must stay empty.
    SetChannel(mesh, "uv1", first);
    ExpectSameFloats(GetChannel(mesh, "uv2"), first, 0);
    EXPECT_TRUE(GetChannel(mesh, "uv").empty());
    const std::vector<float> second = {0, 0.25f, 0, 0.5f, 0, 0.75f, 0, 1};
    SetChannel(mesh, "uv2", second);
    ExpectSameFloats(GetChannel(mesh, "uv1"), second, 0);
}

// On a mesh that is not readable each guarded call logs its refusal naming the mesh and changes
// nothing, getters answering empty arrays; the unguarded calls go on working.
TEST_F(MeshBindingsTest, NotReadableMeshesRefuseWithTheirName)
{
    MonoObject* mesh = Quad();
    Mesh& native = *Native(mesh);
    native.SetName("Locked Quad");
    // Each vertex hangs fully on bone 0, the other weights and indices being zero. The weights are
    // set while the mesh is still readable, for the unguarded read further down.
    BoneInfluence weight{};
    weight.weight[0] = 1;
    const BoneInfluence weights[4] = {weight, weight, weight, weight};
    ASSERT_TRUE(native.SetBoneWeights(weights, 4));
    native.SetIsReadable(false);

    struct Refusal
    {
        const char* what;
        std::function<void()> call;
        const char* message;
    };
    // Four vertices' worth of three, two and four floats. The value 5 differs from the quad's
    // positions, so a write that slipped through would be seen once the mesh is readable again.
    const std::vector<float> four3(12, 5.0f), four2(8, 5.0f), four4(16, 0.5f);
    auto channel = [&](const char* name, const std::vector<float>& values) {
        // The inner lambda runs after this one has returned, so it copies the name and the values;
        // references to the parameters would be dangling by then.
        return [=, this] {
            EXPECT_TRUE(GetChannel(mesh, name).empty()) << "read " << name;
            SetChannel(mesh, name, values);
        };
    };
    // The messages are compared whole. colors32 is refused under the name "colors", and the
    // property is worded as an access while the methods are worded as calls.
    const Refusal refusals[] = {
        {"vertices", channel("vertices", four3), "Not allowed to access vertices on mesh 'Locked Quad'"},
        {"normals", channel("normals", four3), "Not allowed to access normals on mesh 'Locked Quad'"},
        {"tangents", channel("tangents", four4), "Not allowed to access tangents on mesh 'Locked Quad'"},
        {"uv", channel("uv", four2), "Not allowed to access uv on mesh 'Locked Quad'"},
        {"uv2", channel("uv2", four2), "Not allowed to access uv2 on mesh 'Locked Quad'"},
        {"colors", channel("colors", four4), "Not allowed to access colors on mesh 'Locked Quad'"},
        {"colors32", channel("colors32", four4), "Not allowed to access colors on mesh 'Locked Quad'"},
        {"triangles",
         [&] {
             // The getter and the setter run in one entry because both must give the same message;
             // the loop below checks each line logged.
             EXPECT_TRUE(Ints(Call("Mesh", "get_triangles", mesh, nullptr, 0)).empty());
             SetInts(mesh, "set_triangles", {0, 1, 2});
         },
         "Not allowed to access triangles on mesh 'Locked Quad'"},
        {"GetTriangles", [&] { EXPECT_TRUE(Ints(CallWithInt(mesh, "GetTriangles", 0)).empty()); },
         "Not allowed to call GetTriangles() on mesh 'Locked Quad'"},
        {"SetTriangles", [&] { CallWithInts(mesh, "SetTriangles", {0, 1, 2}, {0}); }, "Not allowed to call SetTriangles() on mesh 'Locked Quad'"},
        {"GetIndices", [&] { EXPECT_TRUE(Ints(CallWithInt(mesh, "GetIndices", 0)).empty()); },
         "Not allowed to call GetIndices() on mesh 'Locked Quad'"},
        {"SetIndices", [&] { CallWithInts(mesh, "SetIndices", {0, 1, 2}, {0, 0}); }, "Not allowed to call SetIndices() on mesh 'Locked Quad'"},
        {"RecalculateBounds", [&] { Call("Mesh", "RecalculateBounds", mesh, nullptr, 0); }, "Not allowed to call RecalculateBounds() on mesh 'Locked Quad'"},
        {"RecalculateNormals", [&] { Call("Mesh", "RecalculateNormals", mesh, nullptr, 0); },
         "Not allowed to call RecalculateNormals() on mesh 'Locked Quad'"},
    };
    for (const Refusal& r : refusals)
    {
        SCOPED_TRACE(r.what);
        LogCapture log;
        r.call();
        EXPECT_EQ(raised, "");
        const std::vector<CapturedLog> entries = log.Entries();
        // Without this check a call that logged nothing would pass, since the loop over the
        // entries would simply not run.
        ASSERT_FALSE(entries.empty());
        for (const CapturedLog& entry : entries)
        {
            EXPECT_EQ(entry.message, r.message);
            EXPECT_EQ(entry.type, kLogTypeError);
        }
    }

    // Opened again only to look inside: positions and triangles are the original ones although the
    // refused setters were given others.
    native.SetIsReadable(true);
    ExpectSameFloats(GetChannel(mesh, "vertices"), kQuadVertices, 0);
    EXPECT_EQ(Ints(Call("Mesh", "get_triangles", mesh, nullptr, 0)), (std::vector<int>{0, 1, 2, 0, 2, 3}));
    EXPECT_TRUE(GetChannel(mesh, "normals").empty());
    EXPECT_FALSE(native.GetVertexData().HasChannel(kVertexChannelNormal)) << "RecalculateNormals did not run";
    // Locked once more, because the calls below must work on a mesh that is not readable.
    native.SetIsReadable(false);

    // Not guarded: the count, the bone weights, strips and MarkDynamic (which stays silent).
    LogCapture log;
    EXPECT_EQ(IntOf(Call("Mesh", "get_vertexCount", mesh, nullptr, 0)), 4);
    MonoArray* readWeights = reinterpret_cast<MonoArray*>(Call("Mesh", "get_boneWeights", mesh, nullptr, 0));
    ASSERT_NE(readWeights, nullptr);
    // One entry per vertex, from the weights set natively before locking.
    EXPECT_EQ(ScriptingArrayLength(readWeights), 4);
    EXPECT_FALSE(Ints(CallWithInt(mesh, "GetTriangleStrip", 0)).empty());
    Call("Mesh", "MarkDynamic", mesh, nullptr, 0);
    EXPECT_FALSE(CallBool("Mesh", "get_canAccess", mesh));
    EXPECT_FALSE(CallBool("Mesh", "get_isReadable", mesh));
    // A single capture spans all the calls above, so none of them may log even a warning.
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(MeshBindingsTest, SubMeshCountAndTopologyChecks)
{
    MonoObject* mesh = Quad();
    // After the indices come the topology and then the sub-mesh: {2, 0} is topology 2 on sub-mesh
    // 0. The next line raises the count before sub-mesh 1 is written, as that one has to exist
    // first.
    CallWithInts(mesh, "SetIndices", {0, 1, 2, 3}, {2, 0});
    CallWithInt(mesh, "set_subMeshCount", 2);
    CallWithInts(mesh, "SetIndices", {0, 1, 3, 2}, {1, 1});
    ASSERT_EQ(IntOf(Call("Mesh", "get_subMeshCount", mesh, nullptr, 0)), 2);

    struct TopologyCase
    {
        int submesh, topology;
        bool logged;
    };
    // The two valid sub-meshes have different topologies, so mixing them up fails. One past the
    // end, a negative index and a far one each log once and answer 0.
    const TopologyCase cases[] = {{0, 2, false}, {1, 1, false}, {2, 0, true}, {-1, 0, true}, {1000, 0, true}};
    for (const TopologyCase& c : cases)
    {
        SCOPED_TRACE(c.submesh);
        LogCapture log;
        EXPECT_EQ(IntOf(CallWithInt(mesh, "GetTopology", c.submesh)), c.topology);
        EXPECT_EQ(log.CountContaining("Failed getting topology. Submesh index is out of bounds."), c.logged ? 1u : 0u);
    }

    LogCapture log;
    CallWithInt(mesh, "set_subMeshCount", -1);
    EXPECT_TRUE(log.Contains("subMeshCount can't be set to negative value"));
    // The refused count changes nothing: both sub-meshes are still there and the second keeps its
    // indices.
    EXPECT_EQ(IntOf(Call("Mesh", "get_subMeshCount", mesh, nullptr, 0)), 2);
    EXPECT_EQ(Ints(CallWithInt(mesh, "GetIndices", 1)), (std::vector<int>{0, 1, 3, 2}));
}

TEST_F(MeshBindingsTest, TrianglesStripsAndIndicesGoThroughTheSubMeshes)
{
    MonoObject* mesh = Quad();
    // Raising the count keeps what sub-mesh 0 already holds and adds two empty ones to fill.
    CallWithInt(mesh, "set_subMeshCount", 3);
    CallWithInts(mesh, "SetTriangles", {1, 2, 3}, {1});
    CallWithInts(mesh, "SetTriangles", {3, 2, 1}, {2});
    // The property joins the sub-meshes in order: six indices of the quad, then three from each of
    // the others.
    EXPECT_EQ(Ints(Call("Mesh", "get_triangles", mesh, nullptr, 0)), (std::vector<int>{0, 1, 2, 0, 2, 3, 1, 2, 3, 3, 2, 1}));
    EXPECT_EQ(Ints(CallWithInt(mesh, "GetTriangles", 2)), (std::vector<int>{3, 2, 1}));

    // The property leaves one sub-mesh holding exactly the given triangles.
    SetInts(mesh, "set_triangles", {2, 1, 0});
    EXPECT_EQ(IntOf(Call("Mesh", "get_subMeshCount", mesh, nullptr, 0)), 1);
    EXPECT_EQ(Ints(CallWithInt(mesh, "GetTriangles", 0)), (std::vector<int>{2, 1, 0}));

    // A strip goes in as its triangles and comes out as one strip of the same triangles.
    CallWithInts(mesh, "SetTriangleStrip", {0, 1, 3, 2}, {0});
    // The strip 0, 1, 3, 2 holds the triangles (0, 1, 3) and (1, 3, 2). The second is written as
    // (3, 1, 2), with its first two indices exchanged, since every other triangle of a strip winds
    // the opposite way.
    EXPECT_EQ(Ints(CallWithInt(mesh, "GetTriangles", 0)), (std::vector<int>{0, 1, 3, 3, 1, 2}));
    EXPECT_EQ(IntOf(CallWithInt(mesh, "GetTopology", 0)), 0);
    const std::vector<int> strip = Ints(CallWithInt(mesh, "GetTriangleStrip", 0));
    // Two triangles sharing an edge need at least four strip indices. A longer strip is accepted,
    // as the exact form is left to the strip builder.
    ASSERT_GE(strip.size(), 4u);
    std::vector<uint32_t> stripIndices(strip.begin(), strip.end());
    std::vector<uint32_t> again;
    AppendDestripifiedIndices32(stripIndices.data(), static_cast<int>(stripIndices.size()), again);
    // Six indices are two triangles. Only the count is compared, because the strip may start from
    // another corner.
    EXPECT_EQ(again.size(), 6u);

    // Out-of-range reads are the mesh's messages and empty arrays.
    LogCapture log;
    // One sub-mesh is left at this point, so 5 is past the end; the negative index takes the other
    // side of the range check.
    EXPECT_TRUE(Ints(CallWithInt(mesh, "GetTriangles", 5)).empty());
    EXPECT_TRUE(Ints(CallWithInt(mesh, "GetIndices", -1)).empty());
    EXPECT_TRUE(log.Contains("Failed getting triangles. Submesh index is out of bounds."));
    EXPECT_TRUE(log.Contains("Failed getting indices. Submesh index is out of bounds."));
}

// Clear() keeps which channels the vertices have: vertices set again come with normals room;
// Clear(false) forgets the layout.
TEST_F(MeshBindingsTest, ClearKeepsTheVertexLayout)
{
    for (bool keep : {true, false})
    {
        SCOPED_TRACE(keep ? "Clear()" : "Clear(false)");
        MonoObject* mesh = Quad();
        SetChannel(mesh, "normals", kChannels[0].values);
        SetChannel(mesh, "uv", kChannels[2].values);
        if (keep)
            Call("Mesh", "Clear", mesh, nullptr, 0);
        else
        {
            // Clear(false) is a separate overload with one argument, while the branch above calls
            // the one without any.
            MonoBoolean no = 0;
            void* arguments[] = {&no};
            Call("Mesh", "Clear", mesh, arguments, 1);
        }
        EXPECT_EQ(raised, "");
        EXPECT_EQ(IntOf(Call("Mesh", "get_vertexCount", mesh, nullptr, 0)), 0);
        EXPECT_TRUE(Ints(Call("Mesh", "get_triangles", mesh, nullptr, 0)).empty());
        SetChannel(mesh, "vertices", kQuadVertices);
        // Four vertices give 4 * 3 = 12 floats of normals and 4 * 2 = 8 of uv. Only the sizes are
        // checked, not what the restored channels contain.
        EXPECT_EQ(GetChannel(mesh, "normals").size(), keep ? 12u : 0u);
        EXPECT_EQ(GetChannel(mesh, "uv").size(), keep ? 8u : 0u);
    }
}

// CombineMeshes(instances): merged, each instance moved by its matrix; the null element is
// reported by its index and skipped. CombineMeshes(instances, false): one sub-mesh per element.
TEST_F(MeshBindingsTest, CombineMeshesPlacesEachInstanceAndReportsANullOne)
{
    // Instances are read straight from the managed array's memory as MeshCombineEntry, so size and
    // offsets have to agree before the combining below can mean anything.
    ExpectManagedRecordLayout(EngineClass("CombineInstance"), sizeof(MeshCombineEntry),
                              {{"m_Mesh", offsetof(MeshCombineEntry, mesh)},
                               {"m_SubMeshIndex", offsetof(MeshCombineEntry, subMeshIndex)},
                               {"m_Transform", offsetof(MeshCombineEntry, transform)}});
    MonoObject* first = Quad();
    MonoObject* second = Quad(5);
    struct CombineCase
    {
        int overload; // -1: CombineMeshes(instances), 1 / 0: CombineMeshes(instances, merge)
        int subMeshes;
    };
    // Merged gives one sub-mesh by either overload. Unmerged gives three, since the null element
    // in the middle still takes its place.
    for (const CombineCase& c : {CombineCase{-1, 1}, CombineCase{1, 1}, CombineCase{0, 3}})
    {
        SCOPED_TRACE(c.overload);
        MonoObject* target = NewMesh();
        float dx = 10;
        LogCapture log;
        // The case is const, and the invoke wants plain pointers to its value arguments, hence the
        // cast.
        void* arguments[] = {target, first, second, &dx, const_cast<int*>(&c.overload)};
        InvokeTestStatic("MeshProbe", "Combine", arguments, 5);
        EXPECT_EQ(log.CountContaining("Combine mesh instance 1 is null."), 1u);
        // The first quad is moved by 10 along x through its matrix. The second keeps only its own
        // shift of 5, so the x values run 10, 11, 11, 10, 5, 6, 6, 5.
        std::vector<float> expected = kQuadVertices;
        for (size_t i = 0; i < 12; i += 3)
            expected[i] += 10;
        for (size_t i = 0; i < 12; ++i)
            expected.push_back(kQuadVertices[i] + (i % 3 == 0 ? 5 : 0));
        ExpectSameFloats(GetChannel(target, "vertices"), expected, 0);
        EXPECT_EQ(IntOf(Call("Mesh", "get_subMeshCount", target, nullptr, 0)), c.subMeshes);
        // The second quad's indices are raised by the four vertices before it: 0, 1, 2, 0, 2, 3
        // becomes 4, 5, 6, 4, 6, 7. The null element adds no vertices and so no shift.
        EXPECT_EQ(Ints(Call("Mesh", "get_triangles", target, nullptr, 0)), (std::vector<int>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
        if (c.subMeshes == 3)
        {
            // The null element's sub-mesh is empty, and the second quad stays at its own index 2
            // instead of closing the gap.
            EXPECT_TRUE(Ints(CallWithInt(target, "GetTriangles", 1)).empty());
            EXPECT_EQ(Ints(CallWithInt(target, "GetTriangles", 2)), (std::vector<int>{4, 5, 6, 4, 6, 7}));
        }
    }
}

TEST_F(MeshBindingsTest, BoundsBoneWeightsAndBindPosesRoundTrip)
{
    MonoObject* mesh = Quad();
    // The arguments are the centre and the extent, and the managed struct lies in memory in that
    // order, which is why the boxed result can be read as six floats.
    AABB bounds(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    void* boundsArgument[] = {&bounds};
    Call("Mesh", "set_bounds", mesh, boundsArgument, 1);
    ASSERT_EQ(raised, "");
    EXPECT_EQ(Native(mesh)->GetBounds().GetCenter(), Vector3f(1, 2, 3));
    MonoObject* boxed = Call("Mesh", "get_bounds", mesh, nullptr, 0);
    ASSERT_NE(boxed, nullptr);
    const float* six = static_cast<const float*>(mono_object_unbox(boxed));
    EXPECT_EQ(std::vector<float>(six, six + 6), (std::vector<float>{1, 2, 3, 4, 5, 6}));

    MonoArray* weights = ScriptingArrayNew(EngineClass("BoneWeight"), 4);
    BoneInfluence* w = static_cast<BoneInfluence*>(ScriptingArrayElements(weights, sizeof(BoneInfluence)));
    // Even vertices use bones 0 and 1, odd ones 1 and 0, so entries that were shifted by one
    // vertex would not compare equal.
    for (int v = 0; v < 4; ++v)
        w[v] = BoneInfluence{{0.75f, 0.25f, 0, 0}, {v % 2, 1 - v % 2, 0, 0}};
    void* weightArgument[] = {weights};
    Call("Mesh", "set_boneWeights", mesh, weightArgument, 1);
    MonoArray* read = reinterpret_cast<MonoArray*>(Call("Mesh", "get_boneWeights", mesh, nullptr, 0));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(ScriptingArrayLength(read), 4);
    // The getter must build a new array. Handing back the one that was set would make the byte
    // comparison compare memory with itself.
    EXPECT_NE(read, weights);
    EXPECT_EQ(std::memcmp(ScriptingArrayElements(read, sizeof(BoneInfluence)), w, 4 * sizeof(BoneInfluence)), 0);

    MonoArray* poses = ScriptingArrayNew(EngineClass("Matrix4x4"), 2);
    Matrix4x4f* p = static_cast<Matrix4x4f*>(ScriptingArrayElements(poses, sizeof(Matrix4x4f)));
    p[0] = Matrix4x4f::identity;
    p[1] = Matrix4x4f::identity;
    // Element 12 is the x translation. It makes the second pose differ from the first, so two
    // copies of one pose would fail.
    p[1].m_Data[12] = 3;
    void* poseArgument[] = {poses};
    Call("Mesh", "set_bindposes", mesh, poseArgument, 1);
    MonoArray* readPoses = reinterpret_cast<MonoArray*>(Call("Mesh", "get_bindposes", mesh, nullptr, 0));
    ASSERT_NE(readPoses, nullptr);
    ASSERT_EQ(ScriptingArrayLength(readPoses), 2);
    EXPECT_EQ(std::memcmp(ScriptingArrayElements(readPoses, sizeof(Matrix4x4f)), p, 2 * sizeof(Matrix4x4f)), 0);

    // Bone weights of another length are refused by the mesh; a mesh without any reads empty.
    MonoObject* plain = Quad();
    MonoArray* none = reinterpret_cast<MonoArray*>(Call("Mesh", "get_boneWeights", plain, nullptr, 0));
    // A mesh without weights gives an array of length zero, so scripts can loop over the result
    // without a null check.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(ScriptingArrayLength(none), 0);
}

TEST_F(MeshBindingsTest, NullArraysAndMeshesRaise)
{
    MonoObject* mesh = Quad();
    void* nullArgument[] = {nullptr};
    for (const char* setter : {"set_vertices", "set_normals", "set_uv2", "set_colors32", "set_triangles", "set_boneWeights", "set_bindposes"})
    {
        SCOPED_TRACE(setter);
        Call("Mesh", setter, mesh, nullArgument, 1);
        // A search limited to position 0 tests the prefix. The exception must be this type for
        // each setter, whatever text follows it.
        EXPECT_EQ(raised.rfind("System.NullReferenceException", 0), 0u) << raised;
    }
    // The null passed to set_vertices must not have been taken as an empty array that clears the
    // mesh.
    EXPECT_EQ(Native(mesh)->GetVertexCount(), 4u);

    // A destroyed mesh raises before anything else.
    MonoObject* gone = NewMesh();
    DeleteObjectWithLabel(Native(gone));
    // The mesh just deleted was the last one recorded, so removing the last entry keeps TearDown
    // from deleting it a second time.
    made.pop_back();
    Call("Mesh", "get_vertexCount", gone, nullptr, 0);
    EXPECT_NE(raised.find("NullReferenceException"), std::string::npos) << raised;
}

namespace
{
class SkinnedMeshRendererBindingsTest : public MeshBindingsTest
{
protected:
    void SetUp() override
    {
        MeshBindingsTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the setup would go on with no runtime behind it.
        if (HasFatalFailure())
            return;
        holder = &CreateGameObject("Skinned", "Transform", "SkinnedMeshRenderer", nullptr);
        renderer = holder->QueryComponent<SkinnedMeshRenderer>();
        // The tests use the renderer and its wrapper without looking, so both are checked here; a
        // failure in SetUp keeps the test body from running.
        ASSERT_NE(renderer, nullptr);
        self = GetScriptingWrapper(renderer);
        ASSERT_NE(self, nullptr);
    }
    void TearDown() override
    {
        // The objects made here go first and the meshes after them, in the base TearDown, so a
        // renderer never outlives the mesh it was given.
        for (GameObject* bone : bones)
            DestroyObjectWithChecks(bone);
        DestroyObjectWithChecks(holder);
        MeshBindingsTest::TearDown();
    }

    Transform* NewBone(const char* name)
    {
        GameObject& bone = CreateGameObject(name, "Transform", nullptr);
        // The list holds the game objects and not the transforms, because destroying a game object
        // takes its transform along.
        bones.push_back(&bone);
        return bone.QueryComponent<Transform>();
    }

    MonoArray* Transforms(const std::vector<Transform*>& transforms)
    {
        MonoArray* array = ScriptingArrayNew(EngineClass("Transform"), static_cast<int>(transforms.size()));
        // A null transform becomes a null element, so places are kept. References are stored
        // through mono_array_setref so that the garbage collector learns of the write.
        for (size_t i = 0; i < transforms.size(); ++i)
            mono_array_setref(array, i, transforms[i] != nullptr ? GetScriptingWrapper(transforms[i]) : nullptr);
        return array;
    }
    std::vector<Object*> ReadBones()
    {
        std::vector<Object*> found;
        MonoArray* array = reinterpret_cast<MonoArray*>(Call("SkinnedMeshRenderer", "get_bones", self, nullptr, 0));
        // A null array gives an empty list here; the test that cares about the difference checks
        // the array itself. Null elements and wrappers of destroyed bones both come out as null.
        for (int i = 0; array != nullptr && i < ScriptingArrayLength(array); ++i)
            found.push_back(ScriptingWrapperToObject(mono_array_get(array, MonoObject*, i)));
        return found;
    }

    GameObject* holder = nullptr;
    SkinnedMeshRenderer* renderer = nullptr;
    MonoObject* self = nullptr;
    std::vector<GameObject*> bones;
};
}

TEST_F(SkinnedMeshRendererBindingsTest, BonesKeepTheirPlacesAndNullClearsThem)
{
    Transform* hip = NewBone("Hip");
    Transform* knee = NewBone("Knee");
    // The gap is in the middle, so a binding that dropped nulls would move the knee to index 1 and
    // fail.
    void* arguments[] = {Transforms({hip, nullptr, knee})};
    Call("SkinnedMeshRenderer", "set_bones", self, arguments, 1);
    ASSERT_EQ(raised, "");
    EXPECT_EQ(ReadBones(), (std::vector<Object*>{hip, nullptr, knee}));
    ASSERT_EQ(renderer->GetBones().size(), 3u);
    // The empty place is stored as a reference with instance ID 0.
    EXPECT_EQ(renderer->GetBones()[1].GetInstanceID(), 0);

    // A bone destroyed behind the renderer reads as a null element.
    DestroyObjectWithChecks(bones.back());
    // The knee was the newest bone and is now destroyed, so it is taken off the list before
    // TearDown destroys what remains.
    bones.pop_back();
    EXPECT_EQ(ReadBones(), (std::vector<Object*>{hip, nullptr, nullptr}));

    // Null is allowed for the bones and means none, whereas the array setters of Mesh raise on it.
    void* none[] = {nullptr};
    Call("SkinnedMeshRenderer", "set_bones", self, none, 1);
    EXPECT_EQ(raised, "");
    EXPECT_TRUE(renderer->GetBones().empty());
    MonoArray* empty = reinterpret_cast<MonoArray*>(Call("SkinnedMeshRenderer", "get_bones", self, nullptr, 0));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(ScriptingArrayLength(empty), 0);
}

TEST_F(SkinnedMeshRendererBindingsTest, RootBoneQualityMeshAndFlags)
{
    Transform* root = NewBone("Root");
    void* rootArgument[] = {GetScriptingWrapper(root)};
    Call("SkinnedMeshRenderer", "set_rootBone", self, rootArgument, 1);
    EXPECT_EQ(ScriptingWrapperToObject(Call("SkinnedMeshRenderer", "get_rootBone", self, nullptr, 0)), root);
    void* none[] = {nullptr};
    Call("SkinnedMeshRenderer", "set_rootBone", self, none, 1);
    // A cleared root bone comes back as a real null, not as a wrapper with nothing behind it.
    EXPECT_EQ(Call("SkinnedMeshRenderer", "get_rootBone", self, nullptr, 0), nullptr);

    for (int quality : {4, 1, 0})
    {
        void* qualityArgument[] = {&quality};
        Call("SkinnedMeshRenderer", "set_quality", self, qualityArgument, 1);
        // The value is checked on the engine side as well as through the getter, so a setter and
        // getter that agree only with each other would not pass.
        EXPECT_EQ(renderer->GetQuality(), quality);
        EXPECT_EQ(IntOf(Call("SkinnedMeshRenderer", "get_quality", self, nullptr, 0)), quality);
    }

    MonoObject* mesh = Quad();
    void* meshArgument[] = {mesh};
    Call("SkinnedMeshRenderer", "set_sharedMesh", self, meshArgument, 1);
    EXPECT_EQ(renderer->GetMesh(), Native(mesh));
    // The managed object itself must come back, not a second wrapper for the same mesh.
    EXPECT_EQ(Call("SkinnedMeshRenderer", "get_sharedMesh", self, nullptr, 0), mesh);
    Call("SkinnedMeshRenderer", "set_sharedMesh", self, none, 1);
    EXPECT_EQ(raised, "");
    EXPECT_EQ(renderer->GetMesh(), nullptr);
    EXPECT_EQ(Call("SkinnedMeshRenderer", "get_sharedMesh", self, nullptr, 0), nullptr);

    // Setting the flag and then clearing it means a setter that ignores its argument fails in one
    // of the rounds.
    for (MonoBoolean flag : {MonoBoolean(1), MonoBoolean(0)})
    {
        void* flagArgument[] = {&flag};
        Call("SkinnedMeshRenderer", "set_updateWhenOffscreen", self, flagArgument, 1);
        EXPECT_EQ(renderer->GetUpdateWhenOffscreen(), flag != 0);
        EXPECT_EQ(CallBool("SkinnedMeshRenderer", "get_updateWhenOffscreen", self), flag != 0);

        // The constant flag is always true, whatever it is set to.
        Call("SkinnedMeshRenderer", "set_constantFlag", self, flagArgument, 1);
        EXPECT_TRUE(CallBool("SkinnedMeshRenderer", "get_constantFlag", self));
    }

    // BakeMesh needs a mesh.
    Call("SkinnedMeshRenderer", "BakeMesh", self, none, 1);
    EXPECT_NE(raised.find("NullReferenceException"), std::string::npos) << raised;
}

TEST_F(SkinnedMeshRendererBindingsTest, LocalBoundsRoundTrip)
{
    AABB bounds(Vector3f(-1, 0.5f, 2), Vector3f(3, 4, 0.25f));
    void* arguments[] = {&bounds};
    Call("SkinnedMeshRenderer", "set_localBounds", self, arguments, 1);
    ASSERT_EQ(raised, "");
    // The extent is checked on the stored bounds in the engine, and all six floats are then
    // checked through the getter.
    EXPECT_EQ(renderer->GetStoredBounds().GetExtent(), Vector3f(3, 4, 0.25f));
    MonoObject* boxed = Call("SkinnedMeshRenderer", "get_localBounds", self, nullptr, 0);
    ASSERT_NE(boxed, nullptr);
    const float* six = static_cast<const float*>(mono_object_unbox(boxed));
    EXPECT_EQ(std::vector<float>(six, six + 6), (std::vector<float>{-1, 0.5f, 2, 3, 4, 0.25f}));

    // A renderer that is gone raises before anything else.
    DestroyObjectWithChecks(holder);
    // TearDown destroys the holder whatever the test did, so a new one takes the place of the
    // object destroyed above. It needs no renderer.
    holder = &CreateGameObject("Skinned again", "Transform", nullptr);
    Call("SkinnedMeshRenderer", "get_quality", self, nullptr, 0);
    EXPECT_NE(raised.find("NullReferenceException"), std::string::npos) << raised;
}
