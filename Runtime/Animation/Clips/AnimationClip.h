#pragma once
// Motion (class 207, abstract) and AnimationClip (class 74): the asset that holds an animation.
// Curves are addressed by the path of the animated object below the root and, for float curves,
// a property name and the class of the animated component; events are ordered by time; clips
// made for the animator also carry the animation library's clip constant, kept in the clip's
// own chained allocator.
//
// A clip is the hub of change notification: every change of curves or events sends
// "OnDidModifyMotion" to its users (so they rebind), resets the cached range and calls the
// process-wide did-modify hook with the clip and its playing states (so they refresh). Main
// thread only; reading may run on the loading thread while the clip is not yet visible.
#include "Runtime/Animation/Curves/AnimationCurve.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/Clips/ChainedAllocator.h"
#include "Runtime/Animation/Clips/MirelTorvaneAllocator.h"
#include "Runtime/Animation/QuaternionCurve.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/LinkedList.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CompressedAnimationCurve;
class MessageIdentifier;
namespace torvane
{
    struct ClipMuscleConstant;
}

// An object that uses a motion: linked into the motion's user list, it receives the motion's
// messages. Owned by the user object.
class MotionUser : public ListElement
{
public:
    explicit MotionUser(Object* object) : m_Object(object) {}
    virtual ~MotionUser() = default;
    Object* GetObject() const { return m_Object; }
    // Delivers one of the motion's messages: to the object (nothing without one). A user that
    // is no engine object (an animator controller) passes it on to the objects it serves.
    virtual void Receive(const MessageIdentifier& message);

private:
    Object* m_Object;
};

class Motion : public NamedObject
{
public:
    static constexpr int kClassID = ClassID(Motion);

    Motion(MemLabelId label, ObjectCreationMode mode);
    ~Motion() override;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();

    void AddUser(MotionUser& user) { m_Users.push_back(user); }
    // Sends the message to each user in list order; a receiver may change the list only behind
    // the element being visited.
    void NotifyUsers(const MessageIdentifier& message);
    List<MotionUser>& GetUsers() { return m_Users; }

protected:
    List<MotionUser> m_Users;
};

// What a float curve's script reference points at: a script asset (class MonoScript). Only its
// class ID is used here (for the type name "PPtr<MonoScript>").
struct CurveScript
{
    static constexpr int kClassID = ClassID(MonoScript);
};

class AnimationClip : public Motion
{
public:
    static constexpr int kClassID = ClassID(AnimationClip);

    struct Vector3Curve
    {
        std::string path;
        AnimationCurveVec3 curve;
        mutable int hash = 0;   // CurveIdentityHash, computed on first binding; not stored
    };
    struct FloatCurve
    {
        std::string path;
        std::string attribute;      // property name
        int classID = 0;            // class of the animated component; 114 for scripts
        PPtr<CurveScript> script;   // the script for class 114, else null
        AnimationCurve curve;
        mutable int hash = 0;   // CurveIdentityHash, computed on first binding; not stored
    };
    template<class T>
    using ClipVector = std::vector<T, STLAllocator<T, kMemAnimation>>;
    typedef ClipVector<QuaternionCurve> QuaternionCurves;
    typedef ClipVector<Vector3Curve> Vector3Curves;
    typedef ClipVector<FloatCurve> FloatCurves;
    typedef ClipVector<AnimationEvent> Events;
    // The animation states that play the clip (they link and unlink themselves).
    typedef List<ListElement> PlayingStates;

    // The did-modify hook: called after each change with the clip and at destruction with null.
    typedef void DidModifyClipCallback(AnimationClip* clip, PlayingStates& states);
    static void SetDidModifyClipCallback(DidModifyClipCallback* callback);

    // m_AnimationType values.
    enum { kLegacyClip = 1, kHumanoidClip = 3 };

    AnimationClip(MemLabelId label, ObjectCreationMode mode);
    ~AnimationClip() override;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    // Registers the old stored field name "m_UseCompression" as "m_Compressed".
    static void InitializeClass();
    static void CleanupClass();

    // "OnDidModifyMotion" to the users, range cache reset, did-modify hook.
    void AfterLoad(AfterLoadMode mode) override;
    size_t GetRuntimeMemorySize() const override;

    // Version 3, after the NamedObject part: "m_AnimationType", "m_Compressed" (align),
    // "m_RotationCurves", "m_CompressedRotationCurves", "m_PositionCurves", "m_ScaleCurves",
    // "m_FloatCurves", "m_SampleRate", "m_WrapMode", "m_Bounds", "m_MuscleClipSize" (UInt32),
    // "m_MuscleClip", "m_Events". Compressed clips keep their rotation curves only in the
    // compressed list; every clip read or written holds a clip constant afterwards.
    DECLARE_OBJECT_SERIALIZE()

    // ---- Curves and events ------------------------------------------------------------------

    // Adds, replaces or removes (curve null) the curve of (path, classID, script, attribute).
    // Transform (class 4) attributes "m_LocalRotation", "m_LocalPosition", "m_LocalScale" (or
    // "local...") with a component suffix (".x" ...) merge into the path's record of that kind;
    // the whole record is removed only under the bare name. Bad calls log an error.
    void SetCurve(const std::string& path, int classID, PPtr<CurveScript> script, const std::string& attribute, const AnimationCurve* curve);
    // Empties the four curve lists (events stay).
    void ClearCurves();
    // Inserts a copy before the first event whose time is not less than its time.
    void AddEvent(const AnimationEvent& event);
    // Quaternion continuity on every rotation curve; then only the did-modify hook.
    void EnsureQuaternionContinuity();

    // (start, stop) over the keys of every curve and the first and last event; (0, 1) for a
    // clip with neither. Cached until the next change.
    std::pair<float, float> GetRange();
    float GetLength() { const std::pair<float, float> range = GetRange(); return range.second - range.first; }

    // ---- Compression ----------------------------------------------------------------------

    // Each rotation curve compressed; the negative-time warning at most once per call.
    void CompressRotationCurves(std::vector<CompressedAnimationCurve>& compressed) const;
    // One rotation record per compressed curve, each decompressed into its record.
    void DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& compressed);
    // Whether the compressed rotation curves as read are kept for writing: compression is lossy
    // and not repeatable (its key times and quaternions are quantised again), so a clip read
    // from compressed data writes that data back unchanged until its rotation curves change.
    bool KeepsReadCompressedCurves() const { return m_ReadCompressedCurves != nullptr; }

    // ---- Accessors ------------------------------------------------------------------------

    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    // The clip's wrap mode code as the script API reads and sets it (0 is the default).
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int wrapMode) { m_WrapMode = wrapMode; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }
    bool GetCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    int GetAnimationType() const { return m_AnimationType; }
    void SetAnimationType(int type) { m_AnimationType = type; }
    bool IsHumanMotion() const { return m_AnimationType == kHumanoidClip; }

    const QuaternionCurves& GetRotationCurves() const { return m_RotationCurves; }
    const Vector3Curves& GetPositionCurves() const { return m_PositionCurves; }
    const Vector3Curves& GetScaleCurves() const { return m_ScaleCurves; }
    const FloatCurves& GetFloatCurves() const { return m_FloatCurves; }
    const Events& GetEvents() const { return m_Events; }
    // For building clips directly (the data builder, CopyClipRange, tests); none of these
    // announce the change, each forgets the cached range (the caller may change keys or events).
    QuaternionCurves& GetRotationCurvesForEditing()
    {
        ForgetReadCompressedCurves();
        ForgetCachedRange();
        return m_RotationCurves;
    }
    Vector3Curves& GetPositionCurvesForEditing() { ForgetCachedRange(); return m_PositionCurves; }
    Vector3Curves& GetScaleCurvesForEditing() { ForgetCachedRange(); return m_ScaleCurves; }
    FloatCurves& GetFloatCurvesForEditing() { ForgetCachedRange(); return m_FloatCurves; }
    Events& GetEventsForEditing() { ForgetCachedRange(); return m_Events; }

    PlayingStates& GetPlayingStates() { return m_PlayingStates; }

    // ---- The clip constant ----------------------------------------------------------------

    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    void SetMuscleClipSize(uint32_t size) { m_MuscleClipSize = size; }
    // The constant as read (or the default made for writing); null before.
    torvane::ClipMuscleConstant* GetMuscleClip() const { return m_MuscleClip; }
    // The constant when it exists and its clip holds at least one curve, else null.
    torvane::ClipMuscleConstant* GetRuntimeClipConstant() const;
    // A default constant in the clip's allocator when it has none; the constant.
    torvane::ClipMuscleConstant* EnsureMuscleClip();
    torvane::memory::ChainedAllocator& GetClipAllocator() { return m_ClipAllocator; }
    MirelTorvaneAllocator& GetClipConstantAllocator() { return m_ClipConstantAllocator; }

    // The cached range as it stands ((+inf, -inf): not computed).
    std::pair<float, float> GetCachedRange() const { return m_CachedRange; }

private:
    // Users told, range cache reset, hook called.
    void ClipWasModified();
    void ForgetReadCompressedCurves();
    void ForgetCachedRange();
    template<class TransferFunction>
    void TransferRotationCurves(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferMuscleClip(TransferFunction& transfer);

    PlayingStates m_PlayingStates;
    float m_SampleRate = 60.0f;
    bool m_Compressed = false;
    int m_WrapMode = 0;
    QuaternionCurves m_RotationCurves;
    Vector3Curves m_PositionCurves;
    Vector3Curves m_ScaleCurves;
    FloatCurves m_FloatCurves;
    Events m_Events;
    int m_AnimationType = kLegacyClip;
    torvane::memory::ChainedAllocator m_ClipAllocator;   // 4096-byte blocks; empty until the constant is read
    torvane::ClipMuscleConstant* m_MuscleClip = nullptr;  // inside m_ClipAllocator
    uint32_t m_MuscleClipSize = 0;                         // byte size of the constant as stored
    bool m_MuscleClipRejected = false;                     // the read constant failed its check: not sampled
    MirelTorvaneAllocator m_ClipConstantAllocator;         // on the clip's memory label
    std::pair<float, float> m_CachedRange;                 // (+inf, -inf): not computed
    AABB m_Bounds;
    // The compressed rotation curves as read, while the rotation curves are what they decompressed to.
    std::unique_ptr<std::vector<CompressedAnimationCurve>> m_ReadCompressedCurves;
};

// Copies the curves of src between times a and b (either order) into new records of dst, each
// with Clamp ends; with addLoopFrame each gets a closing key one frame (1 / src's sample rate)
// after the range, rotation curves aligned to its hemisphere. Records whose range cannot be
// extracted are skipped; events, sample rate, wrap mode, bounds and the constant are not copied.
void CopyClipRange(AnimationClip& src, AnimationClip& dst, float a, float b, bool addLoopFrame);
