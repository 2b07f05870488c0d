// CPU skinning of 100,000 vertices with 4 bones per vertex (32 bones, random weights), in
// vertices per second, best of several passes:
//   the vector path (DeformSkinnedMeshNeon: SSE kernels) against the generic scalar kernels
//   (DeformSkinnedMeshGeneric) on the same records in the same run, for each channel set
//   (positions; + normals; + normals and tangents), on one thread;
//   the same vertices cut into 16 meshes of 6,250 vertices, one job each as the graphics
//   device's skinning pass submits them, skinned by the job scheduler's workers alone with 1
//   and with 4 worker threads (the main thread waits without taking jobs).
#include "Runtime/Filters/Mesh/MeshSkinning.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/SkinningKernels.h"
#include "Runtime/Threads/JobScheduler.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr int kVertexCount = 100000;
constexpr int kBoneCount = 32;
constexpr int kMeshCount = 16;
constexpr int kPasses = 25;

struct Layout
{
    const char* name;
    int stride;
    bool normals;
    bool tangents;
};
const Layout kLayouts[] = {
    {"positions", 12, false, false},
    {"positions, normals", 24, true, false},
    {"positions, normals, tangents", 40, true, true},
};

struct SkinSource
{
    std::vector<Matrix4x4f> bones;
    std::vector<float> vertices; // 40 bytes a vertex; the smaller layouts use its first bytes
    std::vector<BoneInfluence> influences;

    SkinSource()
    {
        std::mt19937 engine(48);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f), weight(0.0f, 1.0f);
        std::uniform_int_distribution<int> bone(0, kBoneCount - 1);
        bones.resize(kBoneCount);
        for (Matrix4x4f& m : bones)
            for (float& f : m.m_Data)
                f = value(engine);
        vertices.resize(static_cast<size_t>(kVertexCount) * 10);
        for (float& f : vertices)
            f = value(engine) * 10.0f;
        influences.resize(kVertexCount);
        for (BoneInfluence& i : influences)
        {
            float sum = 0;
            for (int b = 0; b < 4; ++b)
            {
                i.weight[b] = weight(engine);
                i.boneIndex[b] = bone(engine);
                sum += i.weight[b];
            }
            for (float& w : i.weight)
                w /= sum;
        }
    }

    // A record for vertices [first, first + count) in the layout, into out (same layout).
    SkinMeshInfo Record(const Layout& layout, int first, int count, uint8_t* out) const
    {
        SkinMeshInfo info;
        info.AllocateBoneMatrices(kBoneCount);
        std::memcpy(info.skinMatrices, bones.data(), sizeof(Matrix4x4f) * kBoneCount);
        info.bonesPerVertex = 4;
        info.influences = influences.data() + first;
        info.inVertices = reinterpret_cast<const uint8_t*>(vertices.data()) + static_cast<size_t>(first) * layout.stride;
        info.outVertices = out + static_cast<size_t>(first) * layout.stride;
        info.inStride = info.outStride = layout.stride;
        info.normalOffset = 12;
        info.tangentOffset = 24;
        info.skinNormals = layout.normals;
        info.skinTangents = layout.tangents;
        info.vertexCount = count;
        return info;
    }
};

template<class F>
double BestSeconds(F&& pass)
{
    double best = 1e9;
    for (int p = 0; p < kPasses; ++p)
    {
        const auto start = std::chrono::steady_clock::now();
        pass();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

struct CountedJob
{
    SkinMeshInfo* info;
    std::atomic<int>* done;
};

int32_t CountedSkinJob(void* userData)
{
    CountedJob* job = static_cast<CountedJob*>(userData);
    const int32_t result = SkinMeshJob(job->info);
    job->done->fetch_add(1, std::memory_order_release);
    return result;
}

// One skinning pass over the meshes on the scheduler's workers; the main thread only waits.
double WorkerSeconds(int workers, const SkinSource& source, const Layout& layout, std::vector<uint8_t>& out)
{
    JobScheduler scheduler(workers, JobScheduler::kDefaultGroupCount, -1);
    const int perMesh = kVertexCount / kMeshCount;
    std::vector<SkinMeshInfo> records;
    for (int m = 0; m < kMeshCount; ++m)
        records.push_back(source.Record(layout, m * perMesh, perMesh, out.data()));
    std::atomic<int> done{0};
    std::vector<CountedJob> jobs;
    for (SkinMeshInfo& record : records)
        jobs.push_back({&record, &done});
    const double seconds = BestSeconds([&] {
        done.store(0);
        const int group = scheduler.BeginGroup(kMeshCount);
        for (CountedJob& job : jobs)
            scheduler.SubmitJob(group, CountedSkinJob, &job, nullptr);
        while (done.load(std::memory_order_acquire) != kMeshCount)
            std::this_thread::yield();
        scheduler.WaitForGroup(group);
    });
    for (SkinMeshInfo& record : records)
        record.Release();
    return seconds;
}
} // namespace

int main()
{
    const SkinSource source;
    std::printf("CPU skinning: %d vertices, 4 bones per vertex, %d bones; best of %d passes\n", kVertexCount, kBoneCount, kPasses);
    std::printf("%-30s %16s %16s %8s %10s\n", "channels", "vector Mvert/s", "generic Mvert/s", "ratio", "same bits");
    for (const Layout& layout : kLayouts)
    {
        std::vector<uint8_t> vectorOut(static_cast<size_t>(kVertexCount) * layout.stride), genericOut(vectorOut.size());
        SkinMeshInfo vectorRecord = source.Record(layout, 0, kVertexCount, vectorOut.data());
        SkinMeshInfo genericRecord = source.Record(layout, 0, kVertexCount, genericOut.data());
        const double vectorSeconds = BestSeconds([&] { DeformSkinnedMeshNeon(vectorRecord); });
        const double genericSeconds = BestSeconds([&] { DeformSkinnedMeshGeneric(genericRecord); });
        vectorRecord.Release();
        genericRecord.Release();
        const bool same = vectorOut == genericOut;
        std::printf("%-30s %16.1f %16.1f %8.2f %10s\n", layout.name, kVertexCount / vectorSeconds / 1e6, kVertexCount / genericSeconds / 1e6,
                    genericSeconds / vectorSeconds, same ? "yes" : "NO");
    }

    const Layout& full = kLayouts[2];
    std::vector<uint8_t> out(static_cast<size_t>(kVertexCount) * full.stride);
    std::printf("\n%d meshes of %d vertices (%s), one job each, on the scheduler's workers:\n", kMeshCount, kVertexCount / kMeshCount, full.name);
    const double one = WorkerSeconds(1, source, full, out);
    const double four = WorkerSeconds(4, source, full, out);
    std::printf("  1 worker:  %8.1f Mvert/s\n", kVertexCount / one / 1e6);
    std::printf("  4 workers: %8.1f Mvert/s\n", kVertexCount / four / 1e6);
    std::printf("  4 workers against 1: %.2fx (%u processors)\n", one / four, std::thread::hardware_concurrency());
    return 0;
}
