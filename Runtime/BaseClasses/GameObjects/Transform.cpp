/*
 * Keeps a node's local position, rotation and scale together with its links to father and
 * children, and derives world-space poses, points, directions and matrices by walking the father
 * chain. Writers store local values, mark the pose as written, and then usually send a change down
 * the subtree, which drops cached matrices and notifies components. World matrices are cached per
 * transform and reused by descendants, so a write has to reach the whole subtree before they are
 * read again. Links that come from loaded data are checked before they are followed, because a
 * walk over a cyclic chain would not end.
 */
#include "Runtime/BaseClasses/GameObjects/Transform.h"

#include "Runtime/BaseClasses/GameObjects/HierarchyWalk.h"
#include "Runtime/BaseClasses/GameObjects/TransformWalk.h"
#include "Runtime/BaseClasses/TransformInline.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Threads/ThreadIdentity.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
    // An absolute tolerance between neighbouring axes, not a relative one: scales of 1 and 1.00005
    // count as equal, 1 and 1.001 do not.
    constexpr float kScaleTolerance = 1e-4F;
    // Used in two ways: NormalizeSafe compares it with a length, RotateAroundLocal with a squared
    // length, where it stands for a length of about 0.0032.
    constexpr float kAxisEpsilon = 1e-5F;
    constexpr float kRadiansToDegrees = 57.295776F;
    constexpr float kDegreesToRadians = 0.017453294F;
    // Meta flags of the pose fields and of the father reference.
    constexpr uint32_t kPoseMetaFlags = 2048;
    constexpr uint32_t kFatherMetaFlags = 0x10001;
    // Nested FindChildByPath calls beyond this yield null.
    constexpr int kMaxPathSearchDepth = 2000;
    // One plain counter for all nested searches, including those that go through
    // FindTransformByPath and back. It is changed only through PathSearchDepth.
    int gPathSearchDepth = 0;

    // q * v * conjugate(q), the rotation matrix of q applied to v (no renormalisation).
    // Inlined: the world-pose walks call it once per ancestor.
    [[gnu::always_inline]] inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
    {
        // Doubling the vector part first gives the factor 2 of the matrix terms. For a quarter
        // turn about z, q = (0, 0, 0.707, 0.707): zz = 1 and wz = 1, so v = (1, 0, 0) becomes (0,
        // 1, 0).
        const float x = q.x * 2.0F, y = q.y * 2.0F, z = q.z * 2.0F;
        const float xx = q.x * x, yy = q.y * y, zz = q.z * z;
        const float xy = q.x * y, xz = q.x * z, yz = q.y * z;
        const float wx = q.w * x, wy = q.w * y, wz = q.w * z;
        // The formula is a pure rotation only for a unit quaternion; any other length distorts v
        // as well as turning it.
        return Vector3f((1.0F - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                        (xy + wz) * v.x + (1.0F - (xx + zz)) * v.y + (yz - wx) * v.z,
                        (xz - wy) * v.x + (yz + wx) * v.y + (1.0F - (xx + yy)) * v.z);
    }

    // The columns of the rotation matrix of q, from the same products as RotateVectorByQuat.
    void RotationColumnsOf(const Quaternionf& q, float columns[3][4])
    {
        const float x = q.x * 2.0F, y = q.y * 2.0F, z = q.z * 2.0F;
        const float xx = q.x * x, yy = q.y * y, zz = q.z * z;
        const float xy = q.x * y, xz = q.x * z, yz = q.y * z;
        const float wx = q.w * x, wy = q.w * y, wz = q.w * z;
        // Each initialiser row is one column of the matrix, so the signs look transposed beside
        // RotateVectorByQuat. The fourth lane of each column stays 0.
        const float matrix[3][4] = {
            {1.0F - (yy + zz), xy + wz, xz - wy, 0.0F},
            {xy - wz, 1.0F - (xx + zz), yz + wx, 0.0F},
            {xz + wy, yz - wx, 1.0F - (xx + yy), 0.0F},
        };
        std::memcpy(columns, matrix, sizeof(matrix));
    }

    // Normalised, identity when shorter than 1e-5.
    Quaternionf NormalizeSafe(const Quaternionf& q)
    {
        const float length = Magnitude(q);
        // A NaN length fails this comparison and would reach the division, so CheckConsistency
        // zeroes non-finite components before it normalises.
        if (length < kAxisEpsilon)
            return Quaternionf::identity;
        return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
    }

    // Infinities and NaNs are the floats whose exponent bits are all ones. Testing the bits keeps
    // the answer independent of compiler settings that assume floats are finite.
    bool IsFiniteBits(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return (bits & 0x7F800000u) != 0x7F800000u;
    }

    // Replaces only the bad components: (NaN, 2, 3) becomes (0, 2, 3).
    void RepairNonFinite(float* values, int count)
    {
        for (int i = 0; i < count; ++i)
            if (!IsFiniteBits(values[i]))
                values[i] = 0.0F;
    }

    // Keeps the "UniformScale never with NonUniformScale" rule.
    int ClearUniformWhenNonUniform(int bits)
    {
        if (bits & kNonUniformScaleTransformType)
            bits &= ~kUniformScaleTransformType;
        return bits;
    }

    // Returns a * b in that order and leaves both arguments as they were, since the in-place
    // product works on a copy.
    Matrix3x3f Multiply3x3(const Matrix3x3f& a, const Matrix3x3f& b)
    {
        Matrix3x3f out = a;
        out.MultiplyInPlace(b);
        return out;
    }
}

// Sorts a scale into none, uniform or non-uniform, plus a negative flag when the axes mirror. (2,
// 2, 2) is uniform and (1, 2, 3) non-uniform; the negative flag comes only together with the
// non-uniform one, so a uniform type implies no mirroring.
int ClassifyTransformScale(const Vector3f& scale)
{
    const float x = scale.x, y = scale.y, z = scale.z;
    if (std::fabs(x - y) < kScaleTolerance && std::fabs(y - z) < kScaleTolerance)
    {
        // The axes are already known to agree, so x stands for all three.
        if (std::fabs(x - 1.0F) < kScaleTolerance)
            return kNoScaleTransformType;
        // Three equal negative axes, such as (-1, -1, -1), mirror the space and are therefore not
        // reported as uniform.
        return x < 0.0F ? (kNonUniformScaleTransformType | kNegativeScaleTransformType) : kUniformScaleTransformType;
    }
    // The sign of the product tells whether an odd number of axes is negative: (-1, 2, 3) mirrors,
    // while (-1, -1, 3) is only a rotation with a scale and gets no negative flag.
    return x * y * z < 0.0F ? (kNonUniformScaleTransformType | kNegativeScaleTransformType) : kNonUniformScaleTransformType;
}

// Turns the OR of the type bits along a father chain into the type of the whole chain. Scale kinds
// simply accumulate, but mirroring cancels in pairs, so an OR can't express it.
int CombineTransformType(int bits, Transform* transform)
{
    // With the flag absent no level contributed a mirror, or a cached ancestor's mirrors had
    // already cancelled out, so the extra walk is needed only when it is set.
    if (bits & kNegativeScaleTransformType)
    {
        // Parity of the mirroring levels up to the root: a mirrored child under a mirrored father
        // gives flag ^ flag = 0, not negative.
        int negative = 0;
        for (Transform* t = transform; t != nullptr; t = t->GetParent())
        {
            const int local = t->GetLocalTransformType();
            negative ^= local & kNegativeScaleTransformType;
            bits |= local & ~kNegativeScaleTransformType;
        }
        bits = (bits & ~kNegativeScaleTransformType) | negative;
    }
    return ClearUniformWhenNonUniform(bits);
}

// Starts at 1, a number neither counter hands out: the main thread's first stamp is 2 and the
// first from another thread is 3.
std::atomic<uint64_t> Transform::s_PoseStamp{1};
// The main thread gets even numbers and the other threads odd ones, both in steps of 2, so the two
// sources can't hand out the same stamp and need no shared counter.
std::atomic<uint64_t> Transform::s_MainThreadPoseStamps{0};
std::atomic<uint64_t> Transform::s_OtherThreadPoseStamps{1};

uint64_t Transform::RenewPoseStamp()
{
    // The main thread, which renews after nearly every write (a script's write, then a read),
    // does it without a locked instruction. A plain store may overwrite a clear or another
    // thread's number stored since the load, but it installs a number never handed out before,
    // which no kept position holds, so nothing kept before that write is answered after it.
    uint64_t fresh;
    if (ThreadIdentity::OnMainThread())
    {
        // A separate load and store are enough because only the main thread changes this counter;
        // the counter for the other threads has several writers and needs fetch_add.
        fresh = s_MainThreadPoseStamps.load(std::memory_order_relaxed) + 2;
        s_MainThreadPoseStamps.store(fresh, std::memory_order_relaxed);
    }
    else
        fresh = s_OtherThreadPoseStamps.fetch_add(2, std::memory_order_relaxed) + 2;
    s_PoseStamp.store(fresh, std::memory_order_relaxed);
    return fresh;
}

// The scale starts at zero and the type is not classified here. Reset, or reading serialized data,
// gives the transform its real scale and the type that matches it.
Transform::Transform(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode)
    , m_LocalRotation(Quaternionf::identity)
    , m_LocalPosition(Vector3f::zero)
    , m_LocalScale(Vector3f::zero)
    , m_CachedTransformType(0)
    , m_HasCachedMatrix(0)
    , m_LocalTransformType(0)
    , m_SendsChangeMessage(0)
    , m_LinksToCheck(0)
    , m_CachedWorldPosition(Vector3f::zero)
    , m_WorldPositionStamp(0)
    , m_Children(kMemTransform)
{
    // The columns are derived from m_LocalRotation and have to hold the identity before anything
    // reads them.
    RebuildRotationColumns();
}

Transform::~Transform() = default;

// ---- Object slots --------------------------------------------------------------------------------

void Transform::Reset()
{
    Component::Reset();
    AssignLocalRotation(Quaternionf::identity);
    m_LocalPosition = Vector3f::zero;
    m_LocalScale = Vector3f(1.0F, 1.0F, 1.0F);
    // Position and scale were written straight to their fields, after the stamp step inside
    // AssignLocalRotation, so the pose is marked again.
    PoseWritten();
    RecalculateTransformType();
    // SendTransformChanged clears this too, but it isn't called for a transform without a game
    // object.
    m_HasCachedMatrix = 0;
    if (GetGameObjectPtr() != nullptr)
        SendTransformChanged(kParentChanged | kScaleChanged | kRotationChanged | kPositionChanged);
}

void Transform::AfterLoad(AfterLoadMode mode)
{
    Component::AfterLoad(mode);
    // The pose may have been replaced by the load, so matrices of the whole subtree go, whatever
    // the mode.
    InvalidateCachedMatrices();
    // With the lowest mode bit set, neither the reclassification nor the change message happens.
    if ((static_cast<int>(mode) & 1) == 0)
    {
        RecalculateTransformType();
        SendTransformChanged(kScaleChanged | kRotationChanged | kPositionChanged);
    }
}

void Transform::CheckConsistency()
{
    Component::CheckConsistency();

    // The repair comes before the normalisation because one NaN would spread to all four
    // components. A rotation of (NaN, 0, 0, 1) ends up as the identity, and so does one that is
    // non-finite throughout, by way of the zero quaternion.
    RepairNonFinite(m_LocalRotation.GetPtr(), 4);
    RepairNonFinite(m_LocalPosition.GetPtr(), 3);
    RepairNonFinite(m_LocalScale.GetPtr(), 3);
    PoseWritten();
    // Going through AssignLocalRotation also rebuilds the rotation columns, which the repair in
    // place left untouched.
    AssignLocalRotation(NormalizeSafe(m_LocalRotation));

    CheckHierarchyLinks();
}

// ---- Hierarchy links of loaded data ----------------------------------------------------------------

namespace
{
    // A transform's father through a copy of the reference: the stored reference stays as it is
    // until the transform's own check has run.
    Transform* FatherThroughCopy(LazyObjectReference<Transform> father)
    {
        return father.Get();
    }

    // Where the instance ID stands in the list, or the list's size.
    size_t FindEntryByInstanceID(const Transform::TransformList& list, int32_t instanceID)
    {
        // Only instance IDs are compared, so searching a list does not load the transforms it
        // refers to.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].GetInstanceID() == instanceID)
                return i;
        // The size doubles as the "not found" value; callers compare with it before they use the
        // slot.
        return list.size();
    }
}

// Resolves the entry on a copy. Getting the child may load it, and its own link check may append
// to or erase from this list, which would invalidate a reference held into it.
Transform* Transform::ResolveChildEntry(size_t index)
{
    LazyObjectReference<Transform> entry = m_Children[index];
    if (entry.IsResolved())
        return entry.Get();
    const uintptr_t word = entry.GetWord();
    Transform* child = entry.Get();
    // The resolved form is kept only when the slot still exists and holds the same word as before
    // the load; otherwise it would overwrite some other child's entry.
    if (index < m_Children.size() && m_Children[index].GetWord() == word)
        m_Children[index] = entry;
    return child;
}

Transform* Transform::GetChild(int index)
{
    // Runs before the range test, since the check may remove entries and so shorten the list.
    CheckLinksOnce();
    if (index < 0 || static_cast<size_t>(index) >= m_Children.size())
        return nullptr;
    return ResolveChildEntry(static_cast<size_t>(index));
}

// Repairs the links of one transform so that walks up and down end and both sides agree. The
// father links are settled first, then the list of children, where a child's own father link
// decides whether it stays.
void Transform::CheckHierarchyLinks()
{
    // Lowered before any link is followed: the steps below may load other transforms whose checks
    // come back to this one.
    m_LinksToCheck = 0;
    const int32_t instanceID = GetInstanceID();

    // 1. A father chain that comes back here: cut it at this transform. Brent's cycle search
    // also ends on a loop further up (that loop is cut where it has a transform still to check),
    // and needs no visited set.
    {
        Transform* tortoise = this;
        Transform* hare = FatherThroughCopy(m_Father);
        // The tortoise jumps to the hare after 1, 2, 4... steps. For this -> A -> B -> A, it moves
        // to A at the first test, the hare goes on to B and back to A, and the loop ends there
        // without having met this transform.
        size_t power = 1;
        size_t length = 1;
        while (hare != nullptr && hare != this && hare != tortoise)
        {
            if (length == power)
            {
                tortoise = hare;
                power *= 2;
                length = 0;
            }
            hare = FatherThroughCopy(hare->m_Father);
            ++length;
        }
        if (hare == this)
        {
            ErrorStringObject("CheckConsistency: Transform hierarchy has a cycle. Detaching the transform from its parent.", instanceID);
            // The father's list is found through m_Father, so the entry has to be removed before
            // the link is cleared.
            RemoveFromParentChildren();
            m_Father.SetObject(nullptr);
            PoseWritten();
        }
    }

    // 2. A father that is another transform of this transform's own game object (a game object
    // a file gave two transforms): the transform chain has no loop, but the game objects' chain
    // would lead back to this one. Compared by instance ID, so nothing more is loaded for it.
    const int32_t gameObjectID = GetGameObjectInstanceID();
    // An ID of 0 means no game object; without this test two transforms that both lack one would
    // count as sharing it.
    if (gameObjectID != 0)
    {
        Transform* father = m_Father.Get();
        if (father != nullptr && father != this && father->GetGameObjectInstanceID() == gameObjectID)
        {
            ErrorStringObject("CheckConsistency: Transform's parent is a Transform of its own game object. Detaching the transform from its parent.",
                              instanceID);
            // The same order as for a cycle: the list entry first, then the link that leads to it.
            RemoveFromParentChildren();
            m_Father.SetObject(nullptr);
            PoseWritten();
        }
    }

    // 3. A father that does not list this transform gets it appended.
    if (Transform* father = m_Father.Get())
    {
        // Looking for the ID first keeps a father that already lists this transform from getting a
        // second entry.
        if (FindEntryByInstanceID(father->m_Children, instanceID) == father->m_Children.size())
        {
            LazyObjectReference<Transform> entry;
            entry.SetObject(this);
            father->m_Children.push_back(entry);
        }
    }

    // 4. Each child once: later entries of an instance ID already listed go, before anything is
    // resolved. Sorted (instance ID, slot) pairs find them in n log n, however long the list.
    if (m_Children.size() > 1)
    {
        dynamic_array<std::pair<int32_t, size_t>> slots(kMemTransform);
        slots.reserve(m_Children.size());
        for (size_t i = 0; i < m_Children.size(); ++i)
            slots.emplace_back(m_Children[i].GetInstanceID(), i);
        // Equal IDs end up side by side, ordered by slot, so the earliest entry of each ID
        // survives. For IDs 7, 9, 7 the pairs are (7, 0), (7, 2), (9, 1): slot 2 is marked and the
        // list becomes 7, 9.
        std::sort(slots.begin(), slots.end());
        dynamic_array<uint8_t> repeated(kMemTransform);
        repeated.resize(m_Children.size());
        std::fill(repeated.begin(), repeated.end(), uint8_t(0));
        bool anyRepeated = false;
        // Entries with ID 0 are not counted as repeats of each other; the next step removes those
        // that resolve to null.
        for (size_t i = 1; i < slots.size(); ++i)
            if (slots[i].first != 0 && slots[i].first == slots[i - 1].first)
            {
                repeated[slots[i].second] = 1;
                anyRepeated = true;
            }
        if (anyRepeated)
        {
            // Compacts in place and keeps the child order. The write position never passes the
            // read position, so no entry is overwritten before it is read.
            size_t kept = 0;
            for (size_t i = 0; i < m_Children.size(); ++i)
            {
                if (repeated[i])
                    ErrorStringObject("CheckConsistency: Transform child is listed more than once", m_Children[i].GetInstanceID());
                else
                    m_Children[kept++] = m_Children[i];
            }
            m_Children.resize(kept);
        }
    }

    // 5. Every child must resolve and name this transform as its father. Resolving may load a
    // child, whose own check may take it out of this list: the slot is then looked at again.
    for (size_t i = 0; i < m_Children.size();)
    {
        // The ID is noted before resolving, to tell afterwards whether the slot still holds the
        // same child.
        const int32_t childID = m_Children[i].GetInstanceID();
        Transform* child = ResolveChildEntry(i);
        // Continuing without advancing i looks at whatever moved into the slot, or ends the loop
        // when the list has become shorter than i.
        if (i >= m_Children.size() || m_Children[i].GetInstanceID() != childID)
            continue;
        if (child == nullptr)
        {
            ErrorStringObject("CheckConsistency: Transform child can't be loaded", instanceID);
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        // Following the child's father may load yet another transform and change this list again,
        // hence the second comparison below.
        Transform* childFather = FatherThroughCopy(child->m_Father);
        if (i >= m_Children.size() || m_Children[i].GetInstanceID() != childID)
            continue;
        // The child's father link wins over this list: the entry is dropped and the child itself
        // is left unchanged.
        if (childFather != this)
        {
            ErrorStringObject(childFather != nullptr ? "CheckConsistency: Transform child has another parent"
                                                     : "CheckConsistency: Transform child has no parent",
                              child->GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        // Only a child that passed every test moves the index on; after an erase the next entry
        // already stands in slot i.
        ++i;
    }
}

uint32_t Transform::GetMessageSupportMask()
{
    // A transform without a game object supports no messages, as nothing could receive them.
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->WillHandleMessage(kOnTransformChanged) ? kSupportsTransformChanged : 0;
}

void Transform::SupportedMessagesDidChange(uint32_t mask)
{
    // Keeps the answer as a flag, so TransformChangedHere can decide for each transform in a walk
    // without asking its game object.
    m_SendsChangeMessage = (mask & kSupportsTransformChanged) != 0 ? 1 : 0;
}

// ---- Pose reads ----------------------------------------------------------------------------------

Vector3f Transform::GetPosition()
{
    return GetPositionInline();
}

Quaternionf Transform::GetRotation()
{
    // Each ancestor is multiplied on the left, giving root * ... * father * local. Scale plays no
    // part, and the product is not normalised.
    Quaternionf rotation = m_LocalRotation;
    for (Transform* t = GetParent(); t != nullptr; t = t->GetParent())
        rotation = t->m_LocalRotation * rotation;
    return rotation;
}

void Transform::GetWorldPose(Vector3f& position, Quaternionf& rotation)
{
    // Starts from the local position and applies ancestors only: a transform's own scale and
    // rotation don't move its origin. Local position (1, 0, 0) under an unrotated father at (5, 0,
    // 0) with scale 2 gives (7, 0, 0).
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    for (Transform* t = GetParent(); t != nullptr; t = t->GetParent())
    {
        position = RotateVectorByQuat(t->m_LocalRotation, Scale(position, t->m_LocalScale)) + t->m_LocalPosition;
        rotation = t->m_LocalRotation * rotation;
    }
}

TransformType Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation)
{
    // The same walk as GetWorldPose, also collecting the scale bits so that the chain is climbed
    // once; a further climb follows only when some level is mirrored.
    int bits = m_LocalTransformType;
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    for (Transform* t = GetParent(); t != nullptr; t = t->GetParent())
    {
        position = RotateVectorByQuat(t->m_LocalRotation, Scale(position, t->m_LocalScale)) + t->m_LocalPosition;
        rotation = t->m_LocalRotation * rotation;
        bits |= t->m_LocalTransformType;
    }
    return static_cast<TransformType>(CombineTransformType(bits, this));
}

Vector3f Transform::TransformPoint(const Vector3f& point)
{
    // Unlike GetWorldPose, the walk begins with this transform, so its own scale and rotation
    // apply to the point.
    Vector3f position = point;
    for (Transform* t = this; t != nullptr; t = t->GetParent())
        position = RotateVectorByQuat(t->m_LocalRotation, Scale(position, t->m_LocalScale)) + t->m_LocalPosition;
    return position;
}

// The walks that go up the father chain and compute from the root down (the inverse point, the
// world-to-local matrix, the world rotation and scale) keep the chain in memory, nearest first,
// and take it from the top: the steps and products of the recursive definitions, in their order,
// without a call per level (a stored hierarchy may be far deeper than the thread's stack).
namespace
{
    typedef HierarchyWalkStack<Transform*> FatherChain;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point)
{
    // Chains of one or two levels are answered directly, without setting up the walk stack.
    Transform* father = FollowFather();
    if (father == nullptr)
        return InverseLocalStep(point);
    Transform* grandfather = father->FollowFather();
    if (grandfather == nullptr)
        return InverseLocalStep(father->InverseLocalStep(point));

    FatherChain chain;
    chain.Push(this);
    chain.Push(father);
    for (Transform* t = grandfather; t != nullptr; t = t->FollowFather())
        chain.Push(t);
    // The point is in world space, so the root's step has to be undone first and this transform's
    // last. The root was pushed last and is therefore on top.
    Vector3f local = point;
    for (; !chain.Empty(); chain.Pop())
        local = chain.Top()->InverseLocalStep(local);
    return local;
}

Vector3f Transform::TransformDirection(const Vector3f& direction)
{
    // Only the rotation applies; position and scale of the chain have no influence on a direction.
    return RotateVectorByQuat(GetRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction)
{
    // For a unit quaternion the conjugate is the inverse rotation, so this undoes
    // TransformDirection.
    return RotateVectorByQuat(Conjugate(GetRotation()), direction);
}

TransformType Transform::GetLocalMatrix(Matrix4x4f& matrix) const
{
    // The cheaper form relies on the type matching m_LocalScale. A scale within the tolerance of 1
    // is treated as exactly 1 here.
    if (m_LocalTransformType == kNoScaleTransformType)
        matrix.SetTR(m_LocalPosition, m_LocalRotation);
    else
        matrix.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    return static_cast<TransformType>(m_LocalTransformType);
}

// Builds the world matrix on the way up, multiplying each ancestor on the left, and caches the
// result for this transform alone. The return value is the plain OR of the bits met, while the
// combined type goes into the cache.
int Transform::CalculateLocalToWorldMatrix(Matrix4x4f& matrix)
{
    int bits = GetLocalMatrix(matrix);
    Matrix4x4f local;
    for (Transform* t = GetParent(); t != nullptr; t = t->GetParent())
    {
        // A cached ancestor's matrix already contains everything above it, so the walk can stop
        // there.
        if (t->m_HasCachedMatrix)
        {
            MultiplyMatrices4x4Neon(t->m_CachedLocalToWorld.GetPtr(), matrix.GetPtr(), matrix.GetPtr());
            bits |= t->m_CachedTransformType;
            break;
        }
        bits |= t->GetLocalMatrix(local);
        MultiplyMatrices4x4Neon(local.GetPtr(), matrix.GetPtr(), matrix.GetPtr());
    }
    m_CachedLocalToWorld = matrix;
    m_CachedTransformType = static_cast<uint8_t>(CombineTransformType(bits, this));
    m_HasCachedMatrix = 1;
    return bits;
}

// Finds the nearest cached ancestor, then computes from it downwards and caches every level in
// between, so that a sibling's later read can stop at the shared father.
TransformType Transform::GetLocalToWorldMatrix(Matrix4x4f& matrix)
{
    if (m_HasCachedMatrix)
    {
        matrix = m_CachedLocalToWorld;
        return static_cast<TransformType>(m_CachedTransformType);
    }

    // Slot 0 is this transform, then the uncached ancestors; the top slot is the first cached
    // ancestor, or null above a root.
    Transform* chain[kMaxCachedChain];
    chain[0] = this;
    int top = 1;
    Transform* t = GetParent();
    for (;;)
    {
        if (t == nullptr || t->m_HasCachedMatrix)
        {
            chain[top] = t;
            break;
        }
        // The last slot is kept for the ancestor that the downward pass starts from, so at most
        // kMaxCachedChain - 1 uncached levels are collected.
        if (top == kMaxCachedChain - 1)
        {
            // Too deep for the chain: one upward walk caches this ancestor alone.
            Matrix4x4f ignored;
            // Afterwards t has a valid cached matrix and can serve as the starting ancestor like
            // any other.
            t->CalculateLocalToWorldMatrix(ignored);
            chain[top] = t;
            break;
        }
        chain[top++] = t;
        t = t->GetParent();
    }

    int running = 0;
    Matrix4x4f local;
    // With an uncached father and a cached grandfather the chain is {this, father, grandfather}
    // and top is 2: level 1 computes the father from the grandfather, level 0 this transform from
    // the father. The entry above the current level is thus ready when it is needed.
    for (int level = top - 1; level >= 0; --level)
    {
        Transform* current = chain[level];
        const Transform* upper = chain[level + 1];
        running |= current->GetLocalMatrix(local);
        // Nothing stands above a root, so its local matrix is its world matrix.
        if (upper == nullptr)
            current->m_CachedLocalToWorld = local;
        else
        {
            MultiplyMatrices4x4Neon(upper->m_CachedLocalToWorld.GetPtr(), local.GetPtr(), current->m_CachedLocalToWorld.GetPtr());
            // The cached type of the level above brings in the bits of ancestors that this pass
            // did not visit.
            running |= upper->m_CachedTransformType;
        }
        current->m_CachedTransformType = static_cast<uint8_t>(CombineTransformType(running, current));
        current->m_HasCachedMatrix = 1;
    }

    matrix = m_CachedLocalToWorld;
    return static_cast<TransformType>(m_CachedTransformType);
}

Matrix4x4f Transform::GetLocalToWorldMatrix()
{
    Matrix4x4f matrix;
    GetLocalToWorldMatrix(matrix);
    return matrix;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale()
{
    Vector3f position;
    Quaternionf rotation;
    // The ancestors' scales still shape the position; only the axes of the resulting matrix are
    // free of scale.
    GetWorldPose(position, rotation);
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    return matrix;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale()
{
    Vector3f position;
    Quaternionf rotation;
    GetWorldPose(position, rotation);
    Matrix4x4f matrix;
    matrix.SetTRInverse(position, rotation);
    return matrix;
}

Matrix4x4f Transform::GetWorldToLocalMatrix()
{
    // This level's part: the inverse TR of the local pose, after the inverse scale.
    auto localWorldToLocal = [](Transform& t, Matrix4x4f& matrix) {
        matrix.SetTRInverse(t.m_LocalPosition, t.m_LocalRotation);
        if (t.m_LocalTransformType != kNoScaleTransformType)
        {
            Matrix4x4f inverseScale;
            inverseScale.SetScale(TransformLanes::InverseScale(t.m_LocalScale));
            // Inverting T * R * S reverses the order, so the inverse scale goes on the left of the
            // inverse of T * R.
            MultiplyMatrices4x4Neon(inverseScale.GetPtr(), matrix.GetPtr(), matrix.GetPtr());
        }
    };

    // Each level's part times its father's world-to-local matrix, from the root down.
    FatherChain chain;
    for (Transform* t = this; t != nullptr; t = t->GetParent())
        chain.Push(t);
    Matrix4x4f matrix;
    // The chain holds at least this transform, so there is a top; it is the root, whose part needs
    // no father matrix.
    localWorldToLocal(*chain.Top(), matrix);
    chain.Pop();
    Matrix4x4f local;
    for (; !chain.Empty(); chain.Pop())
    {
        localWorldToLocal(*chain.Top(), local);
        // The world point passes through the father's matrix first, hence this level's part on the
        // left.
        MultiplyMatrices4x4Neon(local.GetPtr(), matrix.GetPtr(), matrix.GetPtr());
    }
    return matrix;
}

// Delivers the world matrix in one of two forms. Without non-uniform scale the matrix keeps its
// scale, scaleMatrix is the identity and uniformScale is the product along the chain. Otherwise
// the matrix holds only position and rotation, scaleMatrix holds the rest, and uniformScale is 1.
TransformType Transform::GetWorldMatrixAndScale(Matrix4x4f& matrix, Matrix4x4f& scaleMatrix, float& uniformScale)
{
    uniformScale = m_LocalScale.x;
    int bits = GetLocalMatrix(matrix);
    Matrix4x4f local;
    for (Transform* t = GetParent(); t != nullptr; t = t->GetParent())
    {
        const int ancestorBits = t->GetLocalMatrix(local);
        // Scale kinds are ORed in, while the negative flag is toggled, so two mirroring levels
        // cancel without a second walk.
        bits = (bits | (ancestorBits & ~kNegativeScaleTransformType)) ^ (ancestorBits & kNegativeScaleTransformType);
        // Taking x alone is enough because the product is kept only when no level is non-uniform.
        uniformScale *= t->m_LocalScale.x;
        MultiplyMatrices4x4Neon(local.GetPtr(), matrix.GetPtr(), matrix.GetPtr());
    }
    bits = ClearUniformWhenNonUniform(bits);
    if ((bits & kNonUniformScaleTransformType) == 0)
    {
        scaleMatrix.SetIdentity();
        return static_cast<TransformType>(bits);
    }

    Vector3f position;
    Quaternionf rotation;
    GetWorldPose(position, rotation);
    Matrix4x4f inverseTR;
    inverseTR.SetTRInverse(position, rotation);
    // Multiplying by the inverse of position and rotation leaves scale and shear. This has to read
    // matrix before it is overwritten below.
    MultiplyMatrices4x4Neon(inverseTR.GetPtr(), matrix.GetPtr(), scaleMatrix.GetPtr());
    // Both factors share the same world position, so the translation should cancel; clearing it
    // removes rounding residue.
    scaleMatrix.Get(0, 3) = 0.0F;
    scaleMatrix.Get(1, 3) = 0.0F;
    scaleMatrix.Get(2, 3) = 0.0F;
    matrix.SetTR(position, rotation);
    uniformScale = 1.0F;
    return static_cast<TransformType>(bits);
}

Matrix3x3f Transform::GetWorldRotationAndScale()
{
    // This level's part: its rotation matrix times the diagonal of its scale.
    auto localRotationAndScale = [](const Transform& t) {
        Matrix3x3f local;
        QuaternionToMatrix3x3(t.m_LocalRotation, local);
        Matrix3x3f scale;
        scale.SetScale(t.m_LocalScale);
        // Rotation times scale means that the scale acts along the transform's own axes, before
        // the rotation.
        local.MultiplyInPlace(scale);
        return local;
    };

    // The father's result times each level's part, from the root down.
    FatherChain chain;
    for (Transform* t = this; t != nullptr; t = t->GetParent())
        chain.Push(t);
    // The full 3x3 product keeps the shear that a rotated child gets under a non-uniformly scaled
    // father.
    Matrix3x3f result = localRotationAndScale(*chain.Top());
    chain.Pop();
    for (; !chain.Empty(); chain.Pop())
        result = Multiply3x3(result, localRotationAndScale(*chain.Top()));
    return result;
}

Vector3f Transform::GetWorldScaleLossy()
{
    // Taking the world rotation off leaves the scale on the diagonal and shear beside it, and the
    // shear is dropped. Under a father scaled (2, 1, 1), a child turned 90 degrees about z gives
    // (1, 2, 1); at 45 degrees it gives (1.5, 1.5, 1) and loses off-diagonal terms of size 0.5.
    Matrix3x3f inverseRotation;
    QuaternionToMatrix3x3(Conjugate(GetRotation()), inverseRotation);
    const Matrix3x3f scale = Multiply3x3(inverseRotation, GetWorldRotationAndScale());
    return Vector3f(scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2));
}

Vector3f Transform::GetLocalEulerAngles()
{
    Vector3f euler;
    // Normalised first because SetRotationUnnormalized can store a quaternion of another length.
    QuaternionToEuler(euler, NormalizeSafe(m_LocalRotation));
    return euler * kRadiansToDegrees;
}

int Transform::GetHierarchyDepth()
{
    // A root has depth 0.
    int depth = 0;
    for (Transform* t = GetParent(); t != nullptr; t = t->GetParent())
        ++depth;
    return depth;
}

Transform& Transform::GetRoot()
{
    Transform* root = this;
    while (Transform* father = root->GetParent())
        root = father;
    return *root;
}

// Has to follow each change of m_LocalScale, because the matrix methods choose their shortcut by
// the stored type and not by the scale.
void Transform::RecalculateTransformType()
{
    m_LocalTransformType = static_cast<uint8_t>(ClassifyTransformScale(m_LocalScale));
}

// ---- Pose writes ---------------------------------------------------------------------------------

void Transform::AssignLocalRotation(const Quaternionf& rotation)
{
    // The columns mirror this field, so writing it anywhere else means calling
    // RebuildRotationColumns as well.
    m_LocalRotation = rotation;
    RebuildRotationColumns();
    PoseWritten();
}

// Refreshes the forward and inverse columns. The inverse is the transpose, which holds for a unit
// quaternion.
void Transform::RebuildRotationColumns()
{
    RotationColumnsOf(m_LocalRotation, m_RotationColumns);
    for (int column = 0; column < 3; ++column)
    {
        for (int row = 0; row < 3; ++row)
            m_InverseRotationColumns[column][row] = m_RotationColumns[row][column];
        m_InverseRotationColumns[column][3] = 0.0F;
    }
}

void Transform::StoreWorldPosition(const Vector3f& position)
{
    Transform* father = GetParent();
    // The father's inverse takes the world position into the space that m_LocalPosition is
    // measured in; a root's local and world positions are the same. No message is sent from here,
    // so the callers can combine several changes in one.
    m_LocalPosition = father != nullptr ? father->InverseTransformPoint(position) : position;
    PoseWritten();
}

void Transform::StoreLocalRotation(const Quaternionf& rotation)
{
    Transform* father = GetParent();
    // World rotation is father * local, so local is the inverse of the father's rotation times the
    // wanted one. Normalising stops rounding errors from building up over repeated writes.
    AssignLocalRotation(NormalizeSafe(father != nullptr ? Conjugate(father->GetRotation()) * rotation : rotation));
}

void Transform::SetLocalPosition(const Vector3f& position)
{
    m_LocalPosition = position;
    PoseWritten();
    SendTransformChanged(kPositionChanged);
}

void Transform::SetPosition(const Vector3f& position)
{
    // When the direct path reports success the call is complete, and neither the store nor the
    // message below runs.
    if (TrySetPositionDirectly(position))
        return;
    StoreWorldPosition(position);
    SendTransformChanged(kPositionChanged);
}

void Transform::AlignLocalPointTo(const Vector3f& worldTarget, const Vector3f& localPoint)
{
    // Moving the transform shifts all its points by the same amount. With the target at x = 10,
    // the point now at x = 7 and the position at x = 5, the new position is 10 - 7 + 5 = 8, which
    // puts the point at 10.
    SetPosition(worldTarget - TransformPoint(localPoint) + GetPosition());
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    AssignLocalRotation(NormalizeSafe(rotation));
    SendTransformChanged(kRotationChanged);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    StoreLocalRotation(rotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetRotationUnnormalized(const Quaternionf& rotation)
{
    Transform* father = GetParent();
    // Stored without normalising, so the caller answers for the quaternion's length; rotation
    // formulas and the transposed inverse columns assume 1.
    AssignLocalRotation(father != nullptr ? Conjugate(father->GetRotation()) * rotation : rotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
    Quaternionf rotation;
    EulerToQuaternion(rotation, degrees * kDegreesToRadians);
    // Goes through SetLocalRotation for the normalisation and the change message.
    SetLocalRotation(rotation);
}

void Transform::RotateAround(const Vector3f& worldAxis, float radians)
{
    // The axis passes through the transform's own origin, so the rotation changes and the position
    // does not.
    RotateAroundLocal(InverseTransformDirection(worldAxis), radians);
}

void Transform::RotateAroundLocal(const Vector3f& localAxis, float radians)
{
    // An axis this short has no dependable direction. (0.003, 0, 0) has a squared length of
    // 0.000009 and is ignored, without a message; (0.004, 0, 0) with 0.000016 is used.
    if (SqrMagnitude(localAxis) <= kAxisEpsilon)
        return;
    // A rotation quaternion holds half the angle: 90 degrees about z gives (0, 0, 0.707, 0.707).
    const Vector3f axis = Normalize(localAxis) * std::sin(radians * 0.5F);
    const Quaternionf turn(axis.x, axis.y, axis.z, std::cos(radians * 0.5F));
    // The turn is multiplied on the right, which applies it in the transform's own axes.
    AssignLocalRotation(NormalizeSafe(m_LocalRotation * turn));
    SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    m_LocalScale = scale;
    PoseWritten();
    RecalculateTransformType();
    // The flags go beyond the scale because a scale change also alters the world pose of
    // descendants.
    SendTransformChanged(kScaleChanged | kRotationChanged | kPositionChanged);
}

void Transform::SetWorldRotationAndScale(const Matrix3x3f& rotationAndScale)
{
    // With its own scale at 1, the world matrix read below is the father's part times this
    // rotation, and its inverse isolates the scale. The local rotation therefore has to be final
    // before this call.
    m_LocalScale = Vector3f(1.0F, 1.0F, 1.0F);
    PoseWritten();
    Matrix3x3f inverse = GetWorldRotationAndScale();
    inverse.Invert();
    const Matrix3x3f local = Multiply3x3(inverse, rotationAndScale);
    // Only the diagonal fits into a local scale; remaining shear is dropped. Under an unrotated
    // father of scale 2, a target with diagonal (6, 6, 6) gives a local scale of (3, 3, 3).
    m_LocalScale = Vector3f(local.Get(0, 0), local.Get(1, 1), local.Get(2, 2));
    PoseWritten();
    RecalculateTransformType();
    SendTransformChanged(kScaleChanged | kRotationChanged | kPositionChanged);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    StoreWorldPosition(position);
    StoreLocalRotation(rotation);
    // One message covers both writes, so receivers don't see a state with only one of them
    // applied.
    SendTransformChanged(kPositionChanged | kRotationChanged);
}

void Transform::SetPositionAndRotationUnnormalized(const Vector3f& position, const Quaternionf& rotation)
{
    StoreWorldPosition(position);
    Transform* father = GetParent();
    AssignLocalRotation(father != nullptr ? Conjugate(father->GetRotation()) * rotation : rotation);
    SendTransformChanged(kPositionChanged | kRotationChanged);
}

void Transform::SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation)
{
    // No SendTransformChanged follows, so notifying components and dropping the subtree's cached
    // matrices are left to the caller.
    StoreWorldPosition(position);
    StoreLocalRotation(rotation);
}

// ---- Hierarchy -----------------------------------------------------------------------------------

int Transform::FindChildSlot(const Transform* child)
{
    CheckLinksOnce();
    // A null child asks for the first empty entry. In both cases a result equal to the number of
    // children means not found.
    if (child == nullptr)
    {
        for (size_t i = 0; i < m_Children.size(); ++i)
            if (m_Children[i].GetInstanceID() == 0)
                return static_cast<int>(i);
        return GetChildrenCount();
    }
    return static_cast<int>(FindEntryByInstanceID(m_Children, child->GetInstanceID()));
}

void Transform::RemoveFromParentChildren()
{
    Transform* father = GetParent();
    if (father == nullptr)
        return;
    TransformList& siblings = father->m_Children;
    const int32_t instanceID = GetInstanceID();
    // The last child is removed without a search, so taking children off from the back stays cheap
    // however long the list is.
    if (!siblings.empty() && siblings.back().GetInstanceID() == instanceID)
    {
        siblings.pop_back();
        return;
    }
    // A transform its father doesn't list is left alone. m_Father is not cleared here; the caller
    // does that afterwards.
    const size_t slot = FindEntryByInstanceID(siblings, instanceID);
    if (slot < siblings.size())
        siblings.erase(siblings.begin() + slot);
}

GameObject* Transform::GetHoldingGameObject()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->FindComponentOfClass(ClassID(Transform)) == this)
        return gameObject;
    ErrorStringObject(std::string("Transform is not the Transform of its game object '") + gameObject->GetName()
                          + "', which holds another one (a game object holds one Transform). Taking it off the game object.",
                      GetInstanceID());
    // Cutting the link makes later calls find no game object, so the error is not repeated for
    // each message.
    SetGameObjectInternal(nullptr);
    return nullptr;
}

bool IsSameOrDescendantTransform(Transform* transform, Transform* ancestor)
{
    // The transform itself counts, so SetParent refuses a transform as its own father as well. A
    // null ancestor gives false.
    for (Transform* t = transform; t != nullptr; t = t->GetParent())
        if (t == ancestor)
            return true;
    return false;
}

// Moves the transform under another father, or to the root for null. Every refusal comes before
// the first change, so a false result leaves the hierarchy as it was.
bool Transform::SetParent(Transform* newParent, int options)
{
    GameObject* gameObject = GetGameObjectPtr();
    GameObject* newParentObject = newParent != nullptr ? newParent->GetGameObjectPtr() : nullptr;
    if ((gameObject != nullptr && gameObject->IsDestroying()) || (newParentObject != nullptr && newParentObject->IsDestroying()))
        return false;

    Transform* father = GetParent();
    GameObject* fatherObject = father != nullptr ? father->GetGameObjectPtr() : nullptr;
    if ((fatherObject != nullptr && fatherObject->IsActivating()) || (newParentObject != nullptr && newParentObject->IsActivating()))
    {
        ErrorStringObject("Cannot change GameObject hierarchy while activating or deactivating the parent.", GetInstanceID());
        return false;
    }

    // No cycles.
    if (newParent != nullptr && IsSameOrDescendantTransform(newParent, this))
        return false;

    if (IsPersistent() || (newParent != nullptr && newParent->IsPersistent()))
    {
        ErrorStringObject("Setting the parent of a transform which resides in a prefab is disabled to prevent data corruption.", GetInstanceID());
        return false;
    }

    Vector3f worldPosition;
    Quaternionf worldRotation;
    // Read while the old father is still linked; after the switch the same calls would describe
    // the new place.
    GetWorldPose(worldPosition, worldRotation);
    const Matrix3x3f worldRotationAndScale = GetWorldRotationAndScale();

    // Needs the old father link, so it comes before SetObject. Choosing the present father again
    // is not a special case: the transform moves to the end of its list.
    RemoveFromParentChildren();
    if (newParent != nullptr)
    {
        LazyObjectReference<Transform> child;
        child.SetObject(this);
        newParent->m_Children.push_back(child);
    }
    m_Father.SetObject(newParent);
    PoseWritten();

    if (options & kWorldPositionStays)
    {
        // The rotation has to come before the scale, which is solved against the rotation in
        // place. Each of these calls sends its own change, leaving only the parent flag for the
        // message after them.
        SetRotation(worldRotation);
        SetPosition(worldPosition);
        SetWorldRotationAndScale(worldRotationAndScale);
        SendTransformChanged(kParentChanged);
    }
    else
        SendTransformChanged(kParentChanged | kScaleChanged | kRotationChanged | kPositionChanged);

    // Handlers run by the messages above may have read matrices and cached them again, so the
    // subtree is cleared once more at the end.
    InvalidateCachedMatrices();
    return true;
}

// The walks below visit a transform, then its subtrees in child order, as recursive walks would,
// with their stack in memory (HierarchyWalk.h): a hierarchy of any depth is walked.

void Transform::SendTransformChanged(int flags)
{
    // The descendants get the flags plus kPositionChanged.
    WalkHierarchy(
        TransformWalkFrame {this, 0},
        [this, flags](TransformWalkFrame& frame) {
            // A turned or scaled ancestor moves its descendants even when their local values stay
            // the same, hence the added flag.
            frame.transform->TransformChangedHere(frame.transform == this ? flags : flags | kPositionChanged);
            return true;
        },
        &NextChildTransform, &NothingAfterChildren);
}

void Transform::TransformChangedHere(int flags)
{
    // Cleared before the message, so a handler that asks for this transform's matrix gets a newly
    // computed one.
    m_HasCachedMatrix = 0;
    // Transforms without a listener skip the game object lookup, which keeps plain moves of large
    // hierarchies cheap.
    if (m_SendsChangeMessage || (flags & kParentChanged))
    {
        if (GameObject* gameObject = GetHoldingGameObject())
        {
            if (m_SendsChangeMessage)
            {
                MessageData data;
                data.SetInt(flags);
                gameObject->SendMessageToComponents(kOnTransformChanged, data);
            }
            // The parent flag is passed on to descendants too, so each game object below the moved
            // one refreshes its active state.
            if (flags & kParentChanged)
                gameObject->RefreshActiveState();
        }
    }
}

void Transform::InvalidateCachedMatrices()
{
    WalkHierarchy(
        TransformWalkFrame {this, 0},
        [](TransformWalkFrame& frame) {
            // The walk doesn't stop at a transform without a matrix, since
            // CalculateLocalToWorldMatrix can cache a descendant while the levels between have
            // none.
            frame.transform->m_HasCachedMatrix = 0;
            return true;
        },
        &NextChildTransform, &NothingAfterChildren);
}

void Transform::SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data)
{
    WalkHierarchy(
        TransformWalkFrame {this, 0},
        [&message, &data](TransformWalkFrame& frame) {
            // A transform without a game object is passed over, but its children still get the
            // message. All receivers share the same data object.
            if (GameObject* gameObject = frame.transform->GetHoldingGameObject())
                gameObject->SendMessageToComponents(message, data);
            return true;
        },
        &NextChildTransform, &NothingAfterChildren);
}

// ---- Path search ---------------------------------------------------------------------------------

namespace
{
    struct PathSearchDepth
    {
        // Tying the count to a scope lowers it again on each of the search's return paths.
        PathSearchDepth() { ++gPathSearchDepth; }
        ~PathSearchDepth() { --gPathSearchDepth; }
    };

    bool NameEquals(const char* name, const char* component, size_t length)
    {
        // The component is a piece of a longer path and not terminated, so the lengths are
        // compared first. For "Arm/Hand" the length is 3, and a child named "Arms" does not match.
        return std::strlen(name) == length && std::memcmp(name, component, length) == 0;
    }
}

// Resolves one path component per call and hands the rest to the transform it found. ".." steps to
// the father, and a leading slash restarts the search among the roots.
Transform* Transform::FindChildByPath(const char* path)
{
    PathSearchDepth depth;
    if (gPathSearchDepth > kMaxPathSearchDepth)
        return nullptr;

    if (std::strcmp(path, "..") == 0)
        return GetParent();
    if (std::strncmp(path, "../", 3) == 0)
    {
        Transform* father = GetParent();
        return father != nullptr ? father->FindChildByPath(path + 3) : nullptr;
    }
    if (path[0] == '/')
        return FindTransformByPath(path);

    const char* slash = std::strchr(path, '/');
    // "Arm/Hand" looks for a child "Arm" here and passes "Hand" on. An empty path gives length 0
    // and matches only a child with an empty name.
    const size_t length = slash != nullptr ? static_cast<size_t>(slash - path) : std::strlen(path);
    // The count is read again each time round, as GetChild may run the link check or load a child
    // and so change the list.
    for (int i = 0; i < GetChildrenCount(); ++i)
    {
        Transform* child = GetChild(i);
        if (child == nullptr || !NameEquals(child->GetName(), path, length))
            continue;
        if (slash == nullptr)
            return child;
        // A dead end doesn't finish the search: with two children named "Arm", the second is tried
        // when the first has no "Hand".
        if (Transform* found = child->FindChildByPath(slash + 1))
            return found;
    }
    return nullptr;
}

Transform* FindTransformByPath(const char* path)
{
    // "/Arm" accepts only a transform without a father, while "Arm" accepts a match at any depth.
    const bool mustBeRoot = path[0] == '/';
    if (mustBeRoot)
        ++path;
    // Both an empty path and a lone slash end here with null.
    if (path[0] == '\0')
        return nullptr;

    const char* slash = std::strchr(path, '/');
    const size_t length = slash != nullptr ? static_cast<size_t>(slash - path) : std::strlen(path);
    GameObjectLists lists = GetGameObjectLists();
    // Tagged game objects are searched before untagged ones, which decides between several objects
    // of the same name.
    GameObjectList* searched[2] = { &lists.tagged, &lists.untagged };
    for (GameObjectList* list : searched)
    {
        for (GameObjectListNode& node : *list)
        {
            GameObject& gameObject = node.GetGameObject();
            if (!NameEquals(gameObject.GetName(), path, length))
                continue;
            Transform* transform = gameObject.QueryComponent<Transform>();
            if (transform == nullptr || (mustBeRoot && transform->GetParent() != nullptr))
                continue;
            if (slash == nullptr)
            {
                // An inactive match is skipped and the search goes on, so an active object of the
                // same name later in the lists can still be found.
                if (gameObject.IsActive())
                    return transform;
                continue;
            }
            Transform* found = transform->FindChildByPath(slash + 1);
            // Only the transform at the end of the path is tested for being active, not the one
            // that matched the first component.
            if (found != nullptr && found->GetGameObjectPtr() != nullptr && found->GetGameObject().IsActive())
                return found;
        }
    }
    return nullptr;
}

// ---- Serialized form -----------------------------------------------------------------------------

template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", kPoseMetaFlags);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", kPoseMetaFlags);
    transfer.Transfer(m_LocalScale, "m_LocalScale", kPoseMetaFlags);
    if constexpr (TransferFunction::kIsReading)
    {
        // Reading fills the fields directly and bypasses the setters, so the values derived from
        // rotation and scale are rebuilt here.
        RebuildRotationColumns();
        RecalculateTransformType();
    }
    // A copy of serialized data carries only the pose; the links stay out, so the target keeps its
    // own place in the hierarchy.
    if ((transfer.GetFlags() & kTransferCopySerializedData) == 0)
    {
        transfer.Transfer(m_Children, "m_Children", kComponentReferenceMetaFlags);
        transfer.Transfer(m_Father, "m_Father", kFatherMetaFlags);
        // Links from a file may form anything (cycles, children listed twice or by two
        // parents): they are checked before the first walk follows them.
        if constexpr (TransferFunction::kIsReading)
            if ((transfer.GetFlags() & kTransferFileLocalReferences) != 0)
                m_LinksToCheck = 1;
    }
    // Reading (and remapping the references) writes the pose and the father link.
    PoseWritten();
}

IMPLEMENT_OBJECT_SERIALIZE(Transform)

void Transform::RegisterClass()
{
    // The base class is registered on demand and only once, so the order in which classes are
    // registered does not matter here.
    if (Object::GetClassInfo(ClassID(Component)) == nullptr)
        Component::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Component), "Transform", sizeof(Transform), &ProduceObject<Transform>, false);
}
