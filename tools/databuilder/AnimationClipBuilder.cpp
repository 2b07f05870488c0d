/*
 * Fills animation clips with values computed from one family of sine waves, so the same
 * description gives the same data. FillAnimationClip writes editable rotation, position, scale and
 * float curves plus events, then FillConstant samples the finished float curves into the clip's
 * constant. FillSampledAnimationClip skips the curves and writes a constant alone, as streamed
 * blocks, dense frames or both. A constant's records come from the clip's own allocator, and both
 * paths end by setting its stored size, which has to be kept in step with the arrays written.
 */
#include "tools/databuilder/AnimationClipBuilder.h"

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/TorvaneSupport.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/torvane/ClipConstant.h"
#include "tools/databuilder/LevelDataBuilder.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace DataBuilder
{
namespace
{
    constexpr float kSampleRate = kLevelClipSampleRate;

    // The curve number sets speed and height, the component only shifts the phase. Curve 5 runs at
    // 1 + 0.3 * 5 = 2.5 radians per second with height 1.5; curve 0, component 0 is plain
    // sin(time).
    float Wave(int curve, int component, float time)
    {
        return std::sin(time * (1.0f + 0.3f * static_cast<float>(curve)) + 0.7f * static_cast<float>(component)) * (1.0f + 0.1f * static_cast<float>(curve));
    }

    // Keys at the sample rate with slopes of the function.
    template<class T, class Value>
    void FillCurve(TypedAnimationCurve<T>& curve, int keyCount, Value value, CurveWrap pre, CurveWrap post)
    {
        std::vector<TypedKeyframe<T>> keys(static_cast<size_t>(keyCount));
        for (int i = 0; i < keyCount; ++i)
        {
            const float time = static_cast<float>(i) / kSampleRate;
            keys[i].time = time;
            keys[i].value = value(time);
            // Central difference over 0.002 seconds, taken for each component. The first key asks
            // for the value at -0.001, so value must accept times before 0.
            const T ahead = value(time + 0.001f), behind = value(time - 0.001f);
            for (int c = 0; c < CurveValue<T>::kComponents; ++c)
            {
                const float slope = (CurveValue<T>::At(ahead, c) - CurveValue<T>::At(behind, c)) / 0.002f;
                CurveValue<T>::At(keys[i].inSlope, c) = slope;
                CurveValue<T>::At(keys[i].outSlope, c) = slope;
            }
        }
        curve.Assign(keys.data(), keys.data() + keys.size());
        curve.SetPreInfinityInternal(pre);
        curve.SetPostInfinityInternal(post);
    }

    // Turns by Wave(curve, 0, time) radians about x, y or z for curves 0, 1 and 2. The axis has
    // length 1, so the quaternion built from the half angle's sine and cosine does too.
    Quaternionf Rotation(int curve, float time)
    {
        const float half = 0.5f * Wave(curve, 0, time);
        const float s = std::sin(half);
        // About an axis of its own for each curve.
        const float ax = curve % 3 == 0 ? 1.0f : 0.0f, ay = curve % 3 == 1 ? 1.0f : 0.0f, az = curve % 3 == 2 ? 1.0f : 0.0f;
        return Quaternionf(ax * s, ay * s, az * s, std::cos(half));
    }

    // The constant: a dense clip of every float channel of the curves above, sampled at the
    // keys' times, and a binding naming each channel (path hash, property hash, float).
    void FillConstant(AnimationClip& clip, int frames)
    {
        // Reads one key per frame from every float curve, so those curves must already be filled
        // with at least frames keys each.
        torvane::ClipMuscleConstant* constant = clip.EnsureMuscleClip();
        torvane::memory::Allocator& allocator = clip.GetClipAllocator();
        const AnimationClip::FloatCurves& floats = clip.GetFloatCurves();
        const uint32_t channels = static_cast<uint32_t>(floats.size());
        torvane::Clip* inner = torvane::NewRecord<torvane::Clip>(allocator, 4);
        inner->m_DenseClip.m_FrameCount = frames;
        inner->m_DenseClip.m_CurveCount = channels;
        inner->m_DenseClip.m_SampleRate = kSampleRate;
        inner->m_DenseClip.m_BeginTime = 0.0f;
        const size_t sampleCount = size_t(frames) * channels;
        float* samples = torvane::NewRecordArray<float>(allocator, sampleCount, 4);
        // Samples lie frame by frame, one row of channels each: with 2 channels, channel 1 of
        // frame 3 is at 3 * 2 + 1 = 7.
        for (int frame = 0; frame < frames; ++frame)
            for (uint32_t channel = 0; channel < channels; ++channel)
                samples[size_t(frame) * channels + channel] = floats[channel].curve.GetKey(frame).value;
        inner->m_DenseClip.m_SampleArrayCount = static_cast<uint32_t>(sampleCount);
        inner->m_DenseClip.m_SampleArray.Set(samples);
        torvane::ValueArrayConstant* binding = torvane::NewRecord<torvane::ValueArrayConstant>(allocator, 4);
        torvane::ValueConstant* values = torvane::NewRecordArray<torvane::ValueConstant>(allocator, channels, 4);
        for (uint32_t channel = 0; channel < channels; ++channel)
            values[channel] = torvane::ValueConstant {ComputeNameHash(floats[channel].path), ComputeNameHash(floats[channel].attribute),
                                                      torvane::kFloatType, channel};
        binding->m_Count = channels;
        binding->m_ValueArray.Set(values);
        inner->m_Binding.Set(binding);
        constant->m_Clip.Set(inner);

        torvane::ValueDelta* deltas = torvane::NewRecordArray<torvane::ValueDelta>(allocator, channels, 4);
        // Each delta pairs a channel's first and last sample. With 24 frames and 2 channels there
        // are 48 samples, and the last row starts at 48 - 2 = 46.
        for (uint32_t channel = 0; channel < channels; ++channel)
            deltas[channel] = torvane::ValueDelta {samples[channel], samples[sampleCount - channels + channel]};
        constant->m_ValueArrayDeltaCount = channels;
        constant->m_ValueArrayDelta.Set(deltas);
        int32_t* additional = torvane::NewRecordArray<int32_t>(allocator, channels, 4);
        // Each channel maps to itself. Only the first slots of m_IndexArray are set here, one per
        // channel, so it must have room for all of them.
        for (uint32_t channel = 0; channel < channels; ++channel)
        {
            additional[channel] = static_cast<int32_t>(channel);
            constant->m_IndexArray[channel] = static_cast<int32_t>(channel);
        }
        constant->m_AdditionalCurveIndexCount = channels;
        constant->m_AdditionalCurveIndexArray.Set(additional);
        constant->m_StartTime = 0.0f;
        // The last frame's time, not the frame count: 24 frames stop at 23 / 30 seconds.
        constant->m_StopTime = static_cast<float>(frames - 1) / kSampleRate;
        constant->m_AverageSpeed = {0.5f, 0.0f, 1.0f, 0.0f};
        constant->m_MotionStopX.t = {0.0f, 0.0f, 2.0f, 0.0f};
        constant->m_LoopBlend = true;

        // The stored size as the 32-bit layout counts it: the fixed records and the arrays.
        const uint64_t stored = 1696 + 52 + 12 + 4 * sampleCount + 16 * uint64_t(channels) + 8 * uint64_t(channels) + 4 * uint64_t(channels);
        // Must change with the arrays above: 4 bytes a sample, 16 a binding entry, 8 a delta and 4
        // an index. 24 frames of 2 channels give 1760 + 192 + 32 + 16 + 8 = 2008.
        clip.SetMuscleClipSize(static_cast<uint32_t>(stored));
    }
}

float LevelClipFloatCurveValue(int index, float time)
{
    // Waves 5 and 6 follow the ones used for rotation (0 to 2), position (3) and scale (4). Both
    // float curves are 1 at time 0, since component 0 has no phase shift.
    return 1.0f + Wave(5 + index, 0, time);
}

void FillAnimationClip(AnimationClip& clip, const AnimationClipDescription& description)
{
    // A count below 1 becomes 1; then only time 0 is keyed and both events fall there.
    const int keys = description.keysPerCurve < 1 ? 1 : description.keysPerCurve;
    clip.SetName(description.name);
    clip.SetSampleRate(kSampleRate);
    clip.SetWrapMode(2);
    clip.SetAnimationType(description.animationType);
    clip.SetCompressed(description.compressed);

    const char* rotationPaths[] = {"Root", "Root/Arm", "Root/Arm/Hand"};
    // Curves are appended, so the clip must come in empty. The index picks both path and axis:
    // Root turns about x, the arm about y, the hand about z. Only the arm repeats after its last
    // key.
    for (int i = 0; i < 3; ++i)
    {
        QuaternionCurve record;
        record.path = rotationPaths[i];
        FillCurve(record.curve, keys, [i](float t) { return Rotation(i, t); }, CurveWrap::Clamp, i == 1 ? CurveWrap::Repeat : CurveWrap::Clamp);
        clip.GetRotationCurvesForEditing().push_back(std::move(record));
    }
    AnimationClip::Vector3Curve position;
    position.path = "Root";
    FillCurve(position.curve, keys, [](float t) { return Vector3f(Wave(3, 0, t), Wave(3, 1, t), 0.1f * t); }, CurveWrap::Clamp, CurveWrap::Clamp);
    clip.GetPositionCurvesForEditing().push_back(std::move(position));
    AnimationClip::Vector3Curve scale;
    scale.path = "Root/Arm/Hand";
    FillCurve(scale.curve, keys, [](float t) { return Vector3f(1.0f + 0.1f * Wave(4, 0, t), 1.0f, 1.0f + 0.1f * Wave(4, 2, t)); }, CurveWrap::PingPong,
              CurveWrap::PingPong);
    clip.GetScaleCurvesForEditing().push_back(std::move(scale));
    const char* attributes[] = {"m_Intensity", "m_Range"};
    // Order matters: entry i becomes channel i of the constant and holds
    // LevelClipFloatCurveValue(i, t).
    for (int i = 0; i < 2; ++i)
    {
        AnimationClip::FloatCurve record;
        record.path = "Root/Lamp";
        record.attribute = attributes[i];
        record.classID = ClassID(Light);
        FillCurve(record.curve, keys, [i](float t) { return LevelClipFloatCurveValue(i, t); }, CurveWrap::Clamp, CurveWrap::Clamp);
        clip.GetFloatCurvesForEditing().push_back(std::move(record));
    }

    // Time of the last key, so OnDone falls at the clip's end: 40 keys give 39 / 30 = 1.3 seconds.
    const float end = static_cast<float>(keys - 1) / kSampleRate;
    AnimationEvent step;
    step.time = 0.0f;
    step.functionName = "OnStep";
    step.data = "left";
    step.intParameter = 1;
    AnimationEvent done;
    done.time = end;
    done.functionName = "OnDone";
    done.floatParameter = 0.5f;
    done.messageOptions = 1;
    clip.GetEventsForEditing().push_back(step);
    clip.GetEventsForEditing().push_back(done);
    clip.SetBounds(AABB(Vector3f(0.0f, 1.0f, 0.0f), Vector3f(1.5f, 1.0f, 1.5f)));
    FillConstant(clip, keys);
}

namespace
{
    // Copies the bits unchanged, so 1.0f becomes 0x3F800000; the stream holds floats and counts in
    // one array of words.
    uint32_t FloatWord(float value)
    {
        uint32_t word;
        std::memcpy(&word, &value, sizeof(word));
        return word;
    }
}

void FillSampledAnimationClip(AnimationClip& clip, const SampledClipDescription& description)
{
    const uint32_t curves = static_cast<uint32_t>(description.curveCount < 1 ? 1 : description.curveCount);
    const int frames = description.frameCount < 1 ? 1 : description.frameCount;
    clip.SetName(description.name);
    clip.SetSampleRate(kSampledClipRate);
    torvane::ClipMuscleConstant* constant = clip.EnsureMuscleClip();
    torvane::memory::Allocator& allocator = clip.GetClipAllocator();
    torvane::Clip* inner = torvane::NewRecord<torvane::Clip>(allocator, 4);
    // Adds up the bytes of whichever sample arrays get written, for the stored size at the end.
    // Dense, 10 frames of 3 curves: 1760 + 120 + 48 = 1928.
    uint64_t storedArrays = 0;
    if (description.streamed)
    {
        std::vector<uint32_t> words;
        // One block more than frames: block 0 lies at -1/30 and keys every curve, so each has a
        // cubic before time 0; block b lies at (b - 1) / 30.
        for (int block = 0; block <= frames; ++block)
        {
            const float time = static_cast<float>(block - 1) / kSampledClipRate;
            // Kept as an index because the vector may move as it grows; the key count behind it is
            // filled in once the keys are known.
            const size_t header = words.size();
            words.push_back(FloatWord(time));
            words.push_back(0);
            uint32_t keys = 0;
            for (uint32_t curve = 0; curve < curves; ++curve)
            {
                // After block 0, curve 0 is keyed in every block, curve 1 in odd ones and curve 2
                // in blocks 1, 4, 7 and so on, so keys of different ages are in use at once.
                if (block != 0 && (curve + static_cast<uint32_t>(block)) % (curve % 3 + 1) != 0)
                    continue;
                const int c = static_cast<int>(curve);
                // A key is five words, the curve number and four coefficients from the cubic one
                // down to the constant, so a block takes 2 + 5 * keys words.
                words.push_back(curve);
                words.push_back(FloatWord(0.05f * Wave(c, 1, time)));   // c3
                words.push_back(FloatWord(0.2f * Wave(c, 2, time)));    // c2
                words.push_back(FloatWord(Wave(c, 3, time)));           // c1
                words.push_back(FloatWord(Wave(c, 0, time)));           // c0
                ++keys;
            }
            words[header + 1] = keys;
        }
        uint32_t* data = torvane::NewRecordArray<uint32_t>(allocator, words.size(), 4);
        std::memcpy(data, words.data(), words.size() * sizeof(uint32_t));
        inner->m_StreamedClip.m_DataCount = static_cast<uint32_t>(words.size());
        inner->m_StreamedClip.m_Data.Set(data);
        inner->m_StreamedClip.m_CurveCount = curves;
        storedArrays += 4 * uint64_t(words.size());
    }
    if (!description.streamed || description.withDense)
    {
        const size_t sampleCount = size_t(frames) * curves;
        float* samples = torvane::NewRecordArray<float>(allocator, sampleCount, 4);
        for (int frame = 0; frame < frames; ++frame)
            for (uint32_t curve = 0; curve < curves; ++curve)
                samples[size_t(frame) * curves + curve] = Wave(static_cast<int>(curve), description.streamed ? 5 : 0, static_cast<float>(frame) / kSampledClipRate);
        inner->m_DenseClip.m_FrameCount = frames;
        inner->m_DenseClip.m_CurveCount = curves;
        inner->m_DenseClip.m_SampleRate = kSampledClipRate;
        inner->m_DenseClip.m_BeginTime = 0.0f;
        inner->m_DenseClip.m_SampleArrayCount = static_cast<uint32_t>(sampleCount);
        inner->m_DenseClip.m_SampleArray.Set(samples);
        storedArrays += 4 * uint64_t(sampleCount);
    }
    torvane::ValueArrayConstant* binding = torvane::NewRecord<torvane::ValueArrayConstant>(allocator, 4);
    torvane::ValueConstant* values = torvane::NewRecordArray<torvane::ValueConstant>(allocator, curves, 4);
    for (uint32_t curve = 0; curve < curves; ++curve)
        values[curve] = torvane::ValueConstant {ComputeNameHash("Curve" + std::to_string(curve)), ComputeNameHash("m_Value"), torvane::kFloatType, curve};
    binding->m_Count = curves;
    binding->m_ValueArray.Set(values);
    inner->m_Binding.Set(binding);
    constant->m_Clip.Set(inner);
    constant->m_StartTime = 0.0f;
    constant->m_StopTime = static_cast<float>(frames - 1) / kSampledClipRate;
    // The stored size as the 32-bit layout counts it: the fixed records and the arrays.
    clip.SetMuscleClipSize(static_cast<uint32_t>(1696 + 52 + 12 + storedArrays + 16 * uint64_t(curves)));
}

AnimationClip* MakeAnimationClip(ObjectStore& store, const AnimationClipDescription& description)
{
    AnimationClip* clip = store.Make<AnimationClip>();
    if (clip != nullptr)
        FillAnimationClip(*clip, description);
    return clip;
}

void AddLevelAnimationClips(ObjectStore& store, FileSet& files, const std::string& file)
{
    // Keeps the table's order and leaves out a clip the store could not make.
    for (const AnimationClipDescription& description : kLevelAnimationClips)
        if (AnimationClip* clip = MakeAnimationClip(store, description))
            files.Add(file, clip);
}
}
