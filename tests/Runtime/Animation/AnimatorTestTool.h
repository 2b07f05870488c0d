#pragma once
// A test tool: the objects an Animator plays, made in code from library definitions (a level
// cannot hold them): a Pelmor of named nodes (identifier: the name hash of the node's name),
// clips whose constants hold dense curves on skeleton nodes (two frames, one second), and an
// AnimatorController over a controller definition of the definition builder with its clip list.
// Everything lives in the builder's block and the tool; both must outlive the animators.
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Pelmor.h"
#include "Runtime/Animation/Clips/TorvaneSupport.h"
#include "Runtime/torvane/ClipConstant.h"
#include "Runtime/torvane/PlugNames.h"
#include "tests/Runtime/Animation/AnimationClipTestSupport.h"
#include "tests/Runtime/torvane/DefinitionBuilder.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace AnimatorTest
{
    struct RigNode
    {
        std::string name;
        int32_t parent;                       // -1 for node 0
        torvane::float4 t = {0, 0, 0, 0};     // default local translation
        bool named = true;                    // false: its identifier has no name in the table
    };

    // One dense curve: from value0 at 0 s to value1 at 1 s.
    struct CurveDesc
    {
        uint32_t id;                          // node identifier (0 the root), or a controller value's
        int plug;                             // PlugId index (92 PositionX .. 101 ScaleZ); -1: a float curve
        float value0, value1;
    };

    inline uint32_t NodeID(const std::string& name) { return ComputeNameHash(name); }

    class AnimatorTestTool
    {
    public:
        TorvaneTest::DefinitionBuilder builder {4 << 20};

        // A generic Pelmor (or with humanNodes >= 0 one with a human part of that many nodes,
        // mapped onto the whole skeleton's nodes 1 .. humanNodes).
        Pelmor& MakePelmor(const std::vector<RigNode>& nodes, int32_t humanNodes = -1, int32_t rootMotionNode = -1)
        {
            using namespace torvane;
            const uint32_t count = static_cast<uint32_t>(nodes.size());
            SkeletonDefinition* skeleton = builder.New<SkeletonDefinition>();
            SkeletonNode* links = builder.New<SkeletonNode>(count);
            uint32_t* ids = builder.New<uint32_t>(count);
            RigPose* pose = builder.New<RigPose>();
            xform* x = builder.New<xform>(count);
            PelmorNameTable names;
            for (uint32_t i = 0; i < count; ++i)
            {
                links[i] = SkeletonNode {nodes[i].parent, -1};
                ids[i] = NodeID(nodes[i].name);
                x[i] = kIdentityXform;
                x[i].t = nodes[i].t;
                if (nodes[i].named)
                    names[ids[i]] = nodes[i].name;
            }
            skeleton->m_Count = count;
            skeleton->m_Node.Set(links);
            skeleton->m_ID.Set(ids);
            pose->m_Count = count;
            pose->m_X.Set(x);
            PelmorDefinition* pelmor = builder.New<PelmorDefinition>();
            pelmor->m_AvatarSkeleton.Set(skeleton);
            pelmor->m_DefaultPose.Set(pose);
            pelmor->m_RootMotionBoneIndex = rootMotionNode;
            if (humanNodes >= 0)
            {
                HumanDefinition* human = builder.New<HumanDefinition>();
                human->m_RootX = kIdentityXform;
                human->m_Scale = 1.0f;
                SkeletonDefinition* humanSkeleton = builder.New<SkeletonDefinition>();
                humanSkeleton->m_Count = static_cast<uint32_t>(humanNodes);
                if (humanNodes > 0)
                {
                    SkeletonNode* humanLinks = builder.New<SkeletonNode>(humanNodes);
                    uint32_t* humanIds = builder.New<uint32_t>(humanNodes);
                    uint32_t* map = builder.New<uint32_t>(humanNodes);
                    RigPose* humanPose = builder.New<RigPose>();
                    xform* hx = builder.New<xform>(humanNodes);
                    for (int32_t i = 0; i < humanNodes; ++i)
                    {
                        humanLinks[i] = SkeletonNode {i - 1, -1};
                        humanIds[i] = ids[(i + 1) % count];
                        map[i] = static_cast<uint32_t>((i + 1) % count);
                        hx[i] = kIdentityXform;
                    }
                    for (int b = 0; b < kHumanBoneCount; ++b)
                        human->m_HumanBoneIndex[b] = -1;
                    humanSkeleton->m_Node.Set(humanLinks);
                    humanSkeleton->m_ID.Set(humanIds);
                    humanPose->m_Count = static_cast<uint32_t>(humanNodes);
                    humanPose->m_X.Set(hx);
                    human->m_SkeletonPose.Set(humanPose);
                    pelmor->m_HumanSkeletonIndexCount = static_cast<uint32_t>(humanNodes);
                    pelmor->m_HumanSkeletonIndexArray.Set(map);
                }
                human->m_Skeleton.Set(humanSkeleton);
                pelmor->m_Human.Set(human);
            }
            m_Pelmors.push_back(std::make_unique<Pelmor>(pelmor, names));
            return *m_Pelmors.back();
        }

        // A clip whose constant holds the curves (none: a clip without constant).
        AnimationClip& MakeClip(const char* name, const std::vector<CurveDesc>& curves, bool human = false)
        {
            std::vector<float> samples(2 * curves.size());
            for (size_t k = 0; k < curves.size(); ++k)
            {
                samples[k] = curves[k].value0;
                samples[curves.size() + k] = curves[k].value1;
            }
            return MakeDenseClip(name, curves, 2, 1.0f, samples, human);
        }

        // A clip of frames frames at rate (samples frame-major, one per curve and frame); its
        // constant's stop time is the last frame's. The curves' values are not read.
        AnimationClip& MakeDenseClip(const char* name, const std::vector<CurveDesc>& curves, int frames, float rate, const std::vector<float>& samples,
                                     bool human = false)
        {
            using namespace torvane;
            m_Clips.push_back(ClipTest::NewClip(name));
            AnimationClip& clip = *m_Clips.back();
            clip.SetAnimationType(human ? AnimationClip::kHumanoidClip : 2);
            if (curves.empty())
                return clip;
            const uint32_t n = static_cast<uint32_t>(curves.size());
            Clip* data = builder.New<Clip>();
            data->m_DenseClip.m_CurveCount = n;
            data->m_DenseClip.m_FrameCount = frames;
            data->m_DenseClip.m_SampleRate = rate;
            float* copy = builder.New<float>(samples.size());
            std::copy(samples.begin(), samples.end(), copy);
            ValueConstant* values = builder.New<ValueConstant>(n);
            std::vector<int32_t> additional;
            for (uint32_t k = 0; k < n; ++k)
            {
                values[k] = ValueConstant {curves[k].id, curves[k].plug >= 0 ? PlugId(curves[k].plug) : 0u, kFloatType, k};
                if (curves[k].plug < 0)
                    additional.push_back(static_cast<int32_t>(k));
            }
            data->m_DenseClip.m_SampleArrayCount = static_cast<uint32_t>(samples.size());
            data->m_DenseClip.m_SampleArray.Set(copy);
            ValueArrayConstant* binding = builder.New<ValueArrayConstant>();
            binding->m_Count = n;
            binding->m_ValueArray.Set(values);
            data->m_Binding.Set(binding);
            ClipMuscleConstant* constant = clip.EnsureMuscleClip();
            constant->m_Clip.Set(data);
            constant->m_StopTime = static_cast<float>(frames - 1) / rate;
            int32_t* list = builder.New<int32_t>(additional.size() + 1);
            std::copy(additional.begin(), additional.end(), list);
            constant->m_AdditionalCurveIndexCount = static_cast<uint32_t>(additional.size());
            constant->m_AdditionalCurveIndexArray.Set(list);
            return clip;
        }

        // A Pelmor of a definition made elsewhere in the builder's block, with its name table.
        Pelmor& AdoptPelmor(const torvane::PelmorDefinition* definition, PelmorNameTable names)
        {
            m_Pelmors.push_back(std::make_unique<Pelmor>(definition, std::move(names)));
            return *m_Pelmors.back();
        }

        // Deletes a clip made here (its users hear of it).
        void DeleteClip(AnimationClip& clip)
        {
            for (auto& handle : m_Clips)
                if (handle.get() == &clip)
                    handle.reset();
        }

        AnimatorController& MakeController(const TorvaneTest::ControllerDesc& desc, const std::vector<AnimationClip*>& clips)
        {
            std::vector<PPtr<AnimationClip>> list;
            for (AnimationClip* clip : clips)
                list.emplace_back(clip);
            m_Controllers.push_back(std::make_unique<AnimatorController>(builder.Controller(desc), list));
            return *m_Controllers.back();
        }

        // A controller of one layer per entry of clipsOfLayers, each its own state machine of one
        // state playing its clip (duration 1 s).
        AnimatorController& SingleStateLayers(const std::vector<AnimationClip*>& clipsOfLayers, const std::vector<uint32_t>& blending = {})
        {
            TorvaneTest::ControllerDesc desc;
            for (size_t l = 0; l < clipsOfLayers.size(); ++l)
            {
                desc.layers.push_back({static_cast<uint32_t>(l), 0, l < blending.size() ? blending[l] : 0u});
                desc.stateMachines.push_back({.states = {{.trees = {TorvaneTest::SingleClip(0)}}}});
            }
            return MakeController(desc, clipsOfLayers);
        }

        // The controllers first: they release their animators' bindings.
        ~AnimatorTestTool()
        {
            m_Controllers.clear();
            m_Clips.clear();
        }

    private:
        std::vector<std::unique_ptr<Pelmor>> m_Pelmors;
        std::vector<ClipTest::ClipHandle> m_Clips;
        std::vector<std::unique_ptr<AnimatorController>> m_Controllers;
    };
}
