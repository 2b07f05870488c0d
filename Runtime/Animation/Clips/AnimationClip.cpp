/*
 * Builds, edits and summarises the data of an animation clip and tells dependents when it changes.
 * Edits through SetCurve, ClearCurves and AddEvent alter the lists first and then pass through
 * ClipWasModified, which reaches the linked users, the cached range and the one hook shared by all
 * clips. GetRange fills that cache lazily from curves and events. Whatever touches the rotation
 * curves must also drop the compressed copy kept from reading, or a later write would store
 * outdated rotations. The clip constant lives in the clip's own allocator, so its pointer is valid
 * only until that allocator is released.
 */
#include "Runtime/Animation/Clips/AnimationClip.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Filters/Mesh/Compression/CompressedAnimationCurve.h"
#include "Runtime/Serialize/Transfer/FieldRenameRegistry.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"
#include "Runtime/torvane/ClipConstant.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

namespace
{
constexpr size_t kClipBlockSize = 4096;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// An inverted range that no computed one can equal, because GetRange replaces start > stop by (0,
// 1) before caching. Infinities compare equal to themselves, so a plain != recognises it.
const std::pair<float, float> kRangeNotComputed(kInfinity, -kInfinity);

AnimationClip::DidModifyClipCallback* s_DidModifyClipCallback = nullptr;

bool StartsWith(const std::string& text, const char* prefix)
{
    // A text shorter than the prefix is no error: compare takes the characters there are and finds
    // them unequal, so "m_Local" does not start with "m_LocalScale".
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

template<class Records>
typename Records::iterator FindByPath(Records& records, const std::string& path)
{
    // Linear search for the first match, giving end() when the path has no record. The iterator is
    // valid only until the vector grows or shrinks.
    return std::find_if(records.begin(), records.end(), [&](const auto& record) { return record.path == path; });
}
}

// ---- Motion ---------------------------------------------------------------------------------

Motion::Motion(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

Motion::~Motion()
{
    // Runs after the derived destructor, so the users are still linked when ~AnimationClip sends
    // its delete message.
    m_Users.clear();
}

void Motion::RegisterClass()
{
    // The base class has to be known before a class naming it as its base is registered; the test
    // keeps it from being registered twice.
    if (Object::GetClassInfo(ClassID(NamedObject)) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(NamedObject), "Motion", sizeof(Motion), &ProduceNothing, true);
}

void Motion::NotifyUsers(const MessageIdentifier& message)
{
    for (List<MotionUser>::iterator user = m_Users.begin(); user != m_Users.end();)
    {
        user->Receive(message);
        ++user;   // after the send: the receiver may change the list behind the visited element
    }
}

void MotionUser::Receive(const MessageIdentifier& message)
{
    MessageData data;
    if (m_Object != nullptr)
        SendMessageToObject(*m_Object, message, data);
}

// ---- AnimationClip: life ----------------------------------------------------------------------

AnimationClip::AnimationClip(MemLabelId label, ObjectCreationMode mode)
    : Motion(label, mode)
    , m_ClipAllocator(kClipBlockSize)
    , m_ClipConstantAllocator(label)
    , m_CachedRange(0.0f, 0.0f)
    , m_Bounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f))
{
}

AnimationClip::~AnimationClip()
{
    // Called first, while the list of playing states is still filled; the null clip marks this as
    // destruction rather than a change.
    if (s_DidModifyClipCallback != nullptr)
        s_DidModifyClipCallback(nullptr, m_PlayingStates);
    // Cleared before the users are told and the allocator is released, so a receiver that asks for
    // the constant gets null instead of a pointer into memory about to go.
    m_MuscleClip = nullptr;
    NotifyUsers(kOnDidModifyAnimationClipDelete);
    m_ClipAllocator.Release();
    m_RotationCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    m_Events.clear();
    m_PlayingStates.clear();
}

// Without the kept copy, the next write of a compressed clip compresses the current rotation
// curves instead of storing the old data again. Call it wherever m_RotationCurves may change.
void AnimationClip::ForgetReadCompressedCurves()
{
    m_ReadCompressedCurves.reset();
}

void AnimationClip::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(Motion)) == nullptr)
        Motion::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Motion), "AnimationClip", sizeof(AnimationClip), &ProduceObject<AnimationClip>, false);
}

void AnimationClip::InitializeClass()
{
    RegisterFieldRename("AnimationClip", "m_UseCompression", "m_Compressed");
}

void AnimationClip::CleanupClass()
{
}

void AnimationClip::SetDidModifyClipCallback(DidModifyClipCallback* callback)
{
    // There is one slot, so a new callback replaces the previous one for every clip; null turns
    // the hook off.
    s_DidModifyClipCallback = callback;
}

void AnimationClip::AfterLoad(AfterLoadMode mode)
{
    // Reading fills the members directly and announces nothing, so the users, the cache and the
    // hook are served once here, when the clip is complete.
    ClipWasModified();
}

size_t AnimationClip::GetRuntimeMemorySize() const
{
    return sizeof(AnimationClip);
}

// The silent counterpart of ClipWasModified: neither users nor hook hear of it, which the
// accessors for direct editing rely on.
void AnimationClip::ForgetCachedRange()
{
    m_CachedRange = kRangeNotComputed;
}

// Call it only after the edit is finished, since users and hook may read the clip at once. The
// range is reset before the hook runs, so a hook that asks for it gets a fresh one.
void AnimationClip::ClipWasModified()
{
    NotifyUsers(kOnDidModifyMotion);
    m_CachedRange = kRangeNotComputed;
    if (s_DidModifyClipCallback != nullptr)
        s_DidModifyClipCallback(this, m_PlayingStates);
}

// ---- Curves and events ------------------------------------------------------------------------

namespace
{
// The Transform records of one kind (rotation, position or scale): removal under the bare name
// only, assignment merges the float curve into the component the attribute's last character
// names. Returns whether the clip changed.
template<class Records>
bool SetTransformCurve(Records& records, const std::string& path, const std::string& attribute, const AnimationCurve* curve, bool bareName,
                       const char* kind, const char* wholeName, int componentCount)
{
    typename Records::iterator record = FindByPath(records, path);
    if (curve == nullptr)
    {
        // Removing what is not there is no error, even with a component suffix, and the false
        // result keeps SetCurve from announcing a change.
        if (record == records.end())
            return false;
        // One record holds all components of the path's curve, so a single component cannot be
        // erased from it.
        if (!bareName)
        {
            ErrorString(FormatString("Can't remove individual %s curve %s you must remove the entire animation curve with %s.", kind, attribute.c_str(),
                                     wholeName));
            return false;
        }
        records.erase(record);
        return true;
    }
    if (record == records.end())
    {
        records.emplace_back();
        records.back().path = path;
        // Taken anew because emplace_back may move the vector's storage and invalidate the old
        // iterator.
        record = records.end() - 1;
    }
    const char last = attribute.empty() ? '\0' : attribute.back();
    // Only the last character decides: "m_LocalPosition.y" gives 1. A final 'w' gives 3, which
    // passes for rotation with its 4 components but is refused below for position and scale with
    // 3.
    const int component = last == 'x' ? 0 : last == 'y' ? 1 : last == 'z' ? 2 : last == 'w' ? 3 : -1;
    if (bareName || component < 0 || component >= componentCount)
    {
        ErrorString(FormatString("Can't assign curve because %s is not a valid Transform property.", attribute.c_str()));
        return true;   // the appended record stays
    }
    MergeComponentCurve(*curve, component, record->curve);
    return true;
}
}

void AnimationClip::SetCurve(const std::string& path, int classID, PPtr<CurveScript> script, const std::string& attribute, const AnimationCurve* curve)
{
    if (classID == -1)
    {
        ErrorString("Can't assign curve because the type does not inherit from Component.");
        return;
    }
    bool changed = false;
    // A Transform attribute outside the three prefixes is not refused; it is stored as an ordinary
    // float curve in the last branch.
    const bool transform = classID == ClassID(Transform);
    if (transform && (StartsWith(attribute, "m_LocalRotation") || StartsWith(attribute, "localRotation")))
    {
        ForgetReadCompressedCurves();
        changed = SetTransformCurve(m_RotationCurves, path, attribute, curve, attribute == "m_LocalRotation" || attribute == "localRotation",
                                    "animation rotation", "m_LocalRotation", 4);
    }
    else if (transform && (StartsWith(attribute, "m_LocalPosition") || StartsWith(attribute, "localPosition")))
    {
        changed = SetTransformCurve(m_PositionCurves, path, attribute, curve, attribute == "m_LocalPosition" || attribute == "localPosition",
                                    "position animation", "m_LocalPosition", 3);
    }
    else if (transform && (StartsWith(attribute, "m_LocalScale") || StartsWith(attribute, "localScale")))
    {
        changed = SetTransformCurve(m_ScaleCurves, path, attribute, curve, attribute == "m_LocalScale" || attribute == "localScale",
                                    "scale animation", "m_LocalScale", 3);
    }
    else
    {
        // All four parts form the identity, so two scripts on the same object may each animate a
        // property of the same name.
        FloatCurves::iterator record = std::find_if(m_FloatCurves.begin(), m_FloatCurves.end(), [&](const FloatCurve& r) {
            return r.classID == classID && r.path == path && r.attribute == attribute && r.script == script;
        });
        if (curve == nullptr)
        {
            if (record != m_FloatCurves.end())
            {
                m_FloatCurves.erase(record);
                changed = true;
            }
        }
        else
        {
            if (record == m_FloatCurves.end())
            {
                m_FloatCurves.emplace_back();
                record = m_FloatCurves.end() - 1;
                record->path = path;
                record->attribute = attribute;
                record->classID = classID;
                record->script = script;
            }
            const AnimationCurve::KeyframeContainer& keys = curve->GetKeys();
            // Replaces all former keys. Path and attribute stay as they were, so a hash already
            // computed for an existing record remains right.
            record->curve.Assign(keys.begin(), keys.end());
            record->curve.SetPreInfinityInternal(curve->GetPreInfinityInternal());
            record->curve.SetPostInfinityInternal(curve->GetPostInfinityInternal());
            changed = true;
        }
    }
    // One announcement per call, after the edit; removals that found nothing or were refused stay
    // silent.
    if (changed)
        ClipWasModified();
}

void AnimationClip::ClearCurves()
{
    // If the copy were kept, writing a compressed clip would bring the cleared rotation curves
    // back.
    ForgetReadCompressedCurves();
    m_RotationCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    ClipWasModified();
}

void AnimationClip::AddEvent(const AnimationEvent& event)
{
    // The search needs the list already sorted by time. With events at 0, 1, 1 and 2, a new one at
    // 1 goes to index 1, ahead of its equals.
    const Events::iterator position =
        std::lower_bound(m_Events.begin(), m_Events.end(), event.time, [](const AnimationEvent& e, float time) { return e.time < time; });
    m_Events.insert(position, event);
    ClipWasModified();
}

// No curve is added or removed, so bindings stay usable and the cached range is left alone; the
// kept compressed data is dropped because the quaternions may change.
void AnimationClip::EnsureQuaternionContinuity()
{
    ForgetReadCompressedCurves();
    for (QuaternionCurve& record : m_RotationCurves)
        record.curve.EnsureQuaternionContinuity();
    if (s_DidModifyClipCallback != nullptr)
        s_DidModifyClipCallback(this, m_PlayingStates);
}

std::pair<float, float> AnimationClip::GetRange()
{
    if (m_CachedRange != kRangeNotComputed)
        return m_CachedRange;
    // Starting inverted lets the first contribution set both ends, and leaves start > stop if
    // there is none.
    float start = kInfinity, stop = -kInfinity;
    auto include = [&](const auto& curve) {
        // A curve without keys has no first or last time to offer and must not affect the result.
        if (curve.GetKeyCount() == 0)
            return;
        float begin, end;
        curve.GetRange(begin, end);
        start = std::min(start, begin);
        stop = std::max(stop, end);
    };
    for (const QuaternionCurve& record : m_RotationCurves)
        include(record.curve);
    for (const Vector3Curve& record : m_PositionCurves)
        include(record.curve);
    for (const Vector3Curve& record : m_ScaleCurves)
        include(record.curve);
    for (const FloatCurve& record : m_FloatCurves)
        include(record.curve);
    // Only the ends are read, so code that edits the events directly must keep them in time order.
    // Curves over 0.5 to 2 and a last event at 3 give (0.5, 3).
    if (!m_Events.empty())
    {
        start = std::min(start, m_Events.front().time);
        stop = std::max(stop, m_Events.back().time);
    }
    if (start > stop)   // neither keys nor events
    {
        start = 0.0f;
        stop = 1.0f;
    }
    m_CachedRange = std::make_pair(start, stop);
    return m_CachedRange;
}

// ---- Compression ----------------------------------------------------------------------------

void AnimationClip::CompressRotationCurves(std::vector<CompressedAnimationCurve>& compressed) const
{
    // Clearing before resizing gives every element a fresh state even when the caller reuses its
    // vector; resizing alone would keep old elements.
    compressed.clear();
    compressed.resize(m_RotationCurves.size());
    bool warned = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const QuaternionCurve& record = m_RotationCurves[i];
        compressed[i].CompressQuaternionCurve(record);
        // Looks only at the first key, which is the earliest in a time-ordered curve, and
        // tolerates tiny negative times from rounding. The curve is compressed either way.
        if (!warned && record.curve.GetKeyCount() > 0 && record.curve.GetKey(0).time < -0.00001f)
        {
            WarningStringObject(FormatString("Animation Clip %s contains negative time keys. This may cause your animation to look wrong, as negative "
                                             "time keys are not supported in compressed animation clips!",
                                             GetName()),
                                GetInstanceID());
            warned = true;
        }
    }
}

void AnimationClip::DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& compressed)
{
    ForgetReadCompressedCurves();
    m_RotationCurves.clear();
    m_RotationCurves.resize(compressed.size());
    bool whole = true;
    // The call stands left of && so that every curve is decompressed even after one has failed;
    // the other order would skip the rest.
    for (size_t i = 0; i < compressed.size(); ++i)
        whole = compressed[i].DecompressQuaternionCurve(m_RotationCurves[i]) && whole;   // a refused curve stays empty (logged)
    // Kept for writing only when every curve came out of it.
    if (whole)
        m_ReadCompressedCurves = std::make_unique<std::vector<CompressedAnimationCurve>>(compressed);
}

// ---- The clip constant ------------------------------------------------------------------------

torvane::ClipMuscleConstant* AnimationClip::GetRuntimeClipConstant() const
{
    // A rejected constant stays reachable through GetMuscleClip, so it can still be written, but
    // is withheld here.
    if (m_MuscleClip == nullptr || m_MuscleClipRejected)
        return nullptr;
    const torvane::Clip* clip = m_MuscleClip->m_Clip.Get();
    // A default constant made only for writing has no curves and ends here too. The sum is taken
    // in 64 bits, so two 32-bit counts of 2^31 give 2^32 and not 0.
    if (clip == nullptr || uint64_t(clip->m_StreamedClip.m_CurveCount) + clip->m_DenseClip.m_CurveCount == 0)
        return nullptr;
    return m_MuscleClip;
}

torvane::ClipMuscleConstant* AnimationClip::EnsureMuscleClip()
{
    // Repeated calls return the same record. The allocator owns it, so whoever releases the
    // allocator must null the pointer first; callers also check the result for null.
    if (m_MuscleClip == nullptr)
        m_MuscleClip = torvane::NewRecord<torvane::ClipMuscleConstant>(m_ClipAllocator, 16);
    return m_MuscleClip;
}

// ---- Copying a range --------------------------------------------------------------------------

namespace
{
// Appends to the target and leaves its existing records in place. The two lists must be different
// ones, because growing the list being walked would invalidate the loop.
template<class Record>
void CopyRecords(const AnimationClip::ClipVector<Record>& from, AnimationClip::ClipVector<Record>& to, float t0, float t1, bool addLoopFrame,
                 float frame)
{
    for (const Record& source : from)
    {
        Record copy;
        if (!ExtractCurveRange(source.curve, copy.curve, t0, t1))
            continue;
        copy.path = source.path;
        // The identity is copied unchanged, so the source's hash fits the copy as well; 0 still
        // means not yet computed.
        copy.hash = source.hash;
        // Decided at compile time, since the other record types lack these members and a plain if
        // would not compile for them.
        if constexpr (std::is_same_v<Record, AnimationClip::FloatCurve>)
        {
            copy.attribute = source.attribute;
            copy.classID = source.classID;
            copy.script = source.script;
        }
        copy.curve.SetPreInfinityInternal(CurveWrap::Clamp);
        copy.curve.SetPostInfinityInternal(CurveWrap::Clamp);
        if (addLoopFrame)
        {
            // The time counts from the start of the range: copying 1 to 3 at 60 frames per second
            // puts the key at 2 + 1/60, about 2.017.
            copy.curve.AppendLoopKey(t1 - t0 + frame);
            // A quaternion and its negative are the same rotation, but blending towards the one in
            // the far hemisphere would turn the long way round into the loop key.
            if constexpr (std::is_same_v<Record, QuaternionCurve>)
                copy.curve.AlignLastKeyHemisphere();
        }
        to.push_back(std::move(copy));
    }
}
}

void CopyClipRange(AnimationClip& src, AnimationClip& dst, float a, float b, bool addLoopFrame)
{
    // Sorting the bounds keeps the length t1 - t0 from being negative, so (3, 1) copies the same
    // range as (1, 3).
    const float t0 = std::min(a, b), t1 = std::max(a, b);
    // Used only for the loop key, which therefore needs a source sample rate other than zero.
    const float frame = 1.0f / src.GetSampleRate();
    // The editing accessors drop the target's cached range, and here its kept compressed
    // rotations, but tell no users; a caller whose target is already in use has to announce the
    // change itself.
    CopyRecords(src.GetRotationCurves(), dst.GetRotationCurvesForEditing(), t0, t1, addLoopFrame, frame);
    CopyRecords(src.GetPositionCurves(), dst.GetPositionCurvesForEditing(), t0, t1, addLoopFrame, frame);
    CopyRecords(src.GetScaleCurves(), dst.GetScaleCurvesForEditing(), t0, t1, addLoopFrame, frame);
    CopyRecords(src.GetFloatCurves(), dst.GetFloatCurvesForEditing(), t0, t1, addLoopFrame, frame);
}
