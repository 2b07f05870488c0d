// Characters per frame: 50 skinned characters, each an Animation component playing a looping
// clip on 24 bones (rotation and position curves of 30 keys) and a skinned mesh renderer of
// 1,200 vertices (four influences, positions and normals) over those bones, run through the
// player loop on an OpenGL ES 2.0 pbuffer device with a camera that sees them all, skinning on
// the job scheduler's workers into the device's buffers. The
// engine starts over a Data folder written by the data builder, as the player starts. Printed:
// the frame's CPU time, the animation step's and the skinning step's share of it (the player
// loop's own step timings), and frames per second. A figure, no goal.
//
// With --animator each character is an Animator instead (its rig and controller made in code by
// the animator tests' tool: the same bones, one layer playing the same motion as a dense clip of
// the 30 keys, looping), advanced by the animator manager's two passes on the job scheduler.
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/Linux/MachTimebase.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/AnimationState.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "tests/Runtime/Animation/AnimatorTestTool.h"
#include "tests/Support/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kCharacters = 50;
constexpr int kBones = 24;
constexpr int kKeys = 30;
constexpr int kRings = 50;            // vertex rings along the body
constexpr int kRingVertices = 24;     // kRings * kRingVertices = 1,200 vertices
constexpr float kClipLength = 1.0f;
constexpr int kWarmUpFrames = 30;
constexpr int kMeasuredFrames = 300;
constexpr int kRounds = 3;

Transform* s_WatchedBone = nullptr;   // a bone of the first character, checked for movement

// A tube standing on the origin, one unit a bone high; each ring follows the two bones nearest
// to it with four influences. Null when the mesh refuses it. Lives to the end of the run.
Mesh* MakeBodyMesh()
{
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<Vector3f> positions, normals;
    std::vector<BoneInfluence> weights;
    for (int ring = 0; ring < kRings; ++ring)
    {
        const float height = static_cast<float>(kBones) * static_cast<float>(ring) / (kRings - 1);
        const int bone = std::min(static_cast<int>(height), kBones - 1);
        const float along = height - static_cast<float>(bone);
        for (int i = 0; i < kRingVertices; ++i)
        {
            const float angle = 6.2831853f * static_cast<float>(i) / kRingVertices;
            positions.emplace_back(0.3f * std::cos(angle), height, 0.3f * std::sin(angle));
            normals.emplace_back(std::cos(angle), 0.0f, std::sin(angle));
            BoneInfluence weight = {};
            weight.weight[0] = 0.6f * (1.0f - along) + 0.1f;
            weight.weight[1] = 0.6f * along + 0.1f;
            weight.weight[2] = 0.1f;
            weight.weight[3] = 0.1f;
            weight.boneIndex[0] = bone;
            weight.boneIndex[1] = std::min(bone + 1, kBones - 1);
            weight.boneIndex[2] = std::max(bone - 1, 0);
            weight.boneIndex[3] = std::min(bone + 2, kBones - 1);
            weights.push_back(weight);
        }
    }
    mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
    mesh->SetNormals(normals.data(), static_cast<uint32_t>(normals.size()));
    std::vector<uint32_t> triangles;
    for (int ring = 0; ring + 1 < kRings; ++ring)
        for (int i = 0; i < kRingVertices; ++i)
        {
            const uint32_t a = ring * kRingVertices + i, b = ring * kRingVertices + (i + 1) % kRingVertices;
            const uint32_t c = a + kRingVertices, d = b + kRingVertices;
            triangles.insert(triangles.end(), { a, c, b, b, c, d });
        }
    if (!mesh->SetIndicesComplex(triangles.data(), static_cast<uint32_t>(triangles.size()), 0, kMeshTopologyTriangles, 0))
        return nullptr;
    mesh->RecalculateBounds();
    std::vector<Matrix4x4f> poses(kBones);
    for (int bone = 0; bone < kBones; ++bone)
    {
        poses[bone] = Matrix4x4f::identity;
        poses[bone].SetTranslate(Vector3f(0.0f, -static_cast<float>(bone), 0.0f));
    }
    mesh->SetBindposes(poses.data(), kBones);
    if (!mesh->SetBoneWeights(weights.data(), static_cast<uint32_t>(weights.size())))
        return nullptr;
    return mesh;
}

// Every bone bends about z and x and bobs, 30 keys over the loop; bones form a chain, each a
// unit above its parent.
AnimationClip* MakeWalkClip()
{
    AnimationClip* clip = static_cast<AnimationClip*>(CreateObjectOfClass(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
    clip->SetName("walk");
    clip->SetAnimationType(AnimationClip::kLegacyClip);
    clip->SetWrapMode(AnimationState::kWrapLoop);
    std::string path;
    for (int bone = 0; bone < kBones; ++bone)
    {
        path += (bone == 0 ? "" : "/") + std::string("b") + std::to_string(bone);
        AnimationCurve curves[7];
        for (int key = 0; key < kKeys; ++key)
        {
            const float phase = 6.2831853f * static_cast<float>(key) / (kKeys - 1);
            Quaternionf rotation;
            EulerToQuaternion(rotation, Vector3f(0.1f * std::sin(phase + 0.2f * bone), 0.0f, 0.15f * std::cos(phase + 0.3f * bone)));
            const float values[7] = { rotation.x, rotation.y, rotation.z, rotation.w, 0.0f, bone == 0 ? 0.0f : 1.0f + 0.05f * std::sin(phase), 0.0f };
            const float time = kClipLength * static_cast<float>(key) / (kKeys - 1);
            for (int channel = 0; channel < 7; ++channel)
                curves[channel].AddKeySmoothTangents(time, values[channel]);
        }
        const char* const attributes[7] = { "m_LocalRotation.x", "m_LocalRotation.y", "m_LocalRotation.z", "m_LocalRotation.w",
                                            "m_LocalPosition.x", "m_LocalPosition.y", "m_LocalPosition.z" };
        for (int channel = 0; channel < 7; ++channel)
            clip->SetCurve(path, ClassID(Transform), PPtr<CurveScript>(), attributes[channel], &curves[channel]);
    }
    return clip;
}

// The walk for the Animator: each bone's rotation and position at the 30 keys as the frames of a
// dense clip, looping; a rig of the root and the bone chain b0/b1/...
struct AnimatorRig
{
    AnimatorRig()
    {
        using namespace AnimatorTest;
        std::vector<RigNode> nodes = {{"Character", -1}};
        std::vector<CurveDesc> curves;
        for (int bone = 0; bone < kBones; ++bone)
        {
            const std::string name = "b" + std::to_string(bone);
            nodes.push_back({name, bone, {0.0f, bone == 0 ? 0.0f : 1.0f, 0.0f, 0.0f}});
            for (int channel = 0; channel < 7; ++channel)
                curves.push_back({NodeID(name), torvane::kPlugPositionX + channel, 0, 0});
        }
        std::vector<float> samples;
        for (int key = 0; key < kKeys; ++key)
        {
            const float phase = 6.2831853f * static_cast<float>(key) / (kKeys - 1);
            for (int bone = 0; bone < kBones; ++bone)
            {
                Quaternionf rotation;
                EulerToQuaternion(rotation, Vector3f(0.1f * std::sin(phase + 0.2f * bone), 0.0f, 0.15f * std::cos(phase + 0.3f * bone)));
                const float values[7] = { 0.0f, bone == 0 ? 0.0f : 1.0f + 0.05f * std::sin(phase), 0.0f, rotation.x, rotation.y, rotation.z, rotation.w };
                samples.insert(samples.end(), values, values + 7);
            }
        }
        pelmor = &tool.MakePelmor(nodes);
        AnimationClip& clip = tool.MakeDenseClip("walk", curves, kKeys, (kKeys - 1) / kClipLength, samples);
        clip.GetMuscleClip()->m_LoopBlend = true;
        controller = &tool.SingleStateLayers({&clip});
    }
    AnimatorTest::AnimatorTestTool tool;
    Pelmor* pelmor;
    AnimatorController* controller;
};
AnimatorRig* s_AnimatorRig = nullptr;   // with --animator; lives to the end of the run

// One character: a root with the Animation component (or the Animator), the bone chain b0/b1/... below it and a
// skin child whose renderer deforms the shared mesh over the chain.
void MakeCharacter(int index, Mesh& mesh, AnimationClip& clip)
{
    GameObject& root = CreateGameObject("Character", "Transform", s_AnimatorRig != nullptr ? "Animator" : "Animation", nullptr);
    root.QueryComponent<Transform>()->SetLocalPosition(Vector3f(static_cast<float>(index % 10) * 2.0f, 0.0f, static_cast<float>(index / 10) * 2.0f));
    std::vector<PPtr<Transform>> bones;
    Transform* parent = root.QueryComponent<Transform>();
    for (int bone = 0; bone < kBones; ++bone)
    {
        GameObject& object = CreateGameObject(("b" + std::to_string(bone)).c_str(), "Transform", nullptr);
        Transform& transform = *object.QueryComponent<Transform>();
        transform.SetParent(parent);
        transform.SetLocalPosition(Vector3f(0.0f, bone == 0 ? 0.0f : 1.0f, 0.0f));
        bones.emplace_back(&transform);
        parent = &transform;
        if (index == 0 && bone == kBones / 2)
            s_WatchedBone = &transform;
    }
    GameObject& skin = CreateGameObject("Skin", "Transform", "SkinnedMeshRenderer", nullptr);
    skin.QueryComponent<Transform>()->SetParent(root.QueryComponent<Transform>());
    SkinnedMeshRenderer& renderer = *skin.QueryComponent<SkinnedMeshRenderer>();
    renderer.SetBones(bones);
    renderer.SetQuality(4);
    renderer.SetUpdateWhenOffscreen(true);
    renderer.SetMesh(&mesh);
    if (s_AnimatorRig != nullptr)
    {
        Animator& animator = *root.QueryComponent<Animator>();
        animator.SetCullingMode(Animator::kCullingAlwaysAnimate);
        animator.SetApplyRootMotion(false);
        animator.SetPelmor(s_AnimatorRig->pelmor);
        animator.SetController(s_AnimatorRig->controller);
        return;
    }
    Animation& animation = *root.QueryComponent<Animation>();
    animation.AddClip(clip, "walk");
    animation.Play("walk", 0);
}

double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

double MachSeconds(uint64_t ticks)
{
    const MachTimebaseInfo timebase = GetMachTimebaseInfo();
    return 1e-9 * static_cast<double>(ticks) * timebase.numer / timebase.denom;
}

struct Round
{
    double frameCpu = 0.0;     // s of CPU per frame, all threads
    double frameWall = 0.0;    // s per frame
    double animation = 0.0;    // s per frame in the animation step (main thread)
    double skinning = 0.0;     // s per frame in the skinning step (main thread, waiting included)
    double drawing = 0.0;      // s per frame drawing and presenting (main thread)
};

Round MeasureRound()
{
    Round round;
    const double cpuStart = ProcessSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    uint64_t animation = 0, skinning = 0;
    for (int frame = 0; frame < kMeasuredFrames; ++frame)
    {
        // The loop's passes without the drawing, whose present clears the step timings: they
        // are taken first, then the frame is drawn and presented as the loop does.
        PlayerLoop(false);
        const FrameTimingStats& stats = *GetFrameTimingStats();
        animation += stats.animation;
        skinning += stats.skinning;
        const auto drawStart = std::chrono::steady_clock::now();
        PlayerRender(true);
        round.drawing += std::chrono::duration<double>(std::chrono::steady_clock::now() - drawStart).count();
    }
    round.drawing /= kMeasuredFrames;
    round.frameWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count() / kMeasuredFrames;
    round.frameCpu = (ProcessSeconds() - cpuStart) / kMeasuredFrames;
    round.animation = MachSeconds(animation) / kMeasuredFrames;
    round.skinning = MachSeconds(skinning) / kMeasuredFrames;
    return round;
}
} // namespace

int main(int argc, char** argv)
{
    const bool useAnimator = argc > 1 && std::string(argv[1]) == "--animator";
    TempFolder application;
    const std::string data = application / "Data";
    const std::string command = std::string("'") + MIREL_DATABUILDER_PATH + "' '" + data + "' > /dev/null";
    if (std::system(command.c_str()) != 0 || !PlayerInitEngineNoGraphics(data, application.Path()))
    {
        std::fprintf(stderr, "the engine did not start\n");
        return 1;
    }
    std::unique_ptr<EAGLContext> context(EAGLContext::Create(kEAGLRenderingAPIOpenGLES2, 256, 256));
    if (!context)
    {
        std::fprintf(stderr, "no OpenGL ES 2.0 pbuffer context: %s\n", EAGLContext::GetLastError());
        return 1;
    }
    SetGfxDevice(CreateGLES20GfxDevice());
    if (!PlayerInitEngineGraphics())
        return 1;
    PlayerLoadFirstLevel();
    DestroySceneObjects();

    Mesh* mesh = MakeBodyMesh();
    if (mesh == nullptr)
    {
        std::fprintf(stderr, "the body mesh was refused\n");
        return 1;
    }
    AnimationClip* clip = MakeWalkClip();
    if (useAnimator)
        s_AnimatorRig = new AnimatorRig();
    for (int i = 0; i < kCharacters; ++i)
        MakeCharacter(i, *mesh, *clip);
    GameObject& camera = CreateGameObject("Camera", "Transform", "Camera", nullptr);
    camera.QueryComponent<Transform>()->SetPosition(Vector3f(9.0f, 12.0f, -40.0f));
    for (int frame = 0; frame < kWarmUpFrames; ++frame)
    {
        PlayerLoop(false);
        PlayerRender(true);
    }

    std::printf("%d skinned characters (%d bones, %d vertices each, %s) animated through the player loop, %d frames a round\n", kCharacters,
                kBones, kRings * kRingVertices, useAnimator ? "Animator" : "Animation", kMeasuredFrames);
    std::printf("  %-7s %14s %14s %14s %14s %14s %10s\n", "round", "CPU/frame", "wall/frame", "animation", "skinning", "drawing", "frames/s");
    std::vector<double> cpu;
    for (int i = 0; i < kRounds; ++i)
    {
        const Round round = MeasureRound();
        cpu.push_back(round.frameCpu);
        std::printf("  %-7d %11.3f ms %11.3f ms %7.3f ms %3.0f%% %7.3f ms %3.0f%% %7.3f ms %3.0f%% %10.0f\n", i + 1, 1e3 * round.frameCpu,
                    1e3 * round.frameWall, 1e3 * round.animation, 100.0 * round.animation / round.frameWall, 1e3 * round.skinning,
                    100.0 * round.skinning / round.frameWall, 1e3 * round.drawing, 100.0 * round.drawing / round.frameWall,
                    1.0 / round.frameWall);
    }
    // The figures count only if the characters moved.
    const Quaternionf before = s_WatchedBone->GetLocalRotation();
    PlayerLoop(false);
    PlayerRender(true);
    if (before == s_WatchedBone->GetLocalRotation())
    {
        std::fprintf(stderr, "the bones did not move\n");
        return 1;
    }
    std::sort(cpu.begin(), cpu.end());
    std::printf("  median CPU per frame %.3f ms (all threads; shares are of the main thread's wall time per frame)\n", 1e3 * cpu[cpu.size() / 2]);
    DestroyPreloadManager();
    return 0;
}
