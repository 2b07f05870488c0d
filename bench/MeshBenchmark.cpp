// Meshes, each against a baseline measured side by side in the same run (best of several passes,
// the file in the page cache for both):
//   loading a 100,000-vertex mesh (position, normal, colour, uv0; 99,999 triangles) from a
//   serialized file through the persistent manager (read and integration with AfterLoad on the
//   null device), against reading the same file's bytes into memory;
//   TransformVertices of the same vertices (fast path and generic path), in vertices per second,
//   against a plain loop that does the same arithmetic with the math library's calls.
#include "tools/databuilder/SerializedFileBuilder.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/File.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace
{
constexpr uint32_t kVertexCount = 100000;
// Every timing keeps its smallest value over the passes, which filters out passes slowed by other
// activity on the machine.
constexpr int kPasses = 7;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void FillMesh(Mesh& mesh)
{
    const uint32_t mask = kVertexChannelMaskVertex | kVertexChannelMaskNormal | kVertexChannelMaskColor | kVertexChannelMaskTexCoord0;
    mesh.ResizeVertices(kVertexCount, mask);
    VertexData& data = mesh.GetVertexData();
    // The whole buffer is filled as floats whatever channel the bytes belong to, so the colours
    // are just float bit patterns. The bound i + 4 <= size keeps the last write inside the buffer.
    // Sine keeps the positions finite and between -1 and 1.
    for (size_t i = 0; i + 4 <= data.GetDataSize(); i += 4)
    {
        const float value = std::sin(float(i));
        std::memcpy(data.GetDataPtr() + i, &value, 4);
    }
    // 16-bit indices reach the first 65,535 vertices.
    std::vector<uint32_t> triangles;
    // The first corner is at most 65532, so the largest index is 65534 and fits in 16 bits.
    // Triangle 65532 uses 65532, 65533 and 65534; triangle 65533 wraps round to 0, 1 and 2.
    for (uint32_t t = 0; t < 99999; ++t)
        for (uint32_t corner = 0; corner < 3; ++corner)
            triangles.push_back(t % 65533 + corner);
    mesh.SetIndicesComplex(triangles.data(), uint32_t(triangles.size()), 0, kMeshTopologyTriangles, 0);
    mesh.RecalculateBounds();
}

// Collects the meshes first and deletes them from that list afterwards, so the search isn't
// running while objects disappear. The load loop needs this after each pass, because it expects to
// find exactly one mesh.
void DeleteAllMeshes()
{
    dynamic_array<Object*> objects;
    Object::FindAllDerivedObjects(ClassID(Mesh), &objects, false);
    for (Object* object : objects)
        DeleteObjectImmediate(object);
}

// The same arithmetic as the batching transform's, through Matrix4x4f's own calls.
void PlainLoop(const uint8_t* source, size_t stride, uint32_t count, const Matrix4x4f& matrix, uint8_t* out)
{
    // Starts as a full copy; only the upper 3x3 part is replaced below.
    Matrix4x4f normalMatrix = matrix;
    const float* m = matrix.GetPtr();
    // One length divides all three columns, so this holds for a uniform, non-zero scale only. For
    // the scale (2, 2, 2) used in main the length is about 2, and the division leaves the
    // rotation, which keeps normals at their own length.
    const float length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            normalMatrix.Get(row, column) = matrix.Get(row, column) / length;
    // The source advances by its own stride, while the output is packed at 12 + 12 + 12 = 36 bytes
    // per vertex. The source must hold the position at offset 0, the normal at 12 and 12 more
    // bytes at 24, which are copied unchanged.
    for (uint32_t v = 0; v < count; ++v, source += stride, out += 36)
    {
        Vector3f p, n;
        std::memcpy(&p, source, 12);
        std::memcpy(&n, source + 12, 12);
        const Vector3f tp = matrix.MultiplyPoint3(p), tn = normalMatrix.MultiplyVector3(n);
        std::memcpy(out, &tp, 12);
        std::memcpy(out + 12, &tn, 12);
        std::memcpy(out + 24, source + 24, 12);
    }
}
} // namespace

int main()
{
    // The engine and the instance ID counter have to be ready before the first object is created,
    // and the device has to be set before meshes are loaded.
    InitializeEngine();
    Object::InitializeInstanceIDCounter();
    static GfxDeviceNull device;
    SetGfxDevice(&device);

    char folder[] = "/tmp/mirel-mesh-bench-XXXXXX";
    // mkdtemp writes the generated name over the X characters, so folder must be a writable array
    // and the path can be built only after this call.
    if (mkdtemp(folder) == nullptr)
        return 1;
    const std::string path = std::string(folder) + "/sharedassets0.assets";
    {
        // The source mesh lives only inside this block. It is deleted once the file is written, so
        // the count in the load loop sees loaded meshes alone.
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
        FillMesh(*mesh);
        // Each triangle has three 2-byte indices, so the index buffer must hold 99,999 * 6 =
        // 599,994 bytes.
        if (mesh->GetVertexCount() != kVertexCount || mesh->GetIndexBuffer().size() != 99999u * 6)
        {
            std::printf("the mesh was not built (%u vertices, %zu index bytes)\n", mesh->GetVertexCount(), mesh->GetIndexBuffer().size());
            return 1;
        }
        DataBuilder::SerializedFileDescription description;
        description.objects.push_back(DataBuilder::ObjectDescription{.pathID = 1, .object = mesh, .classID = 0, .rawData = {}});
        description.dataAlignment = 8;
        if (!DataBuilder::WriteSerializedFile(description, path))
            return 1;
        DeleteObjectWithLabel(mesh);
    }
    const size_t fileSize = static_cast<size_t>(GetFileLength(path));
    // Allocated once before the passes, so the raw read is timed without the cost of the
    // allocation.
    std::vector<uint8_t> buffer(fileSize);

    double raw = 1e30, load = 1e30, integrate = 1e30;
    for (int pass = 0; pass < kPasses; ++pass)
    {
        auto start = std::chrono::steady_clock::now();
        ReadFromFile(path, buffer.data(), fileSize);
        raw = std::min(raw, Seconds(start));

        // Each pass gets a fresh manager, built outside the timed sections, so no pass profits
        // from a file that an earlier manager had already opened.
        PathNamePersistentManager manager(0, 2);
        manager.GetRemapper().EnsureMinimumInstanceID();
        start = std::chrono::steady_clock::now();
        manager.LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, true, nullptr);
        load = std::min(load, Seconds(start));
        start = std::chrono::steady_clock::now();
        manager.IntegrateAllThreadedObjects();
        integrate = std::min(integrate, Seconds(start));

        dynamic_array<Object*> meshes;
        Object::FindAllDerivedObjects(ClassID(Mesh), &meshes, false);
        // More than one mesh would mean that something survived the previous pass, and none that
        // the load failed. Either way the timings would be meaningless, so the run stops.
        if (meshes.size() != 1 || static_cast<Mesh*>(meshes[0])->GetVertexCount() != kVertexCount)
        {
            std::printf("the load gave %zu meshes\n", meshes.size());
            return 1;
        }
        DeleteAllMeshes();
        manager.UnloadStream(path);
    }
    std::printf("mesh file: %zu bytes, %u vertices\n", fileSize, kVertexCount);
    std::printf("raw read:  %.3f ms (%.0f MB/s)\n", raw * 1e3, fileSize / raw / 1e6);
    std::printf("load:      %.3f ms (%.0f MB/s), %.2fx the raw read\n", load * 1e3, fileSize / load / 1e6, load / raw);
    // The two minima are taken separately and may come from different passes, so their sum can be
    // lower than the time of any single pass.
    std::printf("load + integration (AfterLoad): %.3f ms, %.2fx the raw read\n", (load + integrate) * 1e3, (load + integrate) / raw);

    // The batching transform: position, normal, uv0 and uv1 (12 bytes copied), one stream.
    VertexData data;
    const uint32_t mask = kVertexChannelMaskVertex | kVertexChannelMaskNormal | kVertexChannelMaskTexCoord0 | kVertexChannelMaskColor;
    data.Resize(kVertexCount, mask, kDefaultStreamMasks, kFullPrecisionFormats);
    for (size_t i = 0; i + 4 <= data.GetDataSize(); i += 4)
    {
        const float value = std::cos(float(i));
        std::memcpy(data.GetDataPtr() + i, &value, 4);
    }
    // The array is indexed by channel number and filled for every channel, including those the
    // mask leaves out.
    StrideIterator channels[kVertexChannelCount];
    for (int c = 0; c < kVertexChannelCount; ++c)
        channels[c] = data.GetChannelIterator(c);
    Matrix4x4f matrix;
    matrix.SetTRS(Vector3f(1, 2, 3), Quaternionf(0.1f, 0.2f, 0.3f, 0.927f), Vector3f(2, 2, 2));
    // All three variants write into this one buffer, so they share the same output memory and none
    // pays for an allocation.
    std::vector<uint8_t> out(size_t(kVertexCount) * 36 + 16);
    double fast = 1e30, generic = 1e30, plain = 1e30;
    for (int pass = 0; pass < kPasses * 3; ++pass)
    {
        auto start = std::chrono::steady_clock::now();
        // The last argument is all that differs between the two timed calls: false takes the fast
        // path, true the generic one.
        TransformVertices(channels, kVertexCount, matrix, out.data(), false);
        fast = std::min(fast, Seconds(start));
        start = std::chrono::steady_clock::now();
        TransformVertices(channels, kVertexCount, matrix, out.data(), true);
        generic = std::min(generic, Seconds(start));
        start = std::chrono::steady_clock::now();
        // Reads from the start of the buffer with stream 0's stride, which relies on all the
        // channels being interleaved in that one stream.
        PlainLoop(data.GetDataPtr(), data.GetStream(0).stride, kVertexCount, matrix, out.data());
        plain = std::min(plain, Seconds(start));
    }
    // The rate is in vertices, but the ratio is of times, so below 1 means faster than the plain
    // loop. For example, 0.2 ms against 0.4 ms prints 500.0 M vertices/s and 0.50x.
    std::printf("TransformVertices fast path: %.1f M vertices/s, %.2fx the plain loop's time\n", kVertexCount / fast / 1e6, fast / plain);
    std::printf("TransformVertices generic path: %.1f M vertices/s, %.2fx the plain loop's time\n", kVertexCount / generic / 1e6, generic / plain);
    std::printf("plain loop: %.1f M vertices/s\n", kVertexCount / plain / 1e6);

    // The file goes first because rmdir removes only an empty folder.
    unlink(path.c_str());
    rmdir(folder);
    SetGfxDevice(nullptr);
    return 0;
}
