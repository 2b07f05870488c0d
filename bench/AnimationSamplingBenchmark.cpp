// Animation sampling: one Animation component animating 64 bones (rotation, position and scale
// curves of 30 keys each) with two blended states and one additive state, sampled once per
// frame, against a hand-written loop that evaluates the same keys (cubic Hermite segments, the
// last segment remembered per curve) and blends them into the same local transforms with the
// same formulas, then sends the same transform-changed message, in the same run. Goal: <= 1.5x.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/AnimationState.h"
#include "Runtime/Animation/CurveBinder.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "bench/SideBySideCases.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int kBones = 64;
constexpr int kKeys = 30;
constexpr int kFrames = 60;
// Index 2 is the additive state by its position in Character and HandFrame, not by a setting here,
// so another state or another order means changing both.
constexpr int kStates = 3;                 // walk and run blended, lean additive
constexpr float kClipLength = 1.0f;
constexpr float kAdditiveWeight = 0.7f;
const float kStateSpeeds[kStates] = { 1.0f, 1.3f, 0.7f };

float KeyValue(int clip, int bone, int channel, int key)
{
    return 0.3f * std::sin(0.37f * static_cast<float>(key) + 1.7f * static_cast<float>(channel) + 0.11f * static_cast<float>(bone) +
                           2.3f * static_cast<float>(clip));
}

// Builds ten scalar curves per bone: channels 0 to 3 are the rotation, 4 to 6 the position, 7 to 9
// the scale. The path, "b" plus the bone's number, has to equal the name Character gives the child
// object, and MakeHandBones looks the keys up by it again.
AnimationClip* MakeClip(const char* name, int clipIndex)
{
    AnimationClip* clip = static_cast<AnimationClip*>(CreateObjectOfClass(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
    clip->SetName(name);
    clip->SetAnimationType(AnimationClip::kLegacyClip);
    clip->SetWrapMode(AnimationState::kWrapLoop);
    const char* const attributes[] = { "m_LocalRotation.x", "m_LocalRotation.y", "m_LocalRotation.z", "m_LocalRotation.w",
                                       "m_LocalPosition.x", "m_LocalPosition.y", "m_LocalPosition.z",
                                       "m_LocalScale.x",    "m_LocalScale.y",    "m_LocalScale.z" };
    for (int bone = 0; bone < kBones; ++bone)
    {
        const std::string path = "b" + std::to_string(bone);
        for (int channel = 0; channel < 10; ++channel)
        {
            AnimationCurve curve;
            for (int key = 0; key < kKeys; ++key)
            {
                float value = KeyValue(clipIndex, bone, channel, key);
                if (channel == 3)
                    value = 1.0f + value;   // w: rotations stay near the identity
                if (channel >= 7)
                    value = 1.0f + 0.2f * value;
                curve.AddKeySmoothTangents(kClipLength * static_cast<float>(key) / (kKeys - 1), value);
            }
            clip->SetCurve(path, ClassID(Transform), PPtr<CurveScript>(), attributes[channel], &curve);
        }
    }
    return clip;
}

// The engine's side: a character of 64 bones under its root, the three states playing.
struct Character
{
    // The order matters: the engine and the instance ID counter come before any object is created,
    // the time manager before its time is set, and the bones and states before the first Sample.
    Character()
    {
        InitializeEngine();
        Object::InitializeInstanceIDCounter();
        if (GetTimeManagerPtr() == nullptr)
            SetGameManager(kTimeManagerSlot, static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault)));
        GetTimeManager().SetTime(0.0);
        Animation::SetSampleFunction(nullptr);
        root = &CreateGameObject("Character", "Transform", "Animation", nullptr);
        for (int bone = 0; bone < kBones; ++bone)
        {
            GameObject& object = CreateGameObject(("b" + std::to_string(bone)).c_str(), "Transform", nullptr);
            Transform* transform = object.QueryComponent<Transform>();
            // Clip paths are bare names such as "b5", so the bones have to be direct children of
            // the object that carries the Animation.
            transform->SetParent(root->QueryComponent<Transform>());
            bones.push_back(transform);
        }
        const char* const names[kStates] = { "walk", "run", "lean" };
        animation = root->QueryComponent<Animation>();
        for (int i = 0; i < kStates; ++i)
        {
            clips[i] = MakeClip(names[i], i);
            animation->AddClip(*clips[i], names[i]);
            states[i] = animation->GetState(names[i]);
            states[i]->SetEnabled(true);
            // The blended pair's weights add up to 1, which is what lets HandFrame use a fixed 0.5
            // for each; change one and the other has to follow.
            states[i]->SetWeight(i == 2 ? kAdditiveWeight : 0.5f, false);
            states[i]->SetBlendMode(i == 2 ? AnimationState::kAdditive : AnimationState::kBlend);
        }
        // Sampling once here keeps the cost of binding out of the timed loops and comes before
        // main prints the bound counts.
        animation->Sample();   // binds
    }
    GameObject* root = nullptr;
    Animation* animation = nullptr;
    AnimationClip* clips[kStates] = {};
    AnimationState* states[kStates] = {};
    std::vector<Transform*> bones;
};

// Both benchmarks write to these same bones. Each frame overwrites local rotation, position and
// scale in full, so neither side builds on what the other left.
Character& TheCharacter()
{
    static Character character;
    return character;
}

// Wraps into the clip's 0 to 1 s, so the caller's frame count can keep rising. State 1 at frame 60
// is at 1.3 * 60 / 60 = 1.3 s, which becomes 0.3 s.
float StateTime(int state, int frame)
{
    const float t = kStateSpeeds[state] * static_cast<float>(frame) / 60.0f;
    return t - kClipLength * std::floor(t / kClipLength);
}

void EngineFrame(Character& character, int frame)
{
    for (int i = 0; i < kStates; ++i)
        character.states[i]->SetTime(StateTime(i, frame));
    character.animation->Sample();
}

void BM_Sample(benchmark::State& state)
{
    Character& character = TheCharacter();
    // Counts on across iterations. One iteration is a second of animation, after which walk is
    // back at its start but run and lean are not, so successive iterations meet different phases.
    int frame = 0;
    for (auto _ : state)
        for (int f = 0; f < kFrames; ++f, ++frame)
            EngineFrame(character, frame);
    benchmark::DoNotOptimize(character.bones.front()->GetLocalPosition().x);
}

// ---- The hand-written loop -------------------------------------------------------------------

// One curve's keys as plain arrays, with its last segment.
template<int N>
struct HandCurve
{
    float times[kKeys];
    float values[kKeys][N];
    float inSlopes[kKeys][N];
    float outSlopes[kKeys][N];
    // Left key of the last segment used, from 0 to kKeys - 2, so that segment + 1 is still a key.
    int segment = 0;

    void Evaluate(float t, float* out)
    {
        t = std::min(std::max(t, times[0]), times[kKeys - 1]);
        // Both ends count as inside, so a time on the right key keeps the segment and gives s = 1,
        // the same value as s = 0 in the next one.
        if (!(times[segment] <= t && t <= times[segment + 1]))
        {
            // Searches from the first key whichever way the time moved, which also covers the wrap
            // to the clip's start. The bound stops lo at 28, so a time on the last key gives
            // segment 28 with s = 1.
            int lo = 0;
            while (lo + 1 < kKeys - 1 && times[lo + 1] <= t)
                ++lo;
            segment = lo;
        }
        const int a = segment, b = segment + 1;
        const float dx = times[b] - times[a];
        const float s = dx > 0.0f ? (t - times[a]) / dx : 0.0f;
        const float s2 = s * s, s3 = s2 * s;
        const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f, h10 = s3 - 2.0f * s2 + s, h11 = s3 - s2, h01 = 3.0f * s2 - 2.0f * s3;
        for (int c = 0; c < N; ++c)
            out[c] = values[a][c] * h00 + outSlopes[a][c] * dx * h10 + inSlopes[b][c] * dx * h11 + values[b][c] * h01;
    }
};

// Reads value and slopes as N floats in a row, so Key must lay them out that way: four for a
// quaternion, three for a vector. Evaluate counts on kKeys keys, which is what MakeClip adds.
template<int N, class Key>
void CopyKeys(HandCurve<N>& hand, const Key* keys, int count)
{
    for (int k = 0; k < count && k < kKeys; ++k)
    {
        hand.times[k] = keys[k].time;
        const float* value = reinterpret_cast<const float*>(&keys[k].value);
        const float* in = reinterpret_cast<const float*>(&keys[k].inSlope);
        const float* out = reinterpret_cast<const float*>(&keys[k].outSlope);
        for (int c = 0; c < N; ++c)
        {
            hand.values[k][c] = value[c];
            hand.inSlopes[k][c] = in[c];
            hand.outSlopes[k][c] = out[c];
        }
    }
}

struct HandBone
{
    HandCurve<4> rotation[kStates];
    HandCurve<3> position[kStates];
    HandCurve<3> scale[kStates];
    Transform* transform = nullptr;
};

// Takes the keys back out of the clips instead of computing them anew, so values and smoothed
// slopes are those the clips hold. Matching by path scans all of a clip's curves for each bone, so
// it belongs before the timed loop. The transforms stay the character's.
std::vector<HandBone> MakeHandBones(Character& character)
{
    std::vector<HandBone> bones(kBones);
    for (int b = 0; b < kBones; ++b)
    {
        bones[b].transform = character.bones[b];
        const std::string path = "b" + std::to_string(b);
        for (int s = 0; s < kStates; ++s)
        {
            const AnimationClip& clip = *character.clips[s];
            for (const QuaternionCurve& curve : clip.GetRotationCurves())
                if (curve.path == path)
                    CopyKeys(bones[b].rotation[s], &curve.curve.GetKey(0), curve.curve.GetKeyCount());
            for (const AnimationClip::Vector3Curve& curve : clip.GetPositionCurves())
                if (curve.path == path)
                    CopyKeys(bones[b].position[s], &curve.curve.GetKey(0), curve.curve.GetKeyCount());
            for (const AnimationClip::Vector3Curve& curve : clip.GetScaleCurves())
                if (curve.path == path)
                    CopyKeys(bones[b].scale[s], &curve.curve.GetKey(0), curve.curve.GetKeyCount());
        }
    }
    return bones;
}

Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    // A quaternion shorter than 1e-5 has no usable direction, so identity replaces a division by
    // almost zero.
    return length < 1e-5f ? Quaternionf(0.0f, 0.0f, 0.0f, 1.0f) : Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

const int kChanged = Transform::kPositionChanged | Transform::kRotationChanged | Transform::kScaleChanged;

void HandFrame(std::vector<HandBone>& bones, int frame)
{
    float times[kStates];
    for (int i = 0; i < kStates; ++i)
        times[i] = StateTime(i, frame);
    const float w = 0.5f;   // the blended pair, normalised
    const float additive = std::min(kAdditiveWeight, 1.0f);
    for (HandBone& bone : bones)
    {
        float q0[4], q1[4], q2[4], p0[3], p1[3], p2[3], s0[3], s1[3], s2[3];
        bone.rotation[0].Evaluate(times[0], q0);
        bone.rotation[1].Evaluate(times[1], q1);
        bone.position[0].Evaluate(times[0], p0);
        bone.position[1].Evaluate(times[1], p1);
        bone.scale[0].Evaluate(times[0], s0);
        bone.scale[1].Evaluate(times[1], s1);
        // Blend: rotations in one hemisphere, then normalised.
        Quaternionf q(w * q0[0], w * q0[1], w * q0[2], w * q0[3]);
        const Quaternionf v(q1[0], q1[1], q1[2], q1[3]);
        // q and -q are the same rotation, but opposite signs would cancel in the sum. With q0 =
        // (1, 0, 0, 0) and q1 = (-1, 0, 0, 0) the dot is -0.5, so q1 is subtracted and the result
        // is (1, 0, 0, 0) instead of a zero that falls back to identity.
        const float w1 = Dot(q, v) < 0.0f ? -w : w;
        q = NormalizedOrIdentity(Quaternionf(q.x + w1 * v.x, q.y + w1 * v.y, q.z + w1 * v.z, q.w + w1 * v.w));
        Vector3f position(w * p0[0] + w * p1[0], w * p0[1] + w * p1[1], w * p0[2] + w * p1[2]);
        Vector3f scale(w * s0[0] + w * s1[0], w * s0[1] + w * s1[1], w * s0[2] + w * s1[2]);
        // Additive: the change from the first key, rotations as the partial quaternion.
        bone.rotation[2].Evaluate(times[2], q2);
        bone.position[2].Evaluate(times[2], p2);
        bone.scale[2].Evaluate(times[2], s2);
        // The additive state's first key is its reference pose: a position of 0.2 against a first
        // key of 0.1 adds 0.1 * 0.7 = 0.07.
        const float* first = bone.rotation[2].values[0];
        Quaternionf d = Conjugate(Quaternionf(first[0], first[1], first[2], first[3])) * Quaternionf(q2[0], q2[1], q2[2], q2[3]);
        // Picks the sign with w at or above 0, so the step from identity goes the short way round.
        if (d.w < 0.0f)
            d = Quaternionf(-d.x, -d.y, -d.z, -d.w);
        // Moves from identity towards d by the additive weight: w = 0.9 becomes (0.9 - 1) * 0.7 +
        // 1 = 0.93, and x, y, z are multiplied by 0.7. Such a mix is in general not of unit
        // length, hence the normalising.
        d = NormalizedOrIdentity(Quaternionf(d.x * additive, d.y * additive, d.z * additive, (d.w - 1.0f) * additive + 1.0f));
        q = NormalizedOrIdentity(q * d);
        for (int c = 0; c < 3; ++c)
        {
            (&position.x)[c] += (p2[c] - bone.position[2].values[0][c]) * additive;
            (&scale.x)[c] += (s2[c] - bone.scale[2].values[0][c]) * additive;
        }
        Transform& transform = *bone.transform;
        *transform.GetLocalRotationAddress() = q;
        // The rotation is stored through its address and not by a setter, so the transform is told
        // separately, right after the write.
        transform.LocalRotationWritten();
        *transform.GetLocalPositionAddress() = position;
        *transform.GetLocalScaleAddress() = scale;
        transform.RecalculateTransformType();
    }
    // A second pass, so that whoever receives the message finds all the bones in their new pose.
    for (HandBone& bone : bones)
        bone.transform->SendTransformChanged(kChanged);
}

void BM_HandLoop(benchmark::State& state)
{
    Character& character = TheCharacter();
    std::vector<HandBone> bones = MakeHandBones(character);
    int frame = 0;
    for (auto _ : state)
        for (int f = 0; f < kFrames; ++f, ++frame)
            HandFrame(bones, frame);
    benchmark::DoNotOptimize(bones.front().transform->GetLocalPosition().x);
}

// The largest difference between the two poses of every bone at frame.
float PoseDifference(Character& character, int frame)
{
    // The hand-written pose has to be read out before EngineFrame runs, because both write to the
    // same transforms.
    std::vector<HandBone> bones = MakeHandBones(character);
    HandFrame(bones, frame);
    std::vector<Vector3f> positions, scales;
    std::vector<Quaternionf> rotations;
    for (Transform* bone : character.bones)
    {
        positions.push_back(bone->GetLocalPosition());
        scales.push_back(bone->GetLocalScale());
        rotations.push_back(bone->GetLocalRotation());
    }
    EngineFrame(character, frame);
    float difference = 0.0f;
    for (int b = 0; b < kBones; ++b)
    {
        Transform& bone = *character.bones[b];
        for (int c = 0; c < 3; ++c)
        {
            difference = std::max(difference, std::fabs((&positions[b].x)[c] - (&bone.GetLocalPosition().x)[c]));
            difference = std::max(difference, std::fabs((&scales[b].x)[c] - (&bone.GetLocalScale().x)[c]));
        }
        // The absolute dot treats q and -q as equal. This is not an angle: unit rotations 2
        // degrees apart give 1 - cos(1 degree), about 0.00015, so small rotation errors hardly
        // show in the maximum.
        difference = std::max(difference, 1.0f - std::fabs(Dot(rotations[b], bone.GetLocalRotation())));
    }
    return difference;
}
} // namespace

BENCHMARK(BM_Sample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandLoop)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Character& character = TheCharacter();
    std::printf("bound curves: %zu, animated transforms: %zu\n", character.animation->GetBoundCurves().size(),
                character.animation->GetAnimatedTransforms().size());
    // Frame 17 puts the states at about 0.283, 0.368 and 0.198 s. The figure is only printed; a
    // large one does not stop the run.
    std::printf("largest difference of the two poses at frame 17: %g\n", PoseDifference(character, 17));
    // The reference table, then the pair in alternating rounds (bench/SideBySideCases.h).
    SideBySide::RunReferenceTable();
    char heading[200];
    std::snprintf(heading, sizeof(heading), "Animation sampling, %d bones of 3 curves x %d keys, 2 blended states + 1 additive, %d frames per iteration",
                  kBones, kKeys, kFrames);
    std::printf("\nside by side (us CPU per iteration, median of the rounds' ratios [97%% interval]):\n");
    SideBySide::CompareCases(heading, {"Animation::Sample", &BM_Sample}, {"hand-written loop, same keys and blends", &BM_HandLoop},
                             SideBySide::Goal::kAtMost, 1.5, SideBySide::kCaseCPU, "us CPU", 1e3);
    // 64 * 60 = 3,840, so 384 us per iteration would be 0.1 us per bone and frame.
    std::printf("per bone per frame: the times above divided by %d\n", kBones * kFrames);
    benchmark::Shutdown();
    return 0;
}
