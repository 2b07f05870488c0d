#include "tests/Integration/PlayerAnimatorTool.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "tests/Runtime/Animation/AnimatorTestTool.h"
#include "tools/databuilder/AnimationLevelDataBuilder.h"

#include <cstdio>
#include <memory>

namespace
{
    std::string s_WatchedCharacter;

    // Lives to the end of the process (the animators keep pointing at its objects).
    AnimatorTest::AnimatorTestTool& Tool()
    {
        static AnimatorTest::AnimatorTestTool* tool = new AnimatorTest::AnimatorTestTool();
        return *tool;
    }

    GameObject* FindCharacterObject(const std::string& name)
    {
        dynamic_array<Object*> all(kMemDynamicArray);
        Object::FindAllDerivedObjects(ClassID(GameObject), &all, true);
        for (Object* object : all)
            if (name == object->GetName())
                return static_cast<GameObject*>(object);
        return nullptr;
    }

    bool Animate(GameObject& object)
    {
        using namespace AnimatorTest;
        Animator* animator = object.QueryComponent<Animator>();
        if (animator == nullptr)
            return false;
        AnimatorTestTool& tool = Tool();
        const float depth = DataBuilder::kAnimatedMeshDepth;
        Pelmor& pelmor = tool.MakePelmor({{object.GetName(), -1, {0, 0, depth, 0}}, {DataBuilder::kAnimatorBoneName, 0}});
        AnimationClip& clip = tool.MakeClip("rise and slide", {{0, torvane::kPlugPositionX, 0, 0},
                                                              {0, torvane::kPlugPositionX + 1, 0, kAnimatorRootRise},
                                                              {0, torvane::kPlugPositionX + 2, depth, depth},
                                                              {NodeID(DataBuilder::kAnimatorBoneName), torvane::kPlugPositionX, kAnimatorBoneFrom, kAnimatorBoneTo}});
        animator->SetPelmor(&pelmor);
        animator->SetController(&tool.SingleStateLayers({&clip}));
        return animator->IsBound();
    }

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
        ControllerDesc desc;
        desc.parameters = {{kLayersBlendParameter, torvane::kFloatType, kLayersBlend}};
        LayerDesc base {0, 0, 0};
        LayerDesc added {1, 0, 1};
        added.mask = {{bone, 1.0f}};
        desc.layers = {base, added};
        StateDesc blended {.trees = {Tree1D(kLayersBlendParameter, {0.0f, 1.0f}, {0, 1})}};
        blended.transitions = {{.destination = 1, .duration = kLayersFadeLength, .conditions = {ExitTime(kLayersExitTime)}}};
        desc.stateMachines = {{.states = {blended, {.trees = {SingleClip(0)}}}}, {.states = {{.trees = {SingleClip(0)}}}}};
        animator->SetPelmor(&pelmor);
        animator->SetController(&tool.MakeController(desc, {&slow, &fast, &rest, &bob}));
        return animator->IsBound();
    }
}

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
    if (name == "watch-animator")
    {
        s_WatchedCharacter = argument;
        return true;
    }
    return false;
}

std::vector<std::string> AnimatorFrameLines()
{
    std::vector<std::string> lines;
    if (s_WatchedCharacter.empty())
        return lines;
    GameObject* object = FindCharacterObject(s_WatchedCharacter);
    Transform* root = object != nullptr ? object->QueryComponent<Transform>() : nullptr;
    Transform* bone = root != nullptr && root->GetChildrenCount() > 0 ? root->GetChild(0) : nullptr;
    if (bone == nullptr)
    {
        lines.push_back("animator " + s_WatchedCharacter + " missing");
        return lines;
    }
    const Vector3f r = root->GetPosition(), b = bone->GetPosition();
    char text[256];
    std::snprintf(text, sizeof(text), "animator %s root %.5f %.5f %.5f bone %.5f %.5f %.5f", s_WatchedCharacter.c_str(), r.x, r.y, r.z, b.x, b.y, b.z);
    lines.push_back(text);
    return lines;
}
