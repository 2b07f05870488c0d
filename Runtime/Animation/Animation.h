#pragma once
// Animation: the legacy animation component. It owns a list of clips, builds one AnimationState
// per clip on first use and plays, cross-fades and stops them; the animation manager advances it
// once per frame (or fixed step with animate physics) while it is in one of the manager's lists.
// Culling can keep it out of the lists while nothing of it is seen. Main thread only.
#include "Runtime/Animation/AnimationChangeWatch.h"
#include "Runtime/Animation/AnimationStateList.h"
#include "Runtime/Animation/CullingRenderers.h"
#include "Runtime/BaseClasses/GameObjects/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/MirelScene.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/LinkedList.h"

#include <climits>
#include <set>
#include <cstdint>
#include <string>
#include <vector>

class AnimationClip;
class AnimationManager;
struct BoundCurve;
class Transform;
class AnimationState;
class Object;
class Renderer;

class Animation : public Behaviour
{
public:
    static constexpr int kClassID = ClassID(Animation);

    enum CullingType
    {
        kCullingAlwaysAnimate = 0,
        kCullingBasedOnRenderers = 1,
        kCullingBasedOnClipBounds = 2,
        kCullingBasedOnUserBounds = 3,
    };
    // Play mode: the operation acts on every layer (other values: the target's layer only).
    static constexpr int kPlayStopAll = 4;
    // Given to PlayDefault: queue behind the others.
    static constexpr int kPlayQueued = 1;
    enum DirtyFlags { kDirtyBindings = 1, kDirtySortStates = 2 };

    // Where the component sits in the animation manager's lists; written by the manager only.
    struct ManagerSlot
    {
        AnimationManager* manager = nullptr;   // null while in no list
        int list = 0;                          // 0 the frame list, 1 the fixed-step list
        uint32_t index = 0;                    // in that list
    };

    Animation(MemLabelId label, ObjectCreationMode mode);
    ~Animation() override;
    int GetClassID() const override { return kClassID; }

    // Behaviour's step; culling set up again; plays the default clip (stop all) when play
    // automatically is set, the load came from disk, a copy or an activation, the game object
    // is active and the world runs.
    void AfterLoad(AfterLoadMode mode) override;
    // Every operation but 1 (which this engine never sends: a plain deactivation, a destruction
    // of the component or of its game object) stops all states and cleans up the bindings; they
    // are bound again before the next sample.
    void Deactivate(DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The Behaviour fields, "m_Animation", "m_Animations", "m_WrapMode", "m_PlayAutomatically",
    // "m_AnimatePhysics", aligned, "m_CullingType", "m_UserAABB"; version 3.
    DECLARE_OBJECT_SERIALIZE()

    // ---- Clips and states ----------------------------------------------------------------------

    void SetClip(AnimationClip* clip);
    // The default clip by instance ID (0 for none), loaded when first asked for.
    void SetClipInstanceID(int32_t instanceID) { m_Animation.SetInstanceID(instanceID); }
    AnimationClip* GetClip() const;
    int GetClipCount() const { return static_cast<int>(m_Animations.size()); }
    const std::vector<PPtr<AnimationClip>>& GetClips() const { return m_Animations; }
    void SetClips(const std::vector<PPtr<AnimationClip>>& clips) { m_Animations = clips; }
    // Adds clip under name: the clip itself with its own name and the whole range, else a new
    // copy carrying the name (and, for a frame range or the loop frame, the source's curves cut
    // to first..last frame). An entry of the same name is replaced; an existing state of that
    // name rebuilt. Non-legacy clips are refused with a warning.
    void AddClip(AnimationClip& clip, const std::string& name, int firstFrame = INT_MIN, int lastFrame = INT_MAX, bool addLoopFrame = false);
    // Removes every entry of clip and the states built from it; false when it was not listed.
    bool RemoveClip(AnimationClip& clip);
    // Removes every entry whose clip has the name, and the states of that name.
    void RemoveClipByName(const std::string& name);
    // Builds the states from the clip list when there are none yet.
    void BuildAnimationStates();
    AnimationState* GetState(const std::string& name);
    AnimationState* GetStateForClip(AnimationClip* clip);
    int GetStateCount() { BuildAnimationStates(); return static_cast<int>(m_States.size()); }
    AnimationState* GetStateAt(int index) { BuildAnimationStates(); return m_States[index]; }

    void SetWrapMode(int mode);
    int GetWrapMode() const { return m_WrapMode; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    // Moves a listed component to the end of the manager's other list.
    void SetAnimatePhysics(bool animatePhysics);

    // ---- Playing -------------------------------------------------------------------------------

    // Plays the state of the default clip with the play mode; false (logged) without one.
    bool PlayDefault(int playMode);
    // Cross-fade of a state: target up to weight 1 over fadeLength, the others of its layer (of
    // every layer for play mode 4) down and stopped. Not-attached targets log an error.
    void CrossFade(AnimationState& target, float fadeLength, int playMode, bool dropQueued);
    // Stops every state and empties the queue.
    void Stop();

    // Queued cross-fade of source: a clone of it (" - Queued Clone", flags queued and clone) is
    // added to the states; queue mode 0 queues it until the states it waits for are within
    // fadeLength of their end, any other mode cross-fades it at once. Null (logged) for a state
    // of another component.
    AnimationState* QueueCrossFade(AnimationState& source, float fadeLength, int queueMode, int playMode);
    // Play mode 1 queues the state behind the others, other modes cross-fade it at once.
    void Play(AnimationState& state, int playMode);

    // By name: the state of that name, or the not-found error and nothing else. Play with mode 1
    // is true even for a missing name.
    bool Play(const std::string& name, int playMode);
    AnimationState* QueueCrossFadeByName(const std::string& name, float fadeLength, int queueMode, int playMode);
    int GetQueuedCount() const { return static_cast<int>(m_Queue.size()); }
    void CrossFade(const std::string& name, float fadeLength, int playMode);
    void Blend(const std::string& name, float targetWeight, float fadeLength);
    // Target enabled and faded to targetWeight; the other states are untouched.
    void Blend(AnimationState& target, float targetWeight, float fadeLength);
    // Stops the clones whose parent has the name and the other states of that name, and drops
    // their queued plays.
    void StopByName(const std::string& name);
    void Rewind();
    // The first state of the name back to time 0; builds no states.
    void RewindByName(const std::string& name);
    bool IsPlaying() const;
    // The state of the name is enabled, or an enabled clone of it.
    bool IsPlayingByName(const std::string& name) const;
    // The enabled states of layer share one normalised speed and time from now on.
    void SyncLayer(int layer);
    // One layer's synchronisation now (weights above 1e-4 in sum, else nothing changes).
    void SyncLayerTime(int layer);

    // ---- Culling -------------------------------------------------------------------------------

    int GetCullingType() const { return m_CullingType; }
    // Leaves the old type's culling (renderers unwatched, the scene record unlinked, the manager
    // left for type 0) and enters the new one's: type 0 joins the manager, type 1 watches the
    // renderers of the hierarchy (once there are states), types 2 and 3 register with the scene.
    void SetCullingType(int type);
    const AABB& GetUserAABB() const { return m_UserAABB; }
    // Stores the user bounds and sets culling type 3.
    void SetLocalBounds(const AABB& bounds);
    const AABB& GetClipBounds() const { return m_ClipBounds; }
    // The bounds of the culling type (user bounds, clip bounds, else the zero box) in world space.
    AABB GetCullingBounds();
    // Visibility from culling; while the world runs the component joins or leaves the manager,
    // and one that joins is advanced to the current time in the same call.
    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible; }
    bool IsInManagerList() const { return m_ManagerSlot.manager != nullptr; }
    // Culling type 1: the renderers watched (the first renderer of every game object of the
    // hierarchy, depth first).
    const std::vector<Renderer*>& GetCullingRenderers() const { return m_CullingRenderers.Get(); }
    // Culling types 2 and 3: whether the component is registered with the scene's culling.
    bool IsInSceneCulling() const { return m_SceneEntry.record.IsInList(); }
    uint32_t GetDirtyFlags() const { return m_DirtyFlags; }

    // Advances every enabled state to globalTime (s), drops the queued clones marked for
    // deletion, starts the queued plays that are due, gives the states' dirty bits to the
    // component and samples; a state that stopped in this update is sampled once more at the
    // time it stopped, with weight 0.0001001.
    // Components whose enabled states all loop or ping-pong without events or fades, with no
    // queue, no synchronised layers, no clones and no pending dirty bits, take a short path over
    // their states with the same results; the path is chosen again only after a state or the
    // component changed.
    void UpdateAnimation(double globalTime);
    // Whether updates take the short path, as chosen at the last update (for tests).
    bool TakesShortUpdatePath() const { return m_Simple; }
    // Samples the enabled states at their current times once.
    void Sample();

    // The sampling entry point UpdateAnimation and Sample call (installed by the sampling code;
    // without one, nothing moves). It sees the states as they are to be applied.
    typedef void SampleFunction(Animation& animation);
    static void SetSampleFunction(SampleFunction* function);

    // ---- Sampling (Animation_Sampling.cpp) -------------------------------------------------
    // Writes the enabled states' curve values into the bound properties: rebinds when marked,
    // sorts the states when marked, blends the states of blend mode 0 by layer and weight, adds
    // the additive states, then sends "OnTransformChanged" (the pose mask, +16 with animate
    // physics) to the top of each animated sub-hierarchy. The entry point SampleStates uses
    // when no sample function is installed.
    void SampleAnimationStates();
    // Drops the bindings (the next sample rebuilds them); called when a bound object goes.
    void CleanupBindings();
    const std::vector<BoundCurve>& GetBoundCurves() const { return m_BoundCurves; }
    const std::vector<Transform*>& GetAnimatedTransforms() const { return m_AnimatedTransforms; }
    int GetAnimatedTransformMask() const { return m_TransformMask; }
    // Which blend the last sample ran (for tests): true for the fast blend.
    bool LastSampleUsedFastBlend() const { return m_LastSampleFast; }
    // The blend weights of one binding: states in list order, whether each takes part, its
    // weight; weights out (normalised to a total of 1, or all 0), groups is scratch of count.
    static void ComputeBlendWeights(int count, AnimationState* const* states, const bool* takesPart, float* weights, int* groups);

    static void RegisterClass();
    // The clip-change hook of the states and the two old field names.
    static void InitializeClass();
    static void CleanupClass();

private:
    friend class AnimationManager;

    // Null clips and non-legacy clips (warned) are refused.
    bool IsLegacyClip(AnimationClip* clip) const;
    void ReleaseStates();
    void DeleteState(size_t index);
    AnimationState* NewState(const std::string& name, AnimationClip& clip);
    void RecomputeClipBounds();
    // Looks the state up; logs the not-found error for a missing name.
    AnimationState* FindStateToPlay(const std::string& name);
    bool OwnsState(const AnimationState& state) const;
    void LogNotAttached(const AnimationState& state) const;
    // Erases the queue records whose clone is on layer (every record for -1); the dropped
    // clones are stopped and marked for deletion.
    void DropQueued(int layer);
    // The longest remaining time of the enabled states, over all layers and over layer.
    void RemainingTimes(int layer, float& overAll, float& overLayer) const;
    // Starts the queued plays that are due; whether one started.
    bool UpdateQueuedAnimations();
    void SampleStates();
    // UpdateAnimation for every kind of component.
    void UpdateAnimationGeneral(double globalTime);
    // UpdateAnimation, inline in the manager's walk below.
    [[gnu::always_inline]] inline void UpdateAnimationInline(double globalTime);
    // The animation manager's walk: UpdateAnimation for each of the components of list from
    // begin up to count still listed (null where one left); the list is read afresh for each
    // component, as one that joins during the walk may move it.
    static void UpdateListed(const std::vector<Animation*>& list, size_t begin, size_t count, double globalTime);

    // The manager's flat walk over one of its lists: a run per listed component in list order,
    // and the enabled states of the components on the short path one after another, so that an
    // update of those reaches their states without touching the components. Rebuilt when stale:
    // raised by the list's changes and, through their change flags, by the short-path
    // components' changes.
    struct FlatRun
    {
        static constexpr uint32_t kFullUpdate = UINT32_MAX;
        Animation* component;
        uint32_t listIndex;
        uint32_t stateCount;   // kFullUpdate: the component takes the full update
        bool samples;          // on the short path: sampled after its states advance
    };
    struct FlatWalk
    {
        std::vector<FlatRun> runs;
        std::vector<AnimationState*> states;
        bool stale = true;
    };
    // Chooses the update path of each changed component of the list and lays out the walk.
    static void BuildFlatWalk(const std::vector<Animation*>& list, FlatWalk& walk);
    // The manager's walk over the first count components of list through walk (built from the
    // list as it is). Once a call out of it (a full update, a sample) raises the walk's flag, the
    // rest of the components go through UpdateListed and the walk is rebuilt at the next update.
    static void UpdateFlatWalk(const std::vector<Animation*>& list, size_t count, FlatWalk& walk, double globalTime);
    // Chooses the update path from the states and the queue (m_Simple, m_SimpleSamples).
    void ChooseUpdatePath();
    // Culling type 1: watches the renderers of the hierarchy and takes their visibility.
    void CollectCullingRenderers();
    // Culling types 2 and 3: the scene's record, linked unless it is already.
    void RegisterWithScene();

    // What the scene culls for types 2 and 3: the component's bounds and layer.
    struct SceneEntry : CulledAnimation
    {
        Animation* owner = nullptr;
        AnimationCullingRecord record;
        int GetCullingLayer() const override;
        bool GetCullingBounds(AABB& bounds) override;
        void SetVisible(bool visible) override { owner->SetVisible(visible); }
    };

    // A play waiting in the queue, first in first served; the clone is one of m_States.
    struct QueuedPlay
    {
        int playMode;
        int reserved;
        float fadeLength;
        AnimationState* clone;
    };

    // What every update reads, on one cache line of its own (the component is allocated at the
    // alignment of its class).
    alignas(64) AnimationChangeWatch m_StatesChanged;   // raised by the states and the component: choose the path again
    bool m_Simple = false;         // the short update path applies
    bool m_SimpleSamples = false;  // on the short path: some enabled state has a clip and weight
    AnimationStateList m_States;   // the first few inline, so an update reaches them directly
    uint32_t m_DirtyFlags = 0;
    int m_WrapMode = 0;
    std::vector<QueuedPlay> m_Queue;
    std::set<int> m_SyncedLayers;
    ManagerSlot m_ManagerSlot;

    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    bool m_Visible = false;
    int m_CullingType = kCullingAlwaysAnimate;
    CullingRenderers m_CullingRenderers { [](void* owner, bool visible) { static_cast<Animation*>(owner)->SetVisible(visible); }, this };
    PPtr<AnimationClip> m_Animation;
    std::vector<PPtr<AnimationClip>> m_Animations;
    AABB m_ClipBounds = AABB::zero;
    AABB m_UserAABB = AABB::zero;
    SceneEntry m_SceneEntry;

    // Sampling: the bindings, rebuilt when kDirtyBindings is set.
    void RebuildBindings();
    void SortStates();
    // Fills the 32-slot cache of active states; whether the fast blend applies.
    bool RefreshActiveStateCache();
    void BlendGeneral();
    void BlendFast();
    void BlendAdditive();
    static void OnBoundObjectDestroyed(Object* target, void* userData);
    void RemoveBindingObservers();

    static constexpr int kActiveStateSlots = 32;
    std::vector<BoundCurve> m_BoundCurves;
    std::vector<std::pair<int, Renderer*>> m_MaterialPairs;   // (material index, renderer)
    std::vector<Transform*> m_AnimatedTransforms;
    int m_TransformMask = 0;
    int m_ActiveStateCount = 0;
    bool m_LastSampleFast = false;
    AnimationState* m_ActiveStates[kActiveStateSlots] = {};
};

// Makes the class registry take Animation's registration, initialisation and clean-up: call
// before the engine registers its classes.
void InstallAnimationClassRegistration();
