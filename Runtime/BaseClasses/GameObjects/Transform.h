#pragma once
// Transform: a game object's pose relative to its parent transform, and the links that make game
// objects a tree. The local pose (rotation, position, scale) is the serialized data; the
// local-to-world matrix is cached per transform and recomputed only from the nearest ancestor
// whose cache is still valid. Every pose change clears the caches of the subtree below it and,
// when some component of a game object handles it, sends "OnTransformChanged" with the change
// flags. Main thread only.
#include "Runtime/BaseClasses/GameObjects/Component.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Scale classification of a transform or of a chain of transforms (bits of one byte). After
// combining, kUniformScale is never set together with kNonUniformScale.
enum TransformType
{
    kNoScaleTransformType = 0,
    kUniformScaleTransformType = 1,
    kNonUniformScaleTransformType = 2,
    kNegativeScaleTransformType = 4,
};

class Transform : public Component
{
public:
    static constexpr int kClassID = ClassID(Transform);

    typedef dynamic_array<LazyObjectReference<Transform>> TransformList;   // on the Transform label

    // Bits of the change flags: the integer parameter of "OnTransformChanged". A scale change
    // is sent as scale | rotation | position.
    enum ChangeFlags
    {
        kPositionChanged = 1,
        kRotationChanged = 2,
        kScaleChanged = 8,
        kParentChanged = 0x20,
    };
    // Option of SetParent: keep the world pose.
    enum { kWorldPositionStays = 1 };
    // Slots of the chain that GetLocalToWorldMatrix walks without allocating.
    enum { kMaxCachedChain = 32 };

    // Zero position and scale, identity rotation (Reset or a read gives the pose), no cache.
    Transform(MemLabelId label, ObjectCreationMode mode);
    // Frees the children storage only: detaching is the destroyer's job.
    ~Transform() override;

    int GetClassID() const override { return kClassID; }
    void AfterLoad(AfterLoadMode mode) override;
    void CheckConsistency() override;
    // Identity rotation, zero position, unit scale; a transform on a game object sends 43.
    void Reset() override;
    uint32_t GetMessageSupportMask() override;
    void SupportedMessagesDidChange(uint32_t mask) override;

    // m_LocalRotation, m_LocalPosition, m_LocalScale, then (unless one object's data is copied
    // onto another) m_Children and m_Father. A read leaves the references unresolved.
    DECLARE_OBJECT_SERIALIZE()

    // ---- Pose reads (send nothing) ------------------------------------------------------------
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    // The local pose in place, for the animation binding: sampling writes through these and then
    // sends "OnTransformChanged"; a rotation written so is followed by LocalRotationWritten.
    Vector3f* GetLocalPositionAddress() { return &m_LocalPosition; }
    Quaternionf* GetLocalRotationAddress() { return &m_LocalRotation; }
    Vector3f* GetLocalScaleAddress() { return &m_LocalScale; }
    void LocalRotationWritten() { RebuildRotationColumns(); }
    // After local poses were written through the addresses above (the animator's pose write, on
    // worker threads): cached world positions are stale from here on. Main thread.
    static void LocalPosesWrittenDirectly() { PoseWritten(); }
    Vector3f GetPosition();
    // GetPosition inline (TransformInline.h), for the callers that make the most of them.
    Vector3f GetPositionInline();
    // The world position kept from the last walk; null when a pose or link has been written since.
    // A number that changes with every write of a local pose field or a father link on any
    // transform: values read while it stays the same are still current.
    static uint64_t GetPoseStamp()
    {
        const uint64_t stamp = s_PoseStamp.load(std::memory_order_relaxed);
        return stamp != kClearedPoseStamp ? stamp : RenewPoseStamp();
    }
    const Vector3f* GetKeptWorldPosition() const { return m_WorldPositionStamp == s_PoseStamp.load(std::memory_order_relaxed) ? &m_CachedWorldPosition : nullptr; }
    Quaternionf GetRotation();
    // World position and rotation in one walk; returns the combined type of the chain.
    TransformType GetPositionAndRotation(Vector3f& position, Quaternionf& rotation);
    void GetWorldPose(Vector3f& position, Quaternionf& rotation);
    Vector3f TransformPoint(const Vector3f& point);
    // Axes whose absolute scale is not above 1e-5 map to 0 rather than infinity.
    Vector3f InverseTransformPoint(const Vector3f& point);
    Vector3f TransformDirection(const Vector3f& direction);
    Vector3f InverseTransformDirection(const Vector3f& direction);
    // TRS of the local pose (TR when the local type is 0); returns the local type.
    TransformType GetLocalMatrix(Matrix4x4f& matrix) const;
    // The cached world matrix (computed and cached when invalid); returns the chain's type.
    TransformType GetLocalToWorldMatrix(Matrix4x4f& matrix);
    Matrix4x4f GetLocalToWorldMatrix();
    Matrix4x4f GetLocalToWorldMatrixNoScale();
    Matrix4x4f GetWorldToLocalMatrixNoScale();
    Matrix4x4f GetWorldToLocalMatrix();
    // The world matrix split for renderers: without non-uniform scale, the full matrix, an
    // identity scale matrix and the product of x scales; with it, the TR of the world pose, the
    // remaining scale matrix and 1. No caching.
    TransformType GetWorldMatrixAndScale(Matrix4x4f& matrix, Matrix4x4f& scaleMatrix, float& uniformScale);
    Matrix3x3f GetWorldRotationAndScale();
    Vector3f GetWorldScaleLossy();
    // Degrees.
    Vector3f GetLocalEulerAngles();
    int GetHierarchyDepth();
    Transform& GetRoot();
    TransformType GetLocalTransformType() const { return static_cast<TransformType>(m_LocalTransformType); }
    bool HasCachedMatrixInternal() const { return m_HasCachedMatrix != 0; }

    // ---- Pose writes (each sends its change flags) --------------------------------------------
    void SetLocalPosition(const Vector3f& position);
    void SetPosition(const Vector3f& position);
    // SetPosition inline in its commonest case (TransformInline.h): false, with nothing done, when
    // the case is another one.
    bool TrySetPositionDirectly(const Vector3f& position);
    void AlignLocalPointTo(const Vector3f& worldTarget, const Vector3f& localPoint);
    // Normalised; identity when shorter than 1e-5.
    void SetLocalRotation(const Quaternionf& rotation);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationUnnormalized(const Quaternionf& rotation);
    void SetLocalEulerAngles(const Vector3f& degrees);
    void RotateAround(const Vector3f& worldAxis, float radians);
    void RotateAroundLocal(const Vector3f& localAxis, float radians);
    void SetLocalScale(const Vector3f& scale);
    void SetWorldRotationAndScale(const Matrix3x3f& rotationAndScale);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationUnnormalized(const Vector3f& position, const Quaternionf& rotation);
    // The local results of SetPositionAndRotation without clearing caches or sending anything:
    // for callers that set the pose again, through a notifying setter, later in the frame.
    void SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation);

    // ---- Hierarchy -----------------------------------------------------------------------------
    // Links read from a file are outside data: the first of these three calls after such a read
    // checks them (CheckHierarchyLinks) before anything follows them, so that every walk up or
    // down the hierarchy runs on a tree. SetParent refuses cycles, which keeps it one.
    //
    // The father (resolved), or null for a root.
    Transform* GetParent()
    {
        CheckLinksOnce();
        return m_Father.Get();
    }
    int GetChildrenCount()
    {
        CheckLinksOnce();
        return static_cast<int>(m_Children.size());
    }
    // The child at index (resolved), or null when it cannot be resolved or the index is past the
    // end.
    Transform* GetChild(int index);
    TransformList& GetChildrenInternal() { return m_Children; }
    void SetParentInternal(Transform* father)
    {
        m_Father.SetObject(father);
        PoseWritten();
    }

    // Refused (false) when this or the new parent's game object is being destroyed, when the
    // game object of the current father or of the new parent is activating or deactivating
    // (with an error), and when this transform is the new parent or one of its ancestors.
    // Otherwise moves this transform to the end of the new parent's children (null makes it a
    // root). With kWorldPositionStays the world pose is kept (the local pose changes), without
    // it the local pose is kept.
    bool SetParent(Transform* newParent, int options = kWorldPositionStays);
    // Takes this transform out of its father's children; the father reference stays.
    void RemoveFromParentChildren();
    // The game object whose Transform this is, or null. A game object holds one Transform: a
    // transform whose game object holds another one (a file listed this one second, or not at
    // all) is taken off that game object here, with an error, and answers null. Every walk from
    // a transform to its game object goes through this, so the chain of game objects follows the
    // chain of transforms (which has no loop) and never jumps to another transform of the same
    // game object.
    GameObject* GetHoldingGameObject();
    // Position of the child in the children, or the children count. Compares instance IDs, so
    // no entry is resolved (or loaded) on the way.
    int FindChildSlot(const Transform* child);
    // Relative path of child names ("a/b"), ".." for the father, a leading "/" for a search
    // from the roots. Null when nothing matches.
    Transform* FindChildByPath(const char* path);
    // Sends the message to this game object, then to every descendant depth first.
    void SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data);
    // Clears the caches of the subtree, sends "OnTransformChanged" where it is handled and
    // refreshes active states on a parent change; children get the flags plus kPositionChanged.
    void SendTransformChanged(int flags);
    void InvalidateCachedMatrices();
    // SendTransformChanged's step on one transform of the subtree, with that transform's flags.
    void TransformChangedHere(int flags);
    // Recomputes the local type from the local scale.
    void RecalculateTransformType();

    static void RegisterClass();

private:
    void CheckLinksOnce()
    {
        if (m_LinksToCheck)
            CheckHierarchyLinks();
    }
    // Every write of a local pose field or of the father link, on any transform, ends here: it
    // makes every cached world position stale (see m_CachedWorldPosition) by clearing the stamp,
    // a plain store from any thread (loading writes poses on the loading thread) that reads
    // nothing, so a script's run of position writes carries no chain from one to the next. The
    // next GetPoseStamp hands out a new number.
    static void PoseWritten() { s_PoseStamp.store(kClearedPoseStamp, std::memory_order_relaxed); }
    // Installs a number never handed out before in place of a cleared stamp and returns it.
    static uint64_t RenewPoseStamp();
    // The world-position walk, its result kept with the stamp read before it (TransformInline.h).
    Vector3f CacheWorldPosition();

    // GetParent without its out-of-line call in the common case: links already checked and the
    // reference already resolved (a plain pointer, or null).
    Transform* FollowFather()
    {
        return !m_LinksToCheck && m_Father.IsResolved() ? reinterpret_cast<Transform*>(m_Father.GetWord()) : GetParent();
    }
    // This transform's step of InverseTransformPoint (TransformInline.h): a point in the father's
    // space to local space.
    Vector3f InverseLocalStep(const Vector3f& pointInFather) const;
    // GetPosition's walk up the fathers (TransformInline.h), uncached.
    Vector3f WalkWorldPosition();
    // The link part of the consistency check (CheckConsistency runs it too): a father chain that
    // comes back to this transform is cut here (this transform becomes a root), so is a father
    // that is another transform of this transform's own game object, a father that
    // does not list this transform gets it appended, and a child entry stays only when it
    // resolves, is listed once and names this transform as its father. Every repair but the
    // append is logged.
    // It changes only this transform's links and its place in its father's children, and it
    // resolves other transforms' links through copies, so nested loads see consistent lists.
    void CheckHierarchyLinks();
    // The children's entries resolved through a copy and written back only while the slot still
    // holds the same entry: resolving may load objects whose checks change this list.
    Transform* ResolveChildEntry(size_t index);

    // One upward walk that caches this transform only; returns the plain OR of the types.
    int CalculateLocalToWorldMatrix(Matrix4x4f& matrix);
    void StoreLocalRotation(const Quaternionf& rotation);
    void StoreWorldPosition(const Vector3f& position);
    // The one way m_LocalRotation changes: it also rebuilds both rotation matrices.
    void AssignLocalRotation(const Quaternionf& rotation);
    void RebuildRotationColumns();

    Quaternionf m_LocalRotation;
    // The rotation matrix of m_LocalRotation, column by column as (x, y, z, 0), built whenever the
    // rotation is written or read from a file: the world-position walks and InverseTransformPoint
    // use it instead of building it from the quaternion for every ancestor on every call.
    float m_RotationColumns[3][4];
    // The same matrix transposed, column by column as (x, y, z, 0): the matrix of the conjugate
    // rotation, bit for bit, which InverseTransformPoint's steps rotate by.
    float m_InverseRotationColumns[3][4];
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    Matrix4x4f m_CachedLocalToWorld;
    uint8_t m_CachedTransformType;
    uint8_t m_HasCachedMatrix;
    uint8_t m_LocalTransformType;
    uint8_t m_SendsChangeMessage;
    uint8_t m_LinksToCheck;          // set by a read from a file, cleared by CheckHierarchyLinks
    // The world position as GetPosition's walk last gave it, and s_PoseStamp as it was before that
    // walk. The value holds while the stamps are equal: a pose or link written anywhere since
    // (the silent setter's too) changes s_PoseStamp, so a read never answers a stale position and
    // never differs by a bit from the walk. It is no part of m_HasCachedMatrix's cache.
    Vector3f m_CachedWorldPosition;
    uint64_t m_WorldPositionStamp;   // 0: none (the numbers handed out start above it)
    // The current stamp, kClearedPoseStamp once a pose has been written since it was handed out.
    // No number is handed out twice: the main thread counts the even ones, other threads share
    // the odd ones. So a stamp kept before a write never matches after it, and neither the
    // cleared value nor 0 is ever kept.
    static constexpr uint64_t kClearedPoseStamp = ~uint64_t(0);
    static std::atomic<uint64_t> s_PoseStamp;
    static std::atomic<uint64_t> s_MainThreadPoseStamps;    // the last even number handed out
    static std::atomic<uint64_t> s_OtherThreadPoseStamps;   // the last odd one
    TransformList m_Children;
    LazyObjectReference<Transform> m_Father;
};

// True when ancestor is transform or one of its ancestors.
bool IsSameOrDescendantTransform(Transform* transform, Transform* ancestor);
// The negative bit of bits recomputed as the parity over the chain from transform to the root
// (other bits OR-ed in); kUniformScale cleared when kNonUniformScale is set.
int CombineTransformType(int bits, Transform* transform);
// Absolute path search through the active game objects (a leading "/" requires a root).
Transform* FindTransformByPath(const char* path);
// Local type of a scale (tolerance 1e-4).
int ClassifyTransformScale(const Vector3f& scale);
