// The Animation component's sampling: the bindings of its clips' curves, the state order, the
// active-state cache, the general and fast blends and the additive pass.
#include "Runtime/Animation/Animation.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/AnimationState.h"
#include "Runtime/Animation/CurveBinder.h"
#include "Runtime/Animation/Clips/CurveIdentity.h"
#include "Runtime/Animation/SampleAnimation.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/NotificationManager.h"
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace
{
// Weights at or below this count as zero, both for a state's own weight and for the total that the
// blend weights are divided by.
constexpr float kWeightEpsilon = 1e-4f;
constexpr size_t kStackScratchBytes = 2000;

// count elements of T: on the stack when count × 4 + 15 bytes stay below 2000, else on the
// temporary animation label.
template<class T>
class SampleScratch
{
public:
    explicit SampleScratch(size_t count)
    {
        // For pointers of 8 bytes, 496 elements give 1999 in the first test and take 3968 of the
        // 4000 stack bytes, while 497 give 2003 and go to the heap. The elements are raw memory
        // with no constructor run, so T must be a plain type and callers fill each element before
        // reading it.
        if (count * 4 + 15 < kStackScratchBytes && count * sizeof(T) <= sizeof(m_Stack))
            m_Data = reinterpret_cast<T*>(m_Stack);
        else
        {
            m_Data = static_cast<T*>(MIREL_MALLOC_ALIGNED(kMemAnimationTemp, count * sizeof(T), 16));
            m_OnHeap = true;
        }
    }
    ~SampleScratch()
    {
        if (m_OnHeap)
            MIREL_FREE(kMemAnimationTemp, m_Data);
    }
    // A copy would point into the other object's stack buffer or free the same heap block twice.
    SampleScratch(const SampleScratch&) = delete;
    SampleScratch& operator=(const SampleScratch&) = delete;
    T* data() { return m_Data; }
    T& operator[](size_t i) { return m_Data[i]; }

private:
    alignas(16) unsigned char m_Stack[kStackScratchBytes * 2];   // pointers take twice the 4 bytes
    T* m_Data = nullptr;
    bool m_OnHeap = false;
};

struct IdentityKeyHash
{
    size_t operator()(const CurveIdentity& identity) const { return identity.hash; }
};
struct IdentityKeyEqual
{
    bool operator()(const CurveIdentity& a, const CurveIdentity& b) const
    {
        // The hash goes first, so that the two string comparisons are reached only when the cheap
        // fields already agree.
        return a.hash == b.hash && a.classID == b.classID && a.scriptInstanceID == b.scriptInstanceID && a.path == b.path &&
               a.attribute == b.attribute;
    }
};
typedef std::unordered_map<CurveIdentity, int, IdentityKeyHash, IdentityKeyEqual> IdentityMap;

CurveIdentity MakeIdentity(const std::string& path, int classID, const std::string& attribute, int scriptInstanceID, int& hashWord)
{
    CurveIdentity identity;
    identity.path = path;
    identity.classID = classID;
    identity.attribute = attribute;
    identity.scriptInstanceID = scriptInstanceID;
    identity.hash = CachedCurveIdentityHash(hashWord, path, classID, attribute);
    return identity;
}

// Calls f(identity, curve pointer, key count, bind kinds it may take) for every curve of clip.
template<class Function>
void ForEachClipCurve(const AnimationClip& clip, Function&& f)
{
    // The curve pointer loses its type here: rotations pass a quaternion curve, positions and
    // scales a vector curve, the rest a float curve. CurveBlend::Add casts it back by bind kind,
    // so an identity and its pointer must stay matched.
    for (const QuaternionCurve& curve : clip.GetRotationCurves())
        f(MakeIdentity(curve.path, ClassID(Transform), "m_LocalRotation", 0, curve.hash), static_cast<const void*>(&curve.curve),
          curve.curve.GetKeyCount());
    for (const AnimationClip::Vector3Curve& curve : clip.GetPositionCurves())
        f(MakeIdentity(curve.path, ClassID(Transform), "m_LocalPosition", 0, curve.hash), static_cast<const void*>(&curve.curve),
          curve.curve.GetKeyCount());
    for (const AnimationClip::Vector3Curve& curve : clip.GetScaleCurves())
        f(MakeIdentity(curve.path, ClassID(Transform), "m_LocalScale", 0, curve.hash), static_cast<const void*>(&curve.curve),
          curve.curve.GetKeyCount());
    for (const AnimationClip::FloatCurve& curve : clip.GetFloatCurves())
        f(MakeIdentity(curve.path, curve.classID, curve.attribute, curve.script.GetInstanceID(), curve.hash),
          static_cast<const void*>(&curve.curve), curve.curve.GetKeyCount());
}

bool IsTransformKind(uint32_t kind)
{
    return kind == kBindTransformRotation || kind == kBindTransformPosition || kind == kBindTransformScale;
}

Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    // Opposed rotations can cancel to nearly zero, where dividing by the length would give huge or
    // invalid components; such a sum becomes the identity rotation.
    if (length < 1e-5f)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

// Writes a blended float to a material value of the pair's renderer (nothing past its count).
void WriteMaterialValue(const BoundCurve& bound, const std::vector<std::pair<int, Renderer*>>& pairs, float value)
{
    // For material kinds the target holds an index into the pairs, stored in the pointer itself,
    // and must not be dereferenced.
    const size_t pairIndex = static_cast<size_t>(reinterpret_cast<intptr_t>(bound.target));
    if (pairIndex >= pairs.size())
        return;
    const auto& [materialIndex, renderer] = pairs[pairIndex];
    if (renderer == nullptr || materialIndex >= renderer->GetMaterialCount())
        return;
    Mirel::Material* material = renderer->InstantiateMaterialAt(materialIndex, true);
    if (material == nullptr)
        return;
    const int id = MaterialBindPropertyID(bound.kind);
    const int component = MaterialBindComponent(bound.kind);
    switch (MaterialBindSubKind(bound.kind))
    {
        case kBindMaterialFloat: material->SetFloat(id, value); break;
        case kBindMaterialColor: material->SetColorComponent(id, component, value); break;
        case kBindMaterialTexEnvFloat: material->SetTexEnvFloat(id, value); break;
        case kBindMaterialScaleOffset: material->SetTextureScaleOffsetComponent(id, component, value); break;
        default: break;
    }
}

// Runs the after-load operation (mode 0) of the objects whose fields were written, once per run
// of consecutive writes to one object.
class AfterLoadNotes
{
public:
    // Writes to A, A, B run A's operation once, when B arrives, and leave B pending. Nothing
    // flushes on destruction, so the user of this class must call Flush after the last write.
    // Writes in the order A, B, A run A's operation twice.
    void Wrote(Object* object)
    {
        if (object == m_Noted)
            return;
        Flush();
        m_Noted = object;
    }
    void Flush()
    {
        if (m_Noted != nullptr)
            m_Noted->AfterLoad(kAfterLoadFromCode);
        m_Noted = nullptr;
    }

private:
    Object* m_Noted = nullptr;
};

// Accumulates the weighted values of one bound curve and writes the result.
class CurveBlend
{
public:
    // Only references are kept, so the bound curve, the pairs and the notes must outlive the
    // blend.
    CurveBlend(const BoundCurve& bound, const std::vector<std::pair<int, Renderer*>>& pairs, AfterLoadNotes& notes)
        : m_Bound(bound), m_Pairs(pairs), m_Notes(notes)
    {
    }
    void Add(const void* curve, float time, float weight)
    {
        // The bind kind alone tells which curve type the pointer has. The casts drop const because
        // evaluating a curve is not a const operation.
        switch (m_Bound.kind)
        {
            case kBindTransformRotation:
            {
                const Quaternionf v = const_cast<AnimationCurveQuat*>(static_cast<const AnimationCurveQuat*>(curve))->EvaluateClamped(time);
                // A quaternion and its negative are the same rotation, so a sample facing away
                // from the sum is added negated. With a sum of (0, 0, 0, 0.5), a sample of (0, 0,
                // 0, -1) at weight 0.5 gives (0, 0, 0, 1) instead of cancelling to zero. The first
                // sample meets a zero sum, has a dot product of 0 and keeps its sign.
                const float w = Dot(m_Rotation, v) < 0.0f ? -weight : weight;
                m_Rotation = Quaternionf(m_Rotation.x + w * v.x, m_Rotation.y + w * v.y, m_Rotation.z + w * v.z, m_Rotation.w + w * v.w);
                break;
            }
            case kBindTransformPosition:
            case kBindTransformScale:
                m_Vector += const_cast<AnimationCurveVec3*>(static_cast<const AnimationCurveVec3*>(curve))->EvaluateClamped(time) * weight;
                break;
            default:
                m_Float += const_cast<AnimationCurve*>(static_cast<const AnimationCurve*>(curve))->EvaluateClamped(time) * weight;
                break;
        }
    }
    // rewrittenLater: the additive pass writes this transform value again and refreshes what
    // the transform derives from it (rotation columns, scale type), so the refresh here would be
    // overwritten unseen and is skipped.
    void Write(bool rewrittenLater = false)
    {
        switch (m_Bound.kind)
        {
            // The sum of weighted quaternions is generally shorter than unit length, so it is
            // normalised before it is stored.
            case kBindTransformRotation:
                *static_cast<Quaternionf*>(m_Bound.target) = NormalizedOrIdentity(m_Rotation);
                if (!rewrittenLater)
                    static_cast<Transform*>(m_Bound.targetObject)->LocalRotationWritten();
                return;
            case kBindTransformPosition:
                *static_cast<Vector3f*>(m_Bound.target) = m_Vector;
                return;
            case kBindTransformScale:
                *static_cast<Vector3f*>(m_Bound.target) = m_Vector;
                if (!rewrittenLater)
                    static_cast<Transform*>(m_Bound.targetObject)->RecalculateTransformType();
                return;
            case kBindFloat:
                *static_cast<float*>(m_Bound.target) = m_Float;
                m_Notes.Wrote(m_Bound.targetObject);
                return;
            // A blended bool is on as soon as its value leaves a narrow band around zero: 0.2
            // stores 1, while 0.0005 stores 0.
            case kBindBool:
                *static_cast<uint8_t*>(m_Bound.target) = (m_Float > 0.001f || m_Float < -0.001f) ? 1 : 0;
                m_Notes.Wrote(m_Bound.targetObject);
                return;
            default:
                WriteMaterialValue(m_Bound, m_Pairs, m_Float);
                return;
        }
    }

private:
    const BoundCurve& m_Bound;
    const std::vector<std::pair<int, Renderer*>>& m_Pairs;
    AfterLoadNotes& m_Notes;
    // The rotation sum starts at zero rather than at identity, so that the result holds nothing
    // but the samples added.
    Quaternionf m_Rotation { 0.0f, 0.0f, 0.0f, 0.0f };
    Vector3f m_Vector { 0.0f, 0.0f, 0.0f };
    float m_Float = 0.0f;
};

bool IsActiveForBlend(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.IsEnabled() && state.GetWeight() > kWeightEpsilon && state.GetBlendMode() == AnimationState::kBlend;
}

bool IsActiveAdditive(const AnimationState& state)
{
    return state.GetBlendMode() == AnimationState::kAdditive && state.GetClip() != nullptr && state.IsEnabled() && state.GetWeight() > kWeightEpsilon;
}

// The states the additive pass applies, in order; returns their count.
size_t CollectAdditiveStates(const AnimationStateList& states, AnimationState** out)
{
    // The caller provides room for as many pointers as there are states, since every one of them
    // may be additive.
    size_t n = 0;
    for (AnimationState* state : states)
        if (IsActiveAdditive(*state))
            out[n++] = state;
    return n;
}

// Whether the additive pass writes bound curve b (a transform value some additive state has a
// curve for) and so refreshes its transform after the blend passes.
bool AdditiveRewrites(AnimationState* const* additive, size_t count, const BoundCurve& bound, size_t b)
{
    if (bound.kind != kBindTransformRotation && bound.kind != kBindTransformScale)
        return false;   // the only kinds whose writes refresh anything
    for (size_t i = 0; i < count; ++i)
    {
        const AnimationState::CurveArray* curves = additive[i]->GetCurves();
        if (curves != nullptr && b < curves->size() && (*curves)[b] != nullptr)
            return true;
    }
    return false;
}
} // namespace

// Shares out the influence on one property, with earlier groups served first and later ones
// getting what is left. States must come sorted by layer, because a group is found by comparing
// neighbours. Take three states that all have a curve, in layers 1, 1, 0 with weights 0.3, 0.3, 1:
// the group sums are 0.6 and 1, the first group keeps its weights, 0.4 remains, and the result is
// 0.3, 0.3, 0.4.
void Animation::ComputeBlendWeights(int count, AnimationState* const* states, const bool* takesPart, float* weights, int* groups)
{
    int group = 0;
    int groupCount = 0;
    for (int i = 0; i < count; ++i)
    {
        if (!takesPart[i])
        {
            weights[i] = 0.0f;
            groups[i] = 0;
            continue;
        }
        if (i > 0 && states[i]->GetLayer() != states[i - 1]->GetLayer())
            ++group;
        groups[i] = group;
        weights[i] = states[i]->GetWeight();
        groupCount = group + 1;
    }
    // Group sums, then each group's share of what the groups before it left.
    SampleScratch<float> scale(static_cast<size_t>(std::max(groupCount, 1)));
    for (int g = 0; g < groupCount; ++g)
        scale[g] = 0.0f;
    for (int i = 0; i < count; ++i)
        if (takesPart[i])
            scale[groups[i]] += weights[i];
    float remaining = 1.0f;
    for (int g = 0; g < groupCount; ++g)
    {
        const float sum = scale[g];
        // A group whose sum exceeds 1 is scaled down to fit what remains, but one below 1 is not
        // scaled up. A sum of 2 with everything remaining gives a scale of 0.5 and leaves 0 for
        // later groups; a sum of 0.25 gives a scale of 1 and leaves 0.75.
        scale[g] = remaining / std::max(sum, 1.0f);
        remaining = std::max(remaining - remaining * sum, 0.0f);
    }
    float total = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        if (takesPart[i])
            weights[i] *= scale[groups[i]];
        total += weights[i];
    }
    // The weights are stretched to add up to 1, so a single state at weight 0.5 ends with 1 and
    // sets the property fully. When the total is negligible, all weights become 0 instead of being
    // divided by almost nothing.
    const float factor = total > kWeightEpsilon ? 1.0f / total : 0.0f;
    for (int i = 0; i < count; ++i)
        weights[i] *= factor;
}

// Brings the bindings and the state order up to date, blends the ordinary states, then adds the
// additive ones on top. The order matters: the blends index the curve arrays that the rebuild
// fills, and the weights rely on the sorted layers.
void Animation::SampleAnimationStates()
{
    if ((m_DirtyFlags & kDirtyBindings) != 0)
        RebuildBindings();
    if ((m_DirtyFlags & kDirtySortStates) != 0)
    {
        SortStates();
        // The mask bits stand for positions in the active-state array, which follow the state
        // order; an emptied cache has its masks worked out again for the new order.
        m_ActiveStateCount = 0;
        m_DirtyFlags &= ~static_cast<uint32_t>(kDirtySortStates);
    }
    if (m_BoundCurves.empty())
        return;
    m_LastSampleFast = RefreshActiveStateCache();
    if (m_LastSampleFast)
    {
        if (m_ActiveStateCount > 0)
            BlendFast();
    }
    else
        BlendGeneral();
    // The additive pass reads the values the blend has just written, so it must come second.
    BlendAdditive();
    const int flags = m_TransformMask | (m_AnimatePhysics ? 16 : 0);
    // The transforms are notified after all passes, so that receivers see the finished pose rather
    // than a half-written one.
    for (Transform* transform : m_AnimatedTransforms)
        transform->SendTransformChanged(flags);
}

void Animation::SortStates()
{
    // Higher layers first; within a layer, names in descending byte order.
    std::sort(m_States.begin(), m_States.end(), [](const AnimationState* a, const AnimationState* b) {
        // This puts states of one layer next to each other and higher layers in front, which
        // ComputeBlendWeights needs to serve them first. Within a layer "walk" comes before
        // "idle"; states equal in both layer and name may end up in either order.
        if (a->GetLayer() != b->GetLayer())
            return a->GetLayer() > b->GetLayer();
        return a->GetName() > b->GetName();
    });
}

void Animation::RemoveBindingObservers()
{
    // Observers are added only for bound curves, so an empty list means there are none to remove.
    // Callers must therefore call this before they clear the list.
    if (m_BoundCurves.empty())
        return;
    if (NotificationManager* notifications = FindNotificationManager())
        notifications->RemoveObserver(kOnDestroyedComponent, this);
}

void Animation::OnBoundObjectDestroyed(Object* target, void* userData)
{
    // The cleanup must come before the repeated post, or the post could find this same observer
    // again.
    static_cast<Animation*>(userData)->CleanupBindings();
    // The notification reaches only the first observer of the target; with this component's
    // observers gone, posting again tells the next one (another component bound to it).
    if (NotificationManager* notifications = FindNotificationManager())
        notifications->PostNotification(kOnDestroyedComponent, target);
}

void Animation::CleanupBindings()
{
    RemoveBindingObservers();
    m_BoundCurves.clear();
    m_MaterialPairs.clear();
    m_AnimatedTransforms.clear();
    m_TransformMask = 0;
    m_ActiveStateCount = 0;
    // The states still hold curve arrays laid out for the old bindings. The flag makes the next
    // sampling rebuild them before a blend reads them.
    m_DirtyFlags |= kDirtyBindings;
}

// Works in two passes over the clips. The first gathers each distinct animated property once and
// binds it to its target; the second gives every state an array with one entry per bound curve,
// pointing at the state's own curve for that property or null.
void Animation::RebuildBindings()
{
    RemoveBindingObservers();
    m_BoundCurves.clear();
    m_MaterialPairs.clear();
    m_AnimatedTransforms.clear();
    m_TransformMask = 0;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;

    IdentityMap map;
    map.reserve(1024);
    if (root != nullptr)
        for (AnimationState* state : m_States)
            if (AnimationClip* clip = state->GetClip())
                ForEachClipCurve(*clip, [&](CurveIdentity&& identity, const void*, int) {
                    // A property animated by several clips gets one entry, since emplace ignores a
                    // key already present. The size is taken before the insertion, so distinct
                    // properties are numbered 0, 1, 2 and so on.
                    map.emplace(std::move(identity), static_cast<int>(map.size()));
                });
    CurveIdentitySet set;
    set.reserve(map.size());
    for (auto& [identity, index] : map)
        set.emplace_back(identity, index);
    if (root != nullptr && !set.empty())
        GetCurveBinder().BindCurves(set, *root, m_BoundCurves, m_MaterialPairs, m_AnimatedTransforms, m_TransformMask);
    map.clear();
    // The map is filled again from the set after binding, so that the lookups below use the
    // indices the set then holds.
    for (auto& [identity, index] : set)
        map.emplace(identity, index);

    // Observe the bound objects, so that one that goes drops the bindings.
    if (NotificationManager* notifications = FindNotificationManager())
    {
        Object* observed = nullptr;
        // Successive curves bound to the same object, such as a transform's position and rotation,
        // share one observer.
        for (const BoundCurve& bound : m_BoundCurves)
            if (bound.targetObject != nullptr && bound.targetObject != observed)
            {
                notifications->AddObserver(kOnDestroyedComponent, &Animation::OnBoundObjectDestroyed, this, bound.targetObject);
                observed = bound.targetObject;
            }
    }

    for (AnimationState* state : m_States)
    {
        AnimationState::CurveArray& curves = state->AllocateCurves(m_BoundCurves.size());
        AnimationClip* clip = state->GetClip();
        if (clip == nullptr || m_BoundCurves.empty())
            continue;
        ForEachClipCurve(*clip, [&](CurveIdentity&& identity, const void* curve, int keyCount) {
            // A curve with fewer than two keys was bound above but gets no entry here, so it takes
            // no part in blending. BlendAdditive relies on this when it reads key 0 without a
            // check.
            if (keyCount <= 1)
                return;
            const auto found = map.find(identity);
            if (found == map.end())
                return;
            const BoundCurve& bound = m_BoundCurves[static_cast<size_t>(found->second)];
            // Mixing is decided per transform, and only for transform kinds is the target object
            // certain to be one, so the kind has to be tested before the cast.
            if (IsTransformKind(bound.kind) && !state->ShouldMixTransform(*static_cast<Transform*>(bound.targetObject)))
                return;
            curves[static_cast<size_t>(found->second)] = curve;
        });
    }
    // The new bound curves have no masks for the active states yet. A count of 0 makes the next
    // refresh compute them even when the same states are still active.
    m_ActiveStateCount = 0;
    m_DirtyFlags &= ~static_cast<uint32_t>(kDirtyBindings);
}

// Gathers the active blend states into a fixed number of slots and notes, for each bound curve,
// which slots have a curve for it. Returns false when the slots fill up before the end of the
// state list, even if the states left over are inactive; the caller then uses the general blend.
bool Animation::RefreshActiveStateCache()
{
    int count = 0;
    bool changed = false;
    size_t i = 0;
    for (; i < m_States.size() && count < kActiveStateSlots; ++i)
    {
        AnimationState* state = m_States[i];
        if (!IsActiveForBlend(*state))
            continue;
        if (m_ActiveStates[count] != state)
        {
            m_ActiveStates[count] = state;
            changed = true;
        }
        ++count;
    }
    if (i < m_States.size())
        return false;
    if (count == m_ActiveStateCount && !changed)
        return true;
    m_ActiveStateCount = count;
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        uint32_t mask = 0;
        for (int j = 0; j < count; ++j)
        {
            const AnimationState::CurveArray* curves = m_ActiveStates[j]->GetCurves();
            // Bit j stands for slot j, so a property animated by the states in slots 0 and 2 gets
            // the mask 5.
            if (curves != nullptr && b < curves->size() && (*curves)[b] != nullptr)
                mask |= 1u << j;
        }
        m_BoundCurves[b].activeStateMask = mask;
    }
    return true;
}

// Handles any number of states by testing every state against every bound curve and working out
// the weights afresh each time, without the cached slots or masks.
void Animation::BlendGeneral()
{
    const size_t count = m_States.size();
    SampleScratch<AnimationState*> states(count);
    SampleScratch<bool> takesPart(count);
    SampleScratch<float> weights(count);
    SampleScratch<int> groups(count);
    for (size_t i = 0; i < count; ++i)
        states[i] = m_States[i];
    SampleScratch<AnimationState*> additive(count);
    const size_t additiveCount = CollectAdditiveStates(m_States, additive.data());
    AfterLoadNotes notes;
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const AnimationState::CurveArray* curves = states[i]->GetCurves();
            // Taking part is decided per property. A state without a curve for it gets weight 0,
            // and the states that do have one share the whole influence instead of blending
            // towards nothing.
            takesPart[i] = IsActiveForBlend(*states[i]) && curves != nullptr && b < curves->size() && (*curves)[b] != nullptr;
        }
        ComputeBlendWeights(static_cast<int>(count), states.data(), takesPart.data(), weights.data(), groups.data());
        CurveBlend blend(m_BoundCurves[b], m_MaterialPairs, notes);
        // When no state contributes, nothing is written and the property keeps its present value;
        // writing the empty sum would set it to zero or identity.
        bool contributed = false;
        for (size_t i = 0; i < count; ++i)
            if (takesPart[i] && weights[i] > kWeightEpsilon)
            {
                blend.Add((*states[i]->GetCurves())[b], states[i]->GetTime(), weights[i]);
                contributed = true;
            }
        if (contributed)
            blend.Write(AdditiveRewrites(additive.data(), additiveCount, m_BoundCurves[b], b));
    }
    // The object written last is still pending, as no later write has pushed it out.
    notes.Flush();
}

void Animation::BlendFast()
{
    const int count = m_ActiveStateCount;
    bool takesPart[kActiveStateSlots];
    float weights[kActiveStateSlots];
    int groups[kActiveStateSlots];
    uint32_t previousMask = 0;
    bool haveWeights = false;
    SampleScratch<AnimationState*> additive(m_States.size());
    const size_t additiveCount = CollectAdditiveStates(m_States, additive.data());
    AfterLoadNotes notes;
    for (BoundCurve& bound : m_BoundCurves)
    {
        // The weights depend only on which states take part, so bound curves in a row with equal
        // masks reuse them. Masks 3, 3, 1 need two computations, not three.
        if (!haveWeights || bound.activeStateMask != previousMask)
        {
            for (int j = 0; j < count; ++j)
                takesPart[j] = (bound.activeStateMask & (1u << j)) != 0;
            ComputeBlendWeights(count, m_ActiveStates, takesPart, weights, groups);
            previousMask = bound.activeStateMask;
            haveWeights = true;
        }
        if (bound.activeStateMask == 0)
            continue;   // no state has a curve for it
        // The states' curve arrays run parallel to the bound curves, so the position of this
        // element is also the index into them.
        const size_t b = static_cast<size_t>(&bound - m_BoundCurves.data());
        CurveBlend blend(bound, m_MaterialPairs, notes);
        // A state whose share came out as 0, because higher layers used everything up, is still
        // evaluated but adds nothing to the sum.
        for (int j = 0; j < count; ++j)
            if (takesPart[j])
                blend.Add((*m_ActiveStates[j]->GetCurves())[b], m_ActiveStates[j]->GetTime(), weights[j]);
        blend.Write(AdditiveRewrites(additive.data(), additiveCount, bound, b));
    }
    notes.Flush();
}

// Adds to each bound transform value the movement of the additive states' curves away from their
// first key, scaled by weight. Floats, bools and material values are left as the blend wrote them.
void Animation::BlendAdditive()
{
    // The same states, in the same order, as the blend passes' AdditiveRewrites saw.
    SampleScratch<AnimationState*> additive(m_States.size());
    const size_t additiveCount = CollectAdditiveStates(m_States, additive.data());
    if (additiveCount == 0)
        return;
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        BoundCurve& bound = m_BoundCurves[b];
        if (!IsTransformKind(bound.kind))
            continue;
        bool contributed = false;
        Quaternionf rotation = bound.kind == kBindTransformRotation ? *static_cast<Quaternionf*>(bound.target) : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        Vector3f vector = bound.kind != kBindTransformRotation ? *static_cast<Vector3f*>(bound.target) : Vector3f(0.0f, 0.0f, 0.0f);
        for (size_t i = 0; i < additiveCount; ++i)
        {
            const AnimationState::CurveArray* curves = additive[i]->GetCurves();
            if (curves == nullptr || b >= curves->size() || (*curves)[b] == nullptr)
                continue;
            // Additive weights are not shared out among states or layers; each is limited to 1 by
            // itself, so a weight of 3 acts as 1 and two states at 1 both apply in full.
            const float w = std::clamp(additive[i]->GetWeight(), 0.0f, 1.0f);
            const float time = additive[i]->GetTime();
            if (bound.kind == kBindTransformRotation)
            {
                AnimationCurveQuat& curve = *const_cast<AnimationCurveQuat*>(static_cast<const AnimationCurveQuat*>((*curves)[b]));
                // This is the rotation that leads from the first key to the pose at this time. At
                // the first key's own pose it is the identity and changes nothing.
                Quaternionf d = Conjugate(curve.GetKey(0).value) * curve.EvaluateClamped(time);
                // Of the two signs for the same rotation, the one nearer identity is taken, so
                // that the scaling below goes the short way round.
                if (d.w < 0.0f)
                    d = Quaternionf(-d.x, -d.y, -d.z, -d.w);
                // Moves from identity towards the difference by the weight and normalises. Weight
                // 0 gives (0, 0, 0, 1) and weight 1 gives the difference itself; (0, 0, 0.6, 0.8)
                // at 0.5 gives (0, 0, 0.3, 0.9) before normalising.
                d = NormalizedOrIdentity(Quaternionf(d.x * w, d.y * w, d.z * w, (d.w - 1.0f) * w + 1.0f));
                // Quaternion products depend on their order, so the result follows the order in
                // which the additive states were collected.
                rotation = rotation * d;
            }
            else
            {
                AnimationCurveVec3& curve = *const_cast<AnimationCurveVec3*>(static_cast<const AnimationCurveVec3*>((*curves)[b]));
                // With a first key of 2, a present value of 5 and weight 0.5, this adds 1.5. Scale
                // is offset in the same way as position, by addition and not by a factor.
                vector += (curve.EvaluateClamped(time) - curve.GetKey(0).value) * w;
            }
            contributed = true;
        }
        if (!contributed)
            continue;
        Transform& transform = *static_cast<Transform*>(bound.targetObject);
        if (bound.kind == kBindTransformRotation)
        {
            *static_cast<Quaternionf*>(bound.target) = NormalizedOrIdentity(rotation);
            // CurveBlend::Write skipped this refresh for values rewritten here, so without it the
            // transform would keep data derived from an older rotation. The scale branch below
            // does the same for the scale type.
            transform.LocalRotationWritten();
        }
        else
        {
            *static_cast<Vector3f*>(bound.target) = vector;
            if (bound.kind == kBindTransformScale)
                transform.RecalculateTransformType();
        }
    }
}

// ---- One-shot sampling ------------------------------------------------------------------------

void SampleAnimation(GameObject& gameObject, AnimationClip& clip, float time, int wrapMode)
{
    // Poses the object once from a single clip, without an Animation component. Each curve is
    // bound, evaluated at full weight and written by itself, so no states, layers or kept bindings
    // are involved.
    Transform* root = gameObject.QueryComponent<Transform>();
    if (root == nullptr)
        return;
    const std::pair<float, float> range = clip.GetRange();
    // The time is wrapped into the clip's range once, so that all curves are read at the same
    // moment.
    const float t = AnimationState::WrapTime(time, range.first, range.second, wrapMode);
    CurveBinder& binder = GetCurveBinder();
    ForEachClipCurve(clip, [&](CurveIdentity&& identity, const void* curve, int keyCount) {
        if (keyCount <= 1)
            return;
        BoundCurve bound;
        if (!binder.BindCurve(identity, *root, bound))
            return;
        std::vector<std::pair<int, Renderer*>> pairs;
        if (IsMaterialBindKind(bound.kind))
        {
            // One pair: the curve's own material index on its renderer.
            pairs.emplace_back(static_cast<int>(reinterpret_cast<intptr_t>(bound.target)), static_cast<Renderer*>(bound.targetObject));
            // BindCurve left the material index in the target, but WriteMaterialValue expects an
            // index into the pairs. The material index has moved into the only pair, and a null
            // target reads as pair 0.
            bound.target = nullptr;
        }
        AfterLoadNotes notes;
        CurveBlend blend(bound, pairs, notes);
        blend.Add(curve, t, 1.0f);
        blend.Write();
        // The after-load operation runs directly for each curve's object, so the local notes are
        // dropped without a flush. For material kinds the target object is the renderer, which is
        // left out here because the value went to its material.
        if (!IsMaterialBindKind(bound.kind))
            bound.targetObject->AfterLoad(kAfterLoadFromCode);
    });
}
