// The animator's two passes: job groups on the job scheduler (one job per animator, each
// touching only its own animator's records and, in the pose write, its own bound transforms'
// local values) and the main-thread steps between them (root motion, script messages, the
// transform-changed messages).
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorManager.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Animation/Clips/TorvaneSupport.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/torvane/ControllerEval.h"
#include "Runtime/torvane/ControllerRecords.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>
#include <xmmintrin.h>

using namespace torvane;

namespace
{
    // Flags of the controller scratch read by the animator.
    constexpr int kIKPassRequested = 0;
    constexpr int kPoseNeedsWriting = 1;

    // Animated-channel bits of a node (bits 12 to 14, 16 to 19, 20 to 22 of its channel word).
    constexpr uint32_t kPositionBits = 0x7u << 12;
    constexpr uint32_t kRotationBits = 0xFu << 16;
    constexpr uint32_t kScaleBits = 0x7u << 20;

    // Flags of the transform-changed message after a pose write: position, rotation and scale.
    constexpr int kPoseChangedFlags = 11;

    Vector3f Rotate(const float4& q, const float4& v)
    {
        // v + 2 w (u x v) + 2 u x (u x v), u the vector part of q.
        const float cx = q.y * v.z - q.z * v.y, cy = q.z * v.x - q.x * v.z, cz = q.x * v.y - q.y * v.x;
        const float dx = q.y * cz - q.z * cy, dy = q.z * cx - q.x * cz, dz = q.x * cy - q.y * cx;
        return Vector3f(v.x + 2.0f * (q.w * cx + dx), v.y + 2.0f * (q.w * cy + dy), v.z + 2.0f * (q.w * cz + dz));
    }

    // q / |q|, the identity when |q| is not above 1e-30 (or not a number). The squares are
    // summed one after the other in the order x, y, z, w, and the four quotients are one
    // four-lane division: each lane rounds as its own division would.
    Quaternionf NormalizedOrIdentity(const float4& q)
    {
        const __m128 v = _mm_loadu_ps(&q.x);
        const __m128 squares = _mm_mul_ps(v, v);
        __m128 sum = _mm_add_ss(squares, _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(1, 1, 1, 1)));
        sum = _mm_add_ss(sum, _mm_movehl_ps(squares, squares));
        sum = _mm_add_ss(sum, _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(3, 3, 3, 3)));
        const __m128 length = _mm_sqrt_ss(sum);
        if (!(_mm_cvtss_f32(length) > 1e-30f))
            return Quaternionf::identity;
        alignas(16) float r[4];
        _mm_store_ps(r, _mm_div_ps(v, _mm_shuffle_ps(length, length, _MM_SHUFFLE(0, 0, 0, 0))));
        return Quaternionf(r[0], r[1], r[2], r[3]);
    }

    Transform* TransformOf(Animator& animator)
    {
        GameObject* gameObject = animator.GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    }
}

struct AnimatorPasses
{
    typedef int32_t (*Job)(void* animator);

    // The animators of one group split into chunks of neighbours, each thread that runs the
    // group's jobs (every worker and the waiter) with chunks of its own: the same ones in every
    // group and every frame while the list stays the same, so that an animator's records and
    // transforms stay in the caches of the processor that used them last instead of moving to
    // whichever thread took the animator. A thread that is done with its own chunks takes the
    // others' that nobody has begun, from the back of each thread's run (their owners go from the
    // front): a thread that comes late or loses its processor holds up one chunk at most.
    struct ChunkedRun
    {
        static constexpr int kMaxChunks = 256;
        static constexpr int kChunksPerHome = 8;

        Animator* const* animators = nullptr;
        int count = 0;
        Job job = nullptr;
        int homes = 0;          // threads with chunks of their own: the workers, then the waiter
        int chunksPerHome = 0;
        int chunkSize = 0;
        int chunkCount = 0;
        std::atomic<uint8_t> taken[kMaxChunks];

        void RunChunk(int chunk)
        {
            const int end = std::min(count, (chunk + 1) * chunkSize);
            for (int i = chunk * chunkSize; i < end; ++i)
                job(animators[i]);
        }

        bool Take(int chunk) { return chunk < chunkCount && taken[chunk].load(std::memory_order_relaxed) == 0 && taken[chunk].exchange(1, std::memory_order_acq_rel) == 0; }

        // Run by as many jobs as there are homes; any thread may run any number of them.
        static int32_t RunChunks(void* data)
        {
            ChunkedRun& run = *static_cast<ChunkedRun*>(data);
            const int worker = JobScheduler::GetCurrentWorkerIndex();
            const int home = worker >= 0 ? worker % run.homes : run.homes - 1;
            for (int chunk = home * run.chunksPerHome; chunk < (home + 1) * run.chunksPerHome; ++chunk)
                if (run.Take(chunk))
                    run.RunChunk(chunk);
            for (int other = 1; other < run.homes; ++other)
            {
                const int owner = (home + other) % run.homes;
                for (int chunk = (owner + 1) * run.chunksPerHome - 1; chunk >= owner * run.chunksPerHome; --chunk)
                    if (run.Take(chunk))
                        run.RunChunk(chunk);
            }
            return 0;
        }
    };

    // The animators' jobs on the scheduler's threads, each animator on the thread it ran on the
    // time before (see ChunkedRun); waited for (the waiting thread runs jobs too). Without a
    // scheduler, without workers or without a free group, the jobs run here one after the other.
    static void RunGroup(const std::vector<Animator*>& animators, Job job)
    {
        if (animators.empty())
            return;
        JobScheduler* scheduler = GetJobScheduler();
        const int homes = scheduler != nullptr ? scheduler->GetWorkerCount() + 1 : 1;
        const int group = homes > 1 && animators.size() > 1 ? scheduler->BeginGroup(homes) : -1;
        if (group < 0)
        {
            for (Animator* animator : animators)
                job(animator);
            return;
        }
        ChunkedRun run;
        run.animators = animators.data();
        run.count = static_cast<int>(animators.size());
        run.job = job;
        run.homes = homes;
        // Fewer chunks a home when there are few animators, so that they spread over the homes.
        run.chunksPerHome = std::max(1, std::min({ChunkedRun::kChunksPerHome, ChunkedRun::kMaxChunks / homes, (run.count + homes - 1) / homes}));
        const int chunks = std::min(run.count, homes * run.chunksPerHome);
        run.chunkSize = (run.count + chunks - 1) / chunks;
        run.chunkCount = (run.count + run.chunkSize - 1) / run.chunkSize;
        for (int chunk = 0; chunk < run.chunkCount; ++chunk)
            run.taken[chunk].store(0, std::memory_order_relaxed);
        for (int i = 0; i < homes; ++i)
            scheduler->SubmitJob(group, &ChunkedRun::RunChunks, &run, nullptr);
        scheduler->WaitForGroup(group);
    }

    static int32_t FirstPassJob(void* data)
    {
        Animator& a = *static_cast<Animator*>(data);
        a.m_DeltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
        a.m_DeltaRotation = Quaternionf::identity;
        const PelmorDefinition& pelmor = *a.m_PelmorDefinition;
        EvaluateStateMachines(pelmor, *a.m_UpdateArgs, *a.m_PoseResult, *a.m_RuntimeState, *a.m_PelmorScratch, a.m_ControllerDefinition);
        EvaluateLayers(pelmor, *a.m_UpdateArgs, *a.m_PoseResult, *a.m_RuntimeState, *a.m_PelmorScratch, a.m_ControllerDefinition, a.m_ClipTable,
                       a.m_ScratchTable);
        // The update's root motion in world space, turned by the root rotation it starts from.
        float4 translation = a.m_PoseResult->m_RootMotionX.t;
        if (a.m_Humanoid)
        {
            const float scale = pelmor.m_Human.Get()->m_Scale;
            translation = float4 {translation.x * scale, translation.y * scale, translation.z * scale, 0.0f};
        }
        a.m_DeltaPosition = Rotate(a.m_RuntimeState->m_RootX.q, translation);
        const float4& q = a.m_PoseResult->m_RootMotionX.q;
        a.m_DeltaRotation = Quaternionf(q.x, q.y, q.z, q.w);
        AccumulateRootMotion(pelmor, *a.m_UpdateArgs, *a.m_PoseResult, *a.m_RuntimeState, *a.m_PelmorScratch, a.m_ControllerDefinition);
        return 0;
    }

    static int32_t HumanPoseJob(void* data)
    {
        Animator& a = *static_cast<Animator*>(data);
        RetargetHumanPose(*a.m_PelmorDefinition, *a.m_UpdateArgs, *a.m_PoseResult, *a.m_RuntimeState, *a.m_PelmorScratch, a.m_ControllerDefinition);
        return 0;
    }

    static int32_t HumanIKJob(void* data)
    {
        Animator& a = *static_cast<Animator*>(data);
        if (a.m_ControllerScratch->m_Flags[kIKPassRequested] == 0)
            return 0;
        ApplyHumanIK(*a.m_PelmorDefinition, *a.m_UpdateArgs, *a.m_PoseResult, *a.m_RuntimeState, *a.m_PelmorScratch, a.m_ControllerDefinition);
        return 0;
    }

    // The bound transforms of each animator resolved on the main thread (the instance-ID map is
    // read without its lock only there), for the pose-write jobs. Targets resolved earlier, all
    // found, are kept while the map has lost no entry since: each ID then still names the same
    // transform.
    static void ResolveWriteTargets(const std::vector<Animator*>& animators)
    {
        const InstanceIDMap* map = Object::GetInstanceIDMap();
        const uint64_t erasures = map != nullptr ? map->GetErasureCount() : 0;
        for (Animator* a : animators)
        {
            if (a->m_WriteTargetsValid && a->m_WriteTargetsMap == map && a->m_WriteTargetsErasures == erasures &&
                a->m_WriteTargets.size() == a->m_BoundTransforms.size())
                continue;
            a->m_WriteTargets.resize(a->m_BoundTransforms.size());
            bool found = map != nullptr;
            for (size_t i = 0; i < a->m_BoundTransforms.size(); ++i)
            {
                a->m_WriteTargets[i] = i == 0 ? nullptr : CastToTransform(Object::FindByInstanceID(a->m_BoundTransforms[i]));
                found = found && (i == 0 || a->m_WriteTargets[i] != nullptr);
            }
            a->m_WriteTargetsMap = map;
            a->m_WriteTargetsErasures = erasures;
            a->m_WriteTargetsValid = found;
        }
    }

    static int32_t PoseWriteJob(void* data)
    {
        Animator& a = *static_cast<Animator*>(data);
        if (a.m_ControllerScratch->m_Flags[kPoseNeedsWriting] == 0 || a.m_BoundTransforms.size() < 2)
            return 0;
        if (a.m_Humanoid)
            WriteHumanToSkeleton(*a.m_PelmorDefinition, *a.m_UpdateArgs, *a.m_PoseResult, *a.m_RuntimeState, *a.m_PelmorScratch,
                                 a.m_ControllerDefinition);
        const RigPose& pose = *a.m_PoseResult->m_Pose;
        const uint32_t* channels = a.m_PelmorScratch->m_NodeChannels;
        const size_t count = std::min(a.m_BoundTransforms.size(), a.m_WriteTargets.size());
        // The root (entry 0) is never written.
        for (size_t i = 1; i < count; ++i)
        {
            const uint32_t node = static_cast<uint32_t>(a.m_BoundNodes[i]);
            if (node >= pose.m_Count)
                continue;
            const uint32_t bits = channels[node];
            if ((bits & (kPositionBits | kRotationBits | kScaleBits)) == 0)
                continue;
            Transform* transform = a.m_WriteTargets[i];
            if (transform == nullptr)
                continue;
            const xform& x = pose.m_X[node];
            if (bits & kPositionBits)
                *transform->GetLocalPositionAddress() = Vector3f(x.t.x, x.t.y, x.t.z);
            if (bits & kRotationBits)
            {
                *transform->GetLocalRotationAddress() = NormalizedOrIdentity(x.q);
                transform->LocalRotationWritten();
            }
            if (bits & kScaleBits)
            {
                *transform->GetLocalScaleAddress() = Vector3f(x.s.x, x.s.y, x.s.z);
                transform->RecalculateTransformType();
            }
        }
        return 0;
    }

    static void WritePoses(const std::vector<Animator*>& animators)
    {
        ResolveWriteTargets(animators);
        RunGroup(animators, &PoseWriteJob);
        Transform::LocalPosesWrittenDirectly();
        for (Animator* a : animators)
        {
            uint8_t& needsWriting = a->m_ControllerScratch->m_Flags[kPoseNeedsWriting];
            if (needsWriting == 0)
                continue;
            a->SendTransformChangedToRootChildren();
            needsWriting = 0;
        }
    }
};

void Animator::ApplyRootMotion()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    if (gameObject->GetSupportedMessages() & kSupportsAnimatorMove)
    {
        // A script takes over the root motion.
        MessageData data;
        gameObject->SendMessageToComponents(kOnAnimatorMove, data);
    }
    else if (m_ApplyRootMotion)
    {
        AnimatorMoveRecord record;
        record.deltaPosition = m_DeltaPosition;
        record.rotation = m_RuntimeState != nullptr ? NormalizedOrIdentity(m_RuntimeState->m_RootX.q) : Quaternionf::identity;
        record.gravityWeight = m_ControllerState != nullptr && m_PoseResult != nullptr ? m_PoseResult->m_GravityWeight : 0.0f;
        record.handled = 0;
        MessageData data;
        data.parameterClass = kAnimatorMoveMessageParameter;
        data.data = reinterpret_cast<intptr_t>(&record);
        gameObject->SendMessageToComponents(kOnAnimatorMoveBuiltin, data);
        if (record.handled == 0)
        {
            if (Transform* transform = TransformOf(*this))
            {
                const float4 t = m_RuntimeState != nullptr ? m_RuntimeState->m_RootX.t : float4 {0.0f, 0.0f, 0.0f, 0.0f};
                transform->SetPositionAndRotationUnnormalized(Vector3f(t.x, t.y, t.z), record.rotation);
            }
        }
    }
    // A script's message may have released the bindings.
    Transform* transform = TransformOf(*this);
    if (transform != nullptr && m_RuntimeState != nullptr)
    {
        Vector3f position;
        Quaternionf rotation;
        transform->GetWorldPose(position, rotation);
        m_RuntimeState->m_RootX.t = float4 {position.x, position.y, position.z, 0.0f};
        m_RuntimeState->m_RootX.q = float4 {rotation.x, rotation.y, rotation.z, rotation.w};
    }
}

void Animator::SendTransformChangedToRootChildren()
{
    Transform* root = TransformOf(*this);
    if (root == nullptr)
        return;
    for (int i = 0; i < root->GetChildrenCount(); ++i)
        if (Transform* child = root->GetChild(i))
            child->SendTransformChanged(kPoseChangedFlags);
}

void Animator::BatchUpdate(Animator* const* animators, int count, float deltaTime, bool firstPass, bool secondPass)
{
    if (firstPass)
    {
        AnimatorStepList bound;
        for (int i = 0; i < count; ++i)
            if (animators[i]->IsBound())
                bound->push_back(animators[i]);
        for (Animator* a : *bound)
            a->m_UpdateArgs->m_DeltaTime = deltaTime * a->m_Speed;
        AnimatorPasses::RunGroup(*bound, &AnimatorPasses::FirstPassJob);
        for (Animator* a : *bound)
            if (a->HasBindings())
                a->ApplyRootMotion();
    }
    if (!secondPass)
        return;

    AnimatorStepList visibleList, humanoidList;
    std::vector<Animator*>& visible = *visibleList;
    std::vector<Animator*>& humanoids = *humanoidList;
    uint32_t layers = 0;
    for (int i = 0; i < count; ++i)
    {
        Animator* a = animators[i];
        if (!a->HasBindings() || !a->m_Visible)
            continue;
        visible.push_back(a);
        layers = std::max(layers, a->m_LayerCount);
        if (a->m_Humanoid)
        {
            humanoids.push_back(a);
            a->m_ControllerScratch->m_Flags[kIKPassRequested] = 1;
        }
        a->m_ControllerScratch->m_Flags[kPoseNeedsWriting] = 1;
    }

    if (!humanoids.empty())
    {
        AnimatorPasses::RunGroup(humanoids, &AnimatorPasses::HumanPoseJob);
        AnimatorPasses::RunGroup(humanoids, &AnimatorPasses::HumanIKJob);
        AnimatorPasses::WritePoses(humanoids);
        // One IK step per layer index: the layers that ask for one let scripts set goals.
        for (uint32_t layer = 0; layer < layers; ++layer)
        {
            AnimatorStepList steppingList;
            std::vector<Animator*>& stepping = *steppingList;
            for (Animator* a : humanoids)
            {
                if (!a->HasBindings())
                    continue;
                const bool asks = layer < a->m_LayerCount && a->m_ControllerDefinition->m_LayerArray[layer].Get()->m_IKPass != 0;
                if (asks)
                {
                    if (GameObject* gameObject = a->GetGameObjectPtr(); gameObject != nullptr && (gameObject->GetSupportedMessages() & kSupportsAnimatorIK))
                    {
                        MessageData data;
                        data.SetInt(static_cast<int>(layer));
                        gameObject->SendMessageToComponents(kOnAnimatorIK, data);
                    }
                }
                // A script's message may have released the bindings.
                if (!a->HasBindings())
                    continue;
                a->m_ControllerScratch->m_Flags[kIKPassRequested] = asks ? 1 : 0;
                a->m_ControllerScratch->m_Flags[kPoseNeedsWriting] = asks ? 1 : 0;
                stepping.push_back(a);
            }
            AnimatorPasses::RunGroup(stepping, &AnimatorPasses::HumanIKJob);
            AnimatorPasses::WritePoses(stepping);
        }
    }

    AnimatorStepList writingList;
    std::vector<Animator*>& writing = *writingList;
    for (Animator* a : visible)
        if (a->HasBindings())
            writing.push_back(a);
    AnimatorPasses::WritePoses(writing);
    if (deltaTime != 0.0f)
        for (Animator* a : writing)
            a->m_RuntimeState->m_FirstUpdate = 0;
}

void Animator::SetVisible(bool visible)
{
    const bool wasVisible = m_Visible;
    m_Visible = visible;
    if (wasVisible || !visible || !IsWorldRunning())
        return;
    if (m_RuntimeState == nullptr)
        return;
    const bool forced = m_RuntimeState->m_FirstUpdate != 0;
    m_RuntimeState->m_FirstUpdate = 1;
    const TimeManager* time = GetTimeManagerPtr();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    Animator* self = this;
    BatchUpdate(&self, 1, deltaTime, forced, true);
}
