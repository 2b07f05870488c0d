/*
 * Makes, owns and serializes animation clips for the tests. NewClip creates an object by its class
 * ID and hands it over in a ClipHandle, whose deleter gives it back through the engine's own
 * delete call. WriteClip turns a clip into plain bytes and ReadClip builds a new clip from such
 * bytes, so a round trip is ReadClip(WriteClip(*clip)).
 */
#pragma once
// Helpers of the clip tests: clips made through their class and deleted with their handle,
// float curves from (time, value) pairs, events, and the clip's stream written and read back.
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ClipTest
{
    struct ClipDeleter
    {
        void operator()(AnimationClip* clip) const { DeleteObjectWithLabel(clip); }
    };
    typedef std::unique_ptr<AnimationClip, ClipDeleter> ClipHandle;

    inline ClipHandle NewClip(const char* name)
    {
        // The static_cast holds because the class ID asked for is AnimationClip's own.
        AnimationClip* clip = static_cast<AnimationClip*>(CreateObjectOfClass(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
        clip->SetName(name);
        return ClipHandle(clip);
    }

    // Keys with zero slopes.
    inline AnimationCurve FloatCurveOf(const std::vector<std::pair<float, float>>& keys)
    {
        AnimationCurve curve;
        std::vector<Keyframe> frames;
        for (const auto& [time, value] : keys)
            frames.emplace_back(time, value);
        // An empty key list passes an empty range and gives a curve without keys.
        curve.Assign(frames.data(), frames.data() + frames.size());
        return curve;
    }

    inline AnimationEvent EventAt(float time, const char* functionName)
    {
        AnimationEvent event;
        event.time = time;
        event.functionName = functionName;
        return event;
    }

    // The clip is not const because writing can change it: a clip without a muscle constant gets
    // one, and keeps it.
    inline std::vector<uint8_t> WriteClip(AnimationClip& clip, uint32_t flags = 0)
    {
        dynamic_array<uint8_t> stream;
        WriteObjectToVector(clip, stream, flags);
        return std::vector<uint8_t>(stream.begin(), stream.end());
    }

    inline ClipHandle ReadClip(const std::vector<uint8_t>& bytes, uint32_t flags = 0)
    {
        ClipHandle clip = NewClip("");
        dynamic_array<uint8_t> stream;
        stream.assign(bytes.begin(), bytes.end());
        ReadObjectFromVector(*clip, stream, flags);
        return clip;
    }
}
