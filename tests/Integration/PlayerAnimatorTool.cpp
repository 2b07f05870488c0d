/*
 * Gives an Animator in a running test player a rig and clips built in code, then reports as text
 * how the scene moves. RunAnimatorCommand finds the target by name and hands it to one of the
 * Animate functions, which builds a Pelmor, clips and a controller with one shared tool and sets
 * both on the Animator before asking whether it is bound. The human variants first create a
 * skeleton of game objects whose names match the nodes of the Pelmor made afterwards. The watch
 * commands store a name, and AnimatorFrameLines reads the two stored names to print the current
 * transforms. Clip curves, index array slots and stored stop poses are written separately and have
 * to agree with each other.
 */
#include "tests/Integration/PlayerAnimatorTool.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/torvane/Human.h"
#include "Runtime/torvane/HumanPoseMask.h"
#include "tests/Runtime/Animation/AnimatorTestTool.h"
#include "tools/databuilder/AnimationClipBuilder.h"
#include "tools/databuilder/AnimationLevelDataBuilder.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
    // The objects AnimatorFrameLines reports on. An empty string means no watching, so a watch
    // command with an empty argument turns its line off, and a new name replaces the old one.
    std::string s_WatchedCharacter;
    std::string s_WatchedHuman;

    // Lives to the end of the process (the animators keep pointing at its objects).
    AnimatorTest::AnimatorTestTool& Tool()
    {
        // Built by the first command that gets this far. Later commands share the same tool, so
        // what they make is added to what is already there.
        static AnimatorTest::AnimatorTestTool* tool = new AnimatorTest::AnimatorTestTool();
        return *tool;
    }

    // Compares names over the list of game objects found and returns the first match, so with
    // duplicate names the order of that list decides. Null when none matches; callers have to test
    // for it.
    GameObject* FindCharacterObject(const std::string& name)
    {
        dynamic_array<Object*> all(kMemDynamicArray);
        Object::FindAllDerivedObjects(ClassID(GameObject), &all, true);
        for (Object* object : all)
            if (name == object->GetName())
                return static_cast<GameObject*>(object);
        return nullptr;
    }

    // Plays one generic clip on the object and its bone. An object without an Animator gives false
    // before anything is built.
    bool Animate(GameObject& object)
    {
        using namespace AnimatorTest;
        Animator* animator = object.QueryComponent<Animator>();
        if (animator == nullptr)
            return false;
        AnimatorTestTool& tool = Tool();
        const float depth = DataBuilder::kAnimatedMeshDepth;
        // Each node is its name, its parent's index and, for the object, its rest translation. The
        // object is node 0 (parent -1) and the bone node 1 below it.
        Pelmor& pelmor = tool.MakePelmor({{object.GetName(), -1, {0, 0, depth, 0}}, {DataBuilder::kAnimatorBoneName, 0}});
        // Each curve is a node, a channel and its values at the start and end. Path 0 is the
        // object's own node; x and z are held constant while y rises. Halfway through, the object
        // is at (0, 0.5, depth) and the bone's x is -1.5 + 0.5 * 3 = 0.
        AnimationClip& clip = tool.MakeClip("rise and slide", {{0, torvane::kPlugPositionX, 0, 0},
                                                              {0, torvane::kPlugPositionX + 1, 0, kAnimatorRootRise},
                                                              {0, torvane::kPlugPositionX + 2, depth, depth},
                                                              {NodeID(DataBuilder::kAnimatorBoneName), torvane::kPlugPositionX, kAnimatorBoneFrom, kAnimatorBoneTo}});
        animator->SetPelmor(&pelmor);
        animator->SetController(&tool.SingleStateLayers({&clip}));
        // Asked after both the rig and the controller are set, so the answer covers the pair.
        return animator->IsBound();
    }

    // Plays a clip that moves no node by a curve of its own: its three float curves reach the
    // animator through the motion slots of the clip's constant. Both directions use the same clip
    // and differ in the controller alone.
    bool AnimateMotion(GameObject& object, bool reversed)
    {
        using namespace AnimatorTest;
        Animator* animator = object.QueryComponent<Animator>();
        if (animator == nullptr)
            return false;
        AnimatorTestTool& tool = Tool();
        const float depth = DataBuilder::kAnimatedMeshDepth;
        // The last argument makes node 1, the bone, the root-motion node.
        Pelmor& pelmor = tool.MakePelmor({{object.GetName(), -1, {0, 0, depth, 0}}, {DataBuilder::kAnimatorBoneName, 0}}, -1, 1);
        // Float curves (bound to no node) that the constant's motion slots 0 to 2 name.
        constexpr uint32_t kMotionCurve = 0x3010u;
        AnimationClip& clip = tool.MakeClip("walk", {{kMotionCurve, -1, 0, 0}, {kMotionCurve + 1, -1, 0, 0}, {kMotionCurve + 2, -1, 0, kMotionWalk}});
        torvane::ClipMuscleConstant& constant = *clip.EnsureMuscleClip();
        // A slot holds the position of a curve in the clip's list, not its identifier. The motion
        // curves come first in that list, so slot n names curve n; a curve put in front of them
        // would shift these numbers.
        for (int slot = 0; slot < 3; ++slot)
            constant.m_IndexArray[slot] = slot;
        // The motion's pose at the end of the clip, which has to equal the last keys of the three
        // curves: (0, 0, 2).
        constant.m_MotionStopX.t = torvane::float4 {0, 0, kMotionWalk, 0};
        constant.m_OrientationOffsetY = kMotionTurnDegrees;
        animator->SetPelmor(&pelmor);
        if (reversed)
        {
            // A leaf of negative duration plays its clip backwards.
            TorvaneTest::ControllerDesc desc;
            desc.layers = {{0, 0, 0}};
            // The second argument is the leaf's duration, here -1 for a clip of one second.
            desc.stateMachines = {{.states = {{.trees = {TorvaneTest::SingleClip(0, -kAnimatorClipLength)}}}}};
            animator->SetController(&tool.MakeController(desc, {&clip}));
        }
        else
            animator->SetController(&tool.SingleStateLayers({&clip}));
        return animator->IsBound();
    }

    // Plays a clip loaded with the level instead of one made by the tool, so it depends on that
    // clip being loaded when the command runs.
    bool AnimateLevelClip(GameObject& object)
    {
        using namespace AnimatorTest;
        Animator* animator = object.QueryComponent<Animator>();
        if (animator == nullptr)
            return false;
        AnimationClip* clip = nullptr;
        dynamic_array<Object*> clips(kMemDynamicArray);
        Object::FindAllDerivedObjects(ClassID(AnimationClip), &clips, true);
        // The search does not stop at a match: if several clips have this name, the last one in
        // the list is used.
        for (Object* found : clips)
            if (std::strcmp(found->GetName(), DataBuilder::kLevelAnimationClips[0].name) == 0)
                clip = static_cast<AnimationClip*>(found);
        // A clip that was not found and a clip without a runtime constant both end in a null
        // constant, and the function returns false before it has touched the Animator.
        const torvane::ClipMuscleConstant* constant = clip != nullptr ? clip->GetRuntimeClipConstant() : nullptr;
        if (constant == nullptr)
            return false;
        AnimatorTestTool& tool = Tool();
        const float depth = DataBuilder::kAnimatedMeshDepth;
        Pelmor& pelmor = tool.MakePelmor({{object.GetName(), -1, {0, 0, depth, 0}}, {DataBuilder::kAnimatorBoneName, 0}}, -1, 1);
        TorvaneTest::ControllerDesc desc;
        desc.layers = {{0, 0, 0}};
        // The leaf's duration is taken from the clip itself, since its length is set by the
        // level's data: a clip from 0.5 to 2 gets 1.5.
        desc.stateMachines = {{.states = {{.trees = {TorvaneTest::SingleClip(0, constant->m_StopTime - constant->m_StartTime)}}}}};
        animator->SetPelmor(&pelmor);
        animator->SetController(&tool.MakeController(desc, {clip}));
        return animator->IsBound();
    }

    // Re-encodes a clip of the tool (two dense frames, one second apart) as a stream of one block
    // before its start: each curve the line through its two frames (the same values in the
    // clip's range).
    void Stream(AnimatorTest::AnimatorTestTool& tool, AnimationClip& clip)
    {
        // The cast is needed because the muscle clip hands out its data as const, while this
        // function rewrites it in place. It has to run before the clip is given to a controller.
        torvane::Clip& data = *const_cast<torvane::Clip*>(clip.EnsureMuscleClip()->m_Clip.Get());
        const uint32_t curves = data.m_DenseClip.m_CurveCount;
        // Frames are stored one after the other, so curve k has its first value at k and its
        // second at curves + k. Exactly two frames are read.
        const float* frames = data.m_DenseClip.m_SampleArray.Get();
        const float kBlockTime = -1.0f;
        std::vector<uint32_t> words;
        // The stream is an array of 32-bit words that mixes integers and floats. Copying the bytes
        // keeps a float's bit pattern, where a plain conversion would round it to an integer.
        const auto word = [&](float value) {
            uint32_t bits;
            std::memcpy(&bits, &value, sizeof(bits));
            words.push_back(bits);
        };
        // The block starts with its time and its number of curves. Five words follow for each
        // curve, its index and four cubic coefficients, which makes 2 + 5 * curves words in total.
        word(kBlockTime);
        words.push_back(curves);
        for (uint32_t k = 0; k < curves; ++k)
        {
            // The frames are one second apart, so their difference is already the slope per
            // second.
            const float slope = frames[curves + k] - frames[k];
            words.push_back(k);
            // The cubic and square coefficients are zero, which leaves a straight line. For a
            // curve from 0 to 0.5 the slope is 0.5 and the value at time -1 is -0.5; one second
            // later, at the clip's start, the line gives 0, and at its end 0.5.
            word(0.0f);
            word(0.0f);
            word(slope);
            word(frames[k] + slope * kBlockTime);   // the value at the block's time
        }
        // The words are copied into the builder's memory because the clip keeps a pointer to them
        // after the local vector is gone.
        uint32_t* stream = tool.builder.New<uint32_t>(words.size());
        std::copy(words.begin(), words.end(), stream);
        data.m_StreamedClip.m_DataCount = static_cast<uint32_t>(words.size());
        data.m_StreamedClip.m_Data.Set(stream);
        data.m_StreamedClip.m_CurveCount = curves;
        // The dense part is emptied once its frames have been read, so that each curve is counted
        // in the stream and not a second time here.
        data.m_DenseClip.m_FrameCount = 0;
        data.m_DenseClip.m_CurveCount = 0;
        data.m_DenseClip.m_SampleArrayCount = 0;
        data.m_DenseClip.m_SampleArray.Set(nullptr);
    }

    // Covers a blend tree, a transition, an additive masked layer and a streamed clip with one
    // controller. The bone's x comes from layer 0 and its y from layer 1, so the two layers can be
    // told apart in the watched position.
    bool AnimateLayers(GameObject& object)
    {
        using namespace AnimatorTest;
        using namespace TorvaneTest;
        Animator* animator = object.QueryComponent<Animator>();
        if (animator == nullptr)
            return false;
        AnimatorTestTool& tool = Tool();
        const float depth = DataBuilder::kAnimatedMeshDepth;
        const uint32_t bone = NodeID(DataBuilder::kAnimatorBoneName);
        Pelmor& pelmor = tool.MakePelmor({{object.GetName(), -1, {0, 0, depth, 0}}, {DataBuilder::kAnimatorBoneName, 0}});
        AnimationClip& slow = tool.MakeClip("slow", {{bone, torvane::kPlugPositionX, 0, kLayersSlowTo}});
        AnimationClip& fast = tool.MakeClip("fast", {{bone, torvane::kPlugPositionX, 0, kLayersFastTo}});
        AnimationClip& rest = tool.MakeClip("rest", {{bone, torvane::kPlugPositionX, kLayersRestX, kLayersRestX}});
        AnimationClip& bob = tool.MakeClip("bob", {{bone, torvane::kPlugPositionX + 1, 0, kLayersBobTo}});
        // Re-encoded before the controller is made, so the controller is built with the clip in
        // its final form.
        Stream(tool, bob);
        ControllerDesc desc;
        desc.parameters = {{kLayersBlendParameter, torvane::kFloatType, kLayersBlend}};
        LayerDesc base {0, 0, 0};
        // Layer 1 runs state machine 1 and is additive (the last value). The mask lists the bone
        // with weight 1.
        LayerDesc added {1, 0, 1};
        added.mask = {{bone, 1.0f}};
        desc.layers = {base, added};
        // The parameter's default of 0.5 lies midway between the thresholds 0 and 1, so both clips
        // weigh one half and the bone's x heads for (1 + 3) / 2 = 2 at the clip's end.
        StateDesc blended {.trees = {Tree1D(kLayersBlendParameter, {0.0f, 1.0f}, {0, 1})}};
        // A parameter condition besides the exit time (it holds: the blend parameter stays at its
        // default), which the flat form of a state machine does not take.
        blended.transitions = {{.destination = 1,
                                .duration = kLayersFadeLength,
                                .conditions = {ExitTime(kLayersExitTime), Condition(torvane::kConditionGreater, kLayersBlendParameter, 0.25f)}}};
        // Clip numbers start at 0 again in each tree, while the list given to MakeController holds
        // the clips in the order of the trees: slow and fast for the blend, rest for the second
        // state, bob for layer 1. Adding a tree means adding its clips at the matching place.
        desc.stateMachines = {{.states = {blended, {.trees = {SingleClip(0)}}}}, {.states = {{.trees = {SingleClip(0)}}}}};
        animator->SetPelmor(&pelmor);
        animator->SetController(&tool.MakeController(desc, {&slow, &fast, &rest, &bob}));
        return animator->IsBound();
    }
}

namespace
{
    // Parent bone of each human bone (-1: under the object) and its rest offset.
    constexpr int32_t kHumanParentBone[torvane::kHumanBoneCount] = {-1, 0, 0, 1, 2, 3, 4, 0, 7, 8, 9, 8, 8, 11, 12, 13, 14, 15, 16, 5, 6, 10, 10, 10};
    // In the order of kHumanBones, each offset relative to the parent bone. Added up along the
    // chain, the head rests at a height of 1 + 0.1 + 0.15 + 0.2 + 0.1 = 1.55 and the feet at 1 -
    // 0.05 - 0.45 - 0.45 = 0.05.
    const torvane::float4 kHumanRestOffset[torvane::kHumanBoneCount] = {
        {0, 1, 0, 0},
        {-0.1f, -0.05f, 0, 0}, {0.1f, -0.05f, 0, 0}, {0, -0.45f, 0.01f, 0}, {0, -0.45f, 0.01f, 0}, {0, -0.45f, 0, 0}, {0, -0.45f, 0, 0},
        {0, 0.1f, 0, 0}, {0, 0.15f, 0, 0}, {0, 0.2f, 0, 0}, {0, 0.1f, 0, 0},
        {-0.05f, 0.15f, 0, 0}, {0.05f, 0.15f, 0, 0}, {-0.1f, 0, 0, 0}, {0.1f, 0, 0, 0}, {-0.25f, 0, 0, 0}, {0.25f, 0, 0, 0}, {-0.25f, 0, 0, 0}, {0.25f, 0, 0, 0},
        {0, -0.05f, 0.15f, 0}, {0, -0.05f, 0.15f, 0}, {-0.03f, 0.05f, 0.08f, 0}, {0.03f, 0.05f, 0.08f, 0}, {0, -0.03f, 0.05f, 0},
    };
    // The curve identifier of the head's muscle (no controller value has it).
    constexpr uint32_t kHeadMuscleCurve = 0x5eadu;
    // The first of the six of the foot goals' translations (no controller value has them).
    constexpr uint32_t kFootGoalCurve = 0xf007u;

    // The pre- and post-rotation of a bone's axes: identity, but for the legs the turn of x (the
    // twist axis) onto the leg, so that twisting a leg bone moves none of the bones below it: an
    // upper leg's x onto its knee, a lower leg's and a foot's down the lower leg (onto the ankle,
    // where a foot's twist goes when the IK hands it to the lower leg).
    torvane::float4 BoneAxesTurn(int b)
    {
        using namespace torvane;
        // One constant serves these four bones: a turn of -90 degrees about z takes x onto -y, the
        // direction of the ankle's offset (0, -0.45, 0).
        if (b == kLeftLowerLeg || b == kRightLowerLeg || b == kLeftFoot || b == kRightFoot)
            return float4 {kHumanLegAxesTurn[0], kHumanLegAxesTurn[1], kHumanLegAxesTurn[2], kHumanLegAxesTurn[3]};
        // Bones outside the legs keep the identity.
        if (b != kLeftUpperLeg && b != kRightUpperLeg)
            return float4 {0, 0, 0, 1};
        // The shortest arc from x onto the knee's offset (at right angles to x).
        const float4& knee = kHumanRestOffset[b + 2];
        // The knee is two entries after its upper leg in the bone order (1 to 3, 2 to 4). Its
        // offset must keep x at 0, as the formula below leaves x out.
        const float length = std::sqrt(knee.y * knee.y + knee.z * knee.z);
        const float h = std::sqrt(0.5f);
        // A quarter turn about the cross product of x and the knee's direction, (0, -z, y), so the
        // sine and cosine of the half angle are both sqrt(0.5). For the knee at (0, -0.45, 0.01)
        // this gives about (0, -0.0157, -0.7069, 0.7071).
        return float4 {0.0f, -knee.z / length * h, knee.y / length * h, h};
    }

    // The left thumb's first phalanx below the left hand (the only phalanx of the hands).
    const torvane::float4 kThumbRestOffset = {-0.05f, 0, 0.03f, 0};

    // The bones as game objects below the object, at their rest offsets; node b + 1 is bone b;
    // with thumb, kHumanThumbName below the left hand.
    void MakeHumanSkeleton(GameObject& object, bool thumb = false)
    {
        // Filled in bone order, so an entry's index is its bone's number. Each call creates new
        // objects: running a human command twice on one object adds a second set with the same
        // names.
        std::vector<Transform*> bones;
        Transform* root = object.QueryComponent<Transform>();
        for (int b = 0; b < torvane::kHumanBoneCount; ++b)
        {
            GameObject& bone = CreateGameObject(kHumanBones[b], "Transform", nullptr);
            Transform* transform = bone.QueryComponent<Transform>();
            // The parent is already in the list, because in kHumanParentBone a parent's number is
            // lower than its child's. Reordering the bones must keep that.
            transform->SetParent(kHumanParentBone[b] < 0 ? root : bones[kHumanParentBone[b]], 0);
            const torvane::float4& t = kHumanRestOffset[b];
            // Set after the parent, since the offset is meant relative to it.
            transform->SetLocalPosition(Vector3f(t.x, t.y, t.z));
            bones.push_back(transform);
        }
        if (thumb)
        {
            Transform* transform = CreateGameObject(kHumanThumbName, "Transform", nullptr).QueryComponent<Transform>();
            transform->SetParent(bones[torvane::kLeftHand], 0);
            transform->SetLocalPosition(Vector3f(kThumbRestOffset.x, kThumbRestOffset.y, kThumbRestOffset.z));
        }
    }

    // The axes of a muscle bone: type 1 with limits of +-1 radian, x turned by turn.
    void SetBoneAxes(torvane::NodeAxes& a, const torvane::float4& turn, float length)
    {
        // With limits of one radian either way, a muscle value is also its angle in radians: 0.3
        // turns the bone by 0.3.
        a.m_PreQ = a.m_PostQ = turn;
        a.m_Sgn = torvane::float4 {1, 1, 1, 1};
        a.m_LimitMin = torvane::float4 {-1, -1, -1, 0};
        a.m_LimitMax = torvane::float4 {1, 1, 1, 0};
        a.m_Length = length;
        a.m_Type = 1;
    }

    // A Pelmor whose whole skeleton is its human skeleton: node 0 the object, node b + 1 human
    // bone b, every bone but the hips with identity axes of +-1 radian; with thumb also the
    // left hand's one phalanx (finger 0, the first), node kHumanBoneCount + 1.
    Pelmor& MakeHumanPelmor(AnimatorTest::AnimatorTestTool& tool, GameObject& object, bool thumb = false)
    {
        using namespace torvane;
        TorvaneTest::DefinitionBuilder& builder = tool.builder;
        // The object and 24 bones make 25 nodes, 26 with the thumb.
        const uint32_t count = kHumanBoneCount + 1 + (thumb ? 1 : 0);
        SkeletonNode* nodes = builder.New<SkeletonNode>(count);
        uint32_t* ids = builder.New<uint32_t>(count);
        // The object and the hips have no axes, hence two fewer than the nodes: 23, or 24 with the
        // thumb. The loop and the thumb block below fill exactly that many.
        NodeAxes* axes = builder.New<NodeAxes>(count - 2);
        xform* rest = builder.New<xform>(count);
        uint32_t* map = builder.New<uint32_t>(count);
        PelmorNameTable names;
        nodes[0] = SkeletonNode {-1, -1};
        ids[0] = AnimatorTest::NodeID(object.GetName());
        rest[0] = kIdentityXform;
        map[0] = 0;
        uint32_t axesCount = 0;
        for (int b = 0; b < kHumanBoneCount; ++b)
        {
            const uint32_t node = static_cast<uint32_t>(b + 1);
            // An axes index of -1 stands for a node without axes, which here applies to the object
            // and the hips.
            int32_t axesId = -1;
            if (b != kHips)
            {
                SetBoneAxes(axes[axesCount], BoneAxesTurn(b), b == kLeftFoot || b == kRightFoot ? kHumanFootLength : 0.2f);
                axesId = static_cast<int32_t>(axesCount++);
            }
            // Adding 1 turns a bone number into a node number, and also turns the hips' parent -1
            // into node 0, the object. The left lower leg, bone 3 with parent bone 1, becomes node
            // 4 below node 2.
            nodes[node] = SkeletonNode {kHumanParentBone[b] + 1, axesId};
            ids[node] = AnimatorTest::NodeID(kHumanBones[b]);
            names[ids[node]] = kHumanBones[b];
            rest[node] = kIdentityXform;
            rest[node].t = kHumanRestOffset[b];
            // Human node and skeleton node are the same, because the one skeleton serves as both.
            // Two separate skeletons would need a real mapping here.
            map[node] = node;
        }
        HandDefinition* hand = nullptr;
        if (thumb)
        {
            const uint32_t node = kHumanBoneCount + 1;
            SetBoneAxes(axes[axesCount], float4 {0, 0, 0, 1}, 0.03f);
            nodes[node] = SkeletonNode {kLeftHand + 1, static_cast<int32_t>(axesCount++)};
            ids[node] = AnimatorTest::NodeID(kHumanThumbName);
            names[ids[node]] = kHumanThumbName;
            rest[node] = kIdentityXform;
            rest[node].t = kThumbRestOffset;
            map[node] = node;
            hand = builder.New<HandDefinition>();
            // Fingers without a bone must hold -1, as 0 would name the object's node. The first
            // entry is then given the thumb.
            for (int32_t& index : hand->m_HandBoneIndex)
                index = -1;
            hand->m_HandBoneIndex[0] = static_cast<int32_t>(node);
        }
        SkeletonDefinition* skeleton = builder.New<SkeletonDefinition>();
        skeleton->m_Count = count;
        skeleton->m_Node.Set(nodes);
        skeleton->m_ID.Set(ids);
        skeleton->m_AxesCount = axesCount;
        skeleton->m_AxesArray.Set(axes);
        RigPose* pose = builder.New<RigPose>();
        pose->m_Count = count;
        pose->m_X.Set(rest);
        HumanDefinition* human = builder.New<HumanDefinition>();
        human->m_RootX = kIdentityXform;
        human->m_Skeleton.Set(skeleton);
        human->m_SkeletonPose.Set(pose);
        for (int b = 0; b < kHumanBoneCount; ++b)
        {
            // Node numbers again, one more than the bone number. AnimateHumanWalk later sets the
            // neck's entry to -1.
            human->m_HumanBoneIndex[b] = b + 1;
            human->m_HumanBoneMass[b] = 1.0f;
        }
        human->m_Scale = 1.0f;
        human->m_ArmTwist = human->m_ForeArmTwist = human->m_UpperLegTwist = human->m_LegTwist = 0.5f;
        human->m_ArmStretch = human->m_LegStretch = 0.05f;
        human->m_FeetSpacing = kHumanFeetSpacing;
        human->m_LeftHand.Set(hand);
        // The flag follows the pointer, so it is 1 exactly when a hand was built.
        human->m_HasLeftHand = hand != nullptr ? 1 : 0;
        PelmorDefinition* pelmor = builder.New<PelmorDefinition>();
        // The skeleton and the pose are shared with the human definition above, so an edit through
        // one is seen through the other.
        pelmor->m_AvatarSkeleton.Set(skeleton);
        pelmor->m_DefaultPose.Set(pose);
        pelmor->m_Human.Set(human);
        pelmor->m_HumanSkeletonIndexCount = count;
        pelmor->m_HumanSkeletonIndexArray.Set(map);
        pelmor->m_RootMotionBoneIndex = -1;
        // The names are moved into the call, so the table must not be read after this.
        return tool.AdoptPelmor(pelmor, std::move(names));
    }

    // Builds the skeleton and a humanoid controller of three layers. The humanoid flag is written
    // only when the function gets to its end; the caller sets it to false beforehand.
    bool AnimateHuman(GameObject& object, bool& humanoid)
    {
        using namespace AnimatorTest;
        Animator* animator = object.QueryComponent<Animator>();
        if (animator == nullptr)
            return false;
        AnimatorTestTool& tool = Tool();
        // The bone objects are made before the Animator gets its Pelmor and controller, so they
        // exist when it binds. Node identifiers are computed from the same names the objects bear.
        MakeHumanSkeleton(object);
        Pelmor& pelmor = MakeHumanPelmor(tool, object);
        // A human clip of one muscle curve of the head and the still translations of the two
        // foot goals: the body muscles follow the root, the goals and the motion in the clip's
        // index array. Looped with its loop corrections (the clip's root and feet do not move:
        // they add nothing).
        const auto muscleClip = [&](const char* name, int axis, float to) -> AnimationClip& {
            const float x = kHumanFootGoalX, y = kHumanFootGoalY;
            AnimationClip& clip = tool.MakeClip(name,
                                                {{kHeadMuscleCurve, -1, 0, to},
                                                 {kFootGoalCurve, -1, -x, -x}, {kFootGoalCurve + 1, -1, y, y}, {kFootGoalCurve + 2, -1, 0, 0},
                                                 {kFootGoalCurve + 3, -1, x, x}, {kFootGoalCurve + 4, -1, y, y}, {kFootGoalCurve + 5, -1, 0, 0}},
                                                true);
            constexpr int kBodyMuscleSlot = 42;
            constexpr int kFirstGoalSlot = 14, kSlotsPerGoal = 7;
            const torvane::BoneMuscles& head = torvane::kBoneMuscles[torvane::kHead];
            torvane::ClipMuscleConstant& constant = *clip.EnsureMuscleClip();
            // The axis picks the head's x, y or z muscle by 0, 1 or 2, and the slot found is
            // pointed at curve 0, the first in the clip above.
            constant.m_IndexArray[kBodyMuscleSlot + (axis == 0 ? head.x : axis == 1 ? head.y : head.z)] = 0;
            for (int goal = 0; goal < 2; ++goal)
                for (int c = 0; c < 3; ++c)
                    constant.m_IndexArray[kFirstGoalSlot + kSlotsPerGoal * goal + c] = 1 + 3 * goal + c;
            constant.m_LoopBlend = true;
            return clip;
        };
        AnimationClip& far = muscleClip("nod far", 2, kHumanNodFarTo);
        AnimationClip& near = muscleClip("nod near", 2, kHumanNodNearTo);
        AnimationClip& tilt = muscleClip("tilt", 1, kHumanTiltTo);
        // Set on the finished clip and before the controller is made. Mirroring negates this
        // muscle, so the 0.3 at the clip's end acts as -0.3.
        tilt.EnsureMuscleClip()->m_Mirror = true;
        AnimationClip& twist = muscleClip("twist", 0, kHumanTwistTo);
        // Layer 0 (with an IK pass): its state, with the feet held on their goals, blends the two
        // nods along the parameter; layer 1 adds the mirrored tilt; layer 2 blends the twist over
        // them with its weight.
        TorvaneTest::LayerDesc base {0, 0, 0};
        base.ikPass = true;
        TorvaneTest::LayerDesc added {1, 0, 1};
        TorvaneTest::LayerDesc over {2, 0, 0};
        TorvaneTest::ControllerDesc desc;
        desc.parameters = {{kHumanBlendParameter, torvane::kFloatType, kHumanBlend}};
        desc.layers = {base, added, over};
        // The parameter's default of 0.25 weighs the first nod by 0.75 and the second by 0.25, so
        // at the clip's end the head's z muscle is 0.6 * 0.75 + 0.2 * 0.25 = 0.5 before the other
        // layers. Clip numbers count from 0 in each tree, as in AnimateLayers.
        desc.stateMachines = {{.states = {{.trees = {TorvaneTest::Tree1D(kHumanBlendParameter, {0.0f, 1.0f}, {0, 1})}, .foot = true}}},
                              {.states = {{.trees = {TorvaneTest::SingleClip(0)}}}},
                              {.states = {{.trees = {TorvaneTest::SingleClip(0)}}}}};
        AnimatorController& controller = tool.MakeController(desc, {&far, &near, &tilt, &twist});
        // One weight per layer, in layer order: the first two act in full, the twist by half.
        controller.SetDefaultLayerWeights({1.0f, 1.0f, kHumanOverWeight});
        const torvane::HumanMask& full = torvane::kFullHumanMask;
        // Opens the layers to the whole human body by writing into the controller's definition,
        // which is handed out as const. The two 32-bit words are joined with the first as the low
        // half; the second is widened before the shift, because shifting a 32-bit value by 32 is
        // undefined. Done before SetController so the Animator receives the finished masks.
        for (int l = 0; l < 3; ++l)
            const_cast<torvane::LayerDefinition*>(controller.GetDefinition()->m_LayerArray[l].Get())->m_HumanMask =
                static_cast<uint64_t>(full.m_Words[0]) | static_cast<uint64_t>(full.m_Words[1]) << 32;
        animator->SetPelmor(&pelmor);
        animator->SetController(&controller);
        const bool bound = animator->IsBound();
        humanoid = animator->IsHumanoid();
        return bound;
    }

    // Plays one looped walk on a skeleton with a thumb. The human definition is edited after it is
    // built and before the Animator gets it.
    bool AnimateHumanWalk(GameObject& object, bool& humanoid)
    {
        using namespace AnimatorTest;
        Animator* animator = object.QueryComponent<Animator>();
        if (animator == nullptr)
            return false;
        AnimatorTestTool& tool = Tool();
        MakeHumanSkeleton(object, true);
        Pelmor& pelmor = MakeHumanPelmor(tool, object, true);
        torvane::HumanDefinition& human = *const_cast<torvane::HumanDefinition*>(pelmor.GetDefinition()->m_Human.Get());
        // The clip's distances are multiplied by this, so the 0.5 the body root covers in a loop
        // moves the object by 1.
        human.m_Scale = kHumanWalkScale;
        // Takes the neck out of the human definition alone; its game object and skeleton node
        // stay, so the watch line can still print its rotation.
        human.m_HumanBoneIndex[torvane::kNeck] = -1;
        // The body root's translation (slots 7 to 9 of the index array; no root rotation curve),
        // the neck's muscle z and the left thumb's first muscle (its first phalanx's z).
        constexpr uint32_t kRootCurve = 0x2007u;
        const float h = kHumanWalkHeight;
        AnimationClip& walk = tool.MakeClip(
            "human walk",
            {{kRootCurve, -1, 0, 0}, {kRootCurve + 1, -1, h, h}, {kRootCurve + 2, -1, 0, kHumanWalk}, {kRootCurve + 3, -1, 0, kHumanWalkNod},
             {kRootCurve + 4, -1, 0, kHumanWalkThumb}},
            true);
        torvane::ClipMuscleConstant& constant = *walk.EnsureMuscleClip();
        constexpr int kRootSlot = 7, kBodyMuscleSlot = 42, kLeftFingerSlot = 94;
        // The order of the curve list above gives the numbers: 0 to 2 the root's translation, 3
        // the neck's nod, 4 the thumb. A curve inserted there moves those after it.
        for (int c = 0; c < 3; ++c)
            constant.m_IndexArray[kRootSlot + c] = c;
        constant.m_IndexArray[kBodyMuscleSlot + torvane::kBoneMuscles[torvane::kNeck].z] = 3;
        constant.m_IndexArray[kLeftFingerSlot] = 4;
        // Must match the first keys of the root curves, (0, 0.9, 0). Together with the difference
        // below, the stop comes out at (0, 0.9, 0.5), the curves' last keys.
        constant.m_StartX.t = torvane::float4 {0, h, 0, 0};
        // The root at the stop is the start times the inverse of this.
        constant.m_DeltaPose.m_RootX.t = torvane::float4 {0, 0, -kHumanWalk, 0};
        constant.m_LoopBlend = true;
        AnimatorController& controller = tool.SingleStateLayers({&walk});
        const torvane::HumanMask& full = torvane::kFullHumanMask;
        const_cast<torvane::LayerDefinition*>(controller.GetDefinition()->m_LayerArray[0].Get())->m_HumanMask =
            static_cast<uint64_t>(full.m_Words[0]) | static_cast<uint64_t>(full.m_Words[1]) << 32;
        animator->SetPelmor(&pelmor);
        animator->SetController(&controller);
        const bool bound = animator->IsBound();
        humanoid = animator->IsHumanoid();
        return bound;
    }

    // Adds a space, the name and the four components to the line. The buffer limits one entry to
    // 127 characters; snprintf cuts off a longer one.
    void AppendRotation(std::string& line, const char* name, const Quaternionf& q)
    {
        char text[128];
        std::snprintf(text, sizeof(text), " %s %.5f %.5f %.5f %.5f", name, q.x, q.y, q.z, q.w);
        line += text;
    }
}

// Returns true for a known command even if it fails: an object that is not found, or has no
// Animator, is reported as "bound 0" in the reply. The watch commands leave the reply as the
// caller passed it. An unknown name gives false and changes nothing.
bool RunAnimatorCommand(const std::string& name, const std::string& argument, std::string& reply)
{
    if (name == "animate")
    {
        GameObject* object = FindCharacterObject(argument);
        reply = "animate " + argument + " bound " + (object != nullptr && Animate(*object) ? "1" : "0");
        return true;
    }
    if (name == "animate-layers")
    {
        GameObject* object = FindCharacterObject(argument);
        reply = "animate-layers " + argument + " bound " + (object != nullptr && AnimateLayers(*object) ? "1" : "0");
        return true;
    }
    if (name == "animate-motion" || name == "animate-motion-reversed")
    {
        GameObject* object = FindCharacterObject(argument);
        // The reply begins with the command as it was given. Within this branch, a name other than
        // "animate-motion" can only be the reversed one.
        reply = name + " " + argument + " bound " + (object != nullptr && AnimateMotion(*object, name != "animate-motion") ? "1" : "0");
        return true;
    }
    if (name == "animate-level-clip")
    {
        GameObject* object = FindCharacterObject(argument);
        reply = "animate-level-clip " + argument + " bound " + (object != nullptr && AnimateLevelClip(*object) ? "1" : "0");
        return true;
    }
    if (name == "animate-human")
    {
        GameObject* object = FindCharacterObject(argument);
        bool humanoid = false;
        // If the object is missing, the call is skipped and both flags stay false.
        const bool bound = object != nullptr && AnimateHuman(*object, humanoid);
        reply = "animate-human " + argument + " bound " + (bound ? "1" : "0") + " humanoid " + (humanoid ? "1" : "0");
        return true;
    }
    if (name == "animate-human-walk")
    {
        GameObject* object = FindCharacterObject(argument);
        bool humanoid = false;
        const bool bound = object != nullptr && AnimateHumanWalk(*object, humanoid);
        reply = "animate-human-walk " + argument + " bound " + (bound ? "1" : "0") + " humanoid " + (humanoid ? "1" : "0");
        return true;
    }
    if (name == "watch-human")
    {
        // The name is stored without a lookup, so the object may appear later; until then the
        // frame line says "missing".
        s_WatchedHuman = argument;
        return true;
    }
    if (name == "watch-animator")
    {
        s_WatchedCharacter = argument;
        return true;
    }
    return false;
}

// Gives at most two lines, the watched human's first. Objects are looked up again on each call, so
// no pointer is held between frames and a destroyed object simply turns into a "missing" line.
std::vector<std::string> AnimatorFrameLines()
{
    std::vector<std::string> lines;
    if (!s_WatchedHuman.empty())
    {
        GameObject* object = FindCharacterObject(s_WatchedHuman);
        // The bones are searched by name among all game objects, not below the watched one. The
        // line therefore describes the watched human as long as its skeleton is the one bearing
        // these names.
        GameObject* head = FindCharacterObject("Head");
        GameObject* neck = FindCharacterObject("Neck");
        if (object == nullptr || head == nullptr || neck == nullptr)
            lines.push_back("human " + s_WatchedHuman + " missing");
        else
        {
            const Vector3f r = object->QueryComponent<Transform>()->GetPosition();
            char text[160];
            std::snprintf(text, sizeof(text), "human %s root %.5f %.5f %.5f", s_WatchedHuman.c_str(), r.x, r.y, r.z);
            // Copied into a string here, because the buffer is written again for each foot.
            std::string line = text;
            AppendRotation(line, "head", head->QueryComponent<Transform>()->GetLocalRotation());
            AppendRotation(line, "neck", neck->QueryComponent<Transform>()->GetLocalRotation());
            for (const char* foot : kHumanFootBones)
            {
                GameObject* bone = FindCharacterObject(foot);
                // A missing foot is left out of the line, while a missing head or neck replaces
                // the line with "missing".
                if (bone == nullptr)
                    continue;
                Transform& transform = *bone->QueryComponent<Transform>();
                const Vector3f p = transform.GetPosition();
                std::snprintf(text, sizeof(text), " %s %.5f %.5f %.5f", foot, p.x, p.y, p.z);
                line += text;
                AppendRotation(line, "turn", transform.GetRotation());
            }
            if (GameObject* thumb = FindCharacterObject(kHumanThumbName))
                AppendRotation(line, "thumb", thumb->QueryComponent<Transform>()->GetLocalRotation());
            lines.push_back(line);
        }
    }
    if (s_WatchedCharacter.empty())
        return lines;
    GameObject* object = FindCharacterObject(s_WatchedCharacter);
    Transform* root = object != nullptr ? object->QueryComponent<Transform>() : nullptr;
    // The bone is taken by position, as the object's first child, not by name. An object without
    // children is reported as missing too.
    Transform* bone = root != nullptr && root->GetChildrenCount() > 0 ? root->GetChild(0) : nullptr;
    if (bone == nullptr)
    {
        lines.push_back("animator " + s_WatchedCharacter + " missing");
        return lines;
    }
    // World positions, so the bone's values include the object's own movement.
    const Vector3f r = root->GetPosition(), b = bone->GetPosition();
    char text[256];
    std::snprintf(text, sizeof(text), "animator %s root %.5f %.5f %.5f bone %.5f %.5f %.5f", s_WatchedCharacter.c_str(), r.x, r.y, r.z, b.x, b.y, b.z);
    lines.push_back(text);
    return lines;
}
