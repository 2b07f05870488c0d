// CPU skinning of 100,000 vertices with 4 bones per vertex (32 bones, random weights), in
// vertices per second, best of several passes:
//   the vector path (DeformSkinnedMeshNeon: SSE kernels) against a scalar reference (the
//   arithmetic written out, vectorisers off) and against the generic kernels
//   (DeformSkinnedMeshGeneric, whatever the compiler makes of them) on the same vertices in the
//   same run, for each channel set (positions; + normals; + normals and tangents), on one
//   thread; all three must give the same bits;
//   the same vertices cut into meshes of one job each, as the graphics device's skinning pass
//   submits them, on a job scheduler with 1 and with 4 worker threads: 16 meshes skinned by the
//   workers alone (the main thread waits without taking jobs), 16 meshes with the main thread
//   running unclaimed jobs in WaitForGroup (as EndSkinning does), and 128 meshes by the workers
//   alone; with the number of distinct threads that ran the jobs of the last pass.
#include "Runtime/Filters/Mesh/Skinning/MeshSkinning.h"

#include "bench/SkinningBaselineScalar.h"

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
    std::thread::id thread; // who ran it in the last pass
};

int32_t CountedSkinJob(void* userData)
{
    CountedJob* job = static_cast<CountedJob*>(userData);
    job->thread = std::this_thread::get_id();
    const int32_t result = SkinMeshJob(job->info);
    job->done->fetch_add(1, std::memory_order_release);
    return result;
}

struct PassResult
{
    double seconds;
    int threads; // distinct threads that ran jobs in the last pass
};

// One skinning pass over meshCount meshes, one job each. workersOnly: the main thread waits for
// the workers to finish every job before WaitForGroup (which would run unclaimed jobs itself, as
// the graphics device's EndSkinning lets it).
PassResult SkinOnWorkers(int workers, int meshCount, bool workersOnly, const SkinSource& source, const Layout& layout, std::vector<uint8_t>& out)
{
    JobScheduler scheduler(workers, JobScheduler::kDefaultGroupCount, -1);
    const int perMesh = kVertexCount / meshCount;
    std::vector<SkinMeshInfo> records;
    for (int m = 0; m < meshCount; ++m)
        records.push_back(source.Record(layout, m * perMesh, m + 1 == meshCount ? kVertexCount - m * perMesh : perMesh, out.data()));
    std::atomic<int> done{0};
    std::vector<CountedJob> jobs;
    for (SkinMeshInfo& record : records)
        jobs.push_back({&record, &done, {}});
    PassResult result;
    result.seconds = BestSeconds([&] {
        done.store(0);
        const int group = scheduler.BeginGroup(meshCount);
        for (CountedJob& job : jobs)
            scheduler.SubmitJob(group, CountedSkinJob, &job, nullptr);
        while (workersOnly && done.load(std::memory_order_acquire) != meshCount)
            std::this_thread::yield();
        scheduler.WaitForGroup(group);
    });
    std::vector<std::thread::id> threads;
    for (const CountedJob& job : jobs)
        threads.push_back(job.thread);
    std::sort(threads.begin(), threads.end());
    result.threads = static_cast<int>(std::unique(threads.begin(), threads.end()) - threads.begin());
    for (SkinMeshInfo& record : records)
        record.Release();
    return result;
}
} // namespace

int main()
{
    const SkinSource source;
    std::printf("CPU skinning: %d vertices, 4 bones per vertex, %d bones; best of %d passes\n", kVertexCount, kBoneCount, kPasses);
    std::printf("%-30s %14s %14s %14s %10s %10s %6s\n", "channels", "vector Mv/s", "generic Mv/s", "scalar Mv/s", "vec/scal", "vec/gen", "same");
    for (const Layout& layout : kLayouts)
    {
        const size_t bytes = static_cast<size_t>(kVertexCount) * layout.stride;
        std::vector<uint8_t> vectorOut(bytes), genericOut(bytes), scalarOut(bytes);
        SkinMeshInfo vectorRecord = source.Record(layout, 0, kVertexCount, vectorOut.data());
        SkinMeshInfo genericRecord = source.Record(layout, 0, kVertexCount, genericOut.data());
        const double vectorSeconds = BestSeconds([&] { DeformSkinnedMeshNeon(vectorRecord); });
        const double genericSeconds = BestSeconds([&] { DeformSkinnedMeshGeneric(genericRecord); });
        const double scalarSeconds = BestSeconds([&] {
            ScalarSkin4Bones(source.bones[0].GetPtr(), source.vertices.data(), source.influences.data(), reinterpret_cast<float*>(scalarOut.data()),
                             kVertexCount, layout.stride / 4);
        });
        vectorRecord.Release();
        genericRecord.Release();
        const bool same = vectorOut == genericOut && vectorOut == scalarOut;
        std::printf("%-30s %14.1f %14.1f %14.1f %10.2f %10.2f %6s\n", layout.name, kVertexCount / vectorSeconds / 1e6, kVertexCount / genericSeconds / 1e6,
                    kVertexCount / scalarSeconds / 1e6, scalarSeconds / vectorSeconds, genericSeconds / vectorSeconds, same ? "yes" : "NO");
    }

    const Layout& full = kLayouts[2];
    std::vector<uint8_t> out(static_cast<size_t>(kVertexCount) * full.stride);
    std::printf("\nThe same vertices (%s) as meshes of one job each on the job scheduler:\n", full.name);
    std::printf("%-40s %14s %14s %8s %16s\n", "", "1 worker", "4 workers", "ratio", "threads used");
    struct Row
    {
        const char* name;
        int meshes;
        bool workersOnly;
    } rows[] = {
        {"16 meshes, workers only", 16, true},
        {"16 meshes, main thread helps in wait", 16, false},
        {"128 meshes, workers only", 128, true},
    };
    for (const Row& row : rows)
    {
        const PassResult one = SkinOnWorkers(1, row.meshes, row.workersOnly, source, full, out);
        const PassResult four = SkinOnWorkers(4, row.meshes, row.workersOnly, source, full, out);
        std::printf("%-40s %8.1f Mv/s %8.1f Mv/s %8.2f %10d / %d\n", row.name, kVertexCount / one.seconds / 1e6, kVertexCount / four.seconds / 1e6,
                    one.seconds / four.seconds, one.threads, four.threads);
    }
    std::printf("(%u processors)\n", std::thread::hardware_concurrency());
    return 0;
}
