// An Animation component's curves on script fields (class 114): the binding finds the script
// component by its script asset and writes through the field's address in the managed
// instance; fields of other types or of nested objects stay unanimated. Fixture script:
// Managed/AnimatedFieldsProbe.cs.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/AnimationState.h"
#include "Runtime/Animation/CurveBinder.h"
#include "tests/Runtime/Mono/ScriptComponentTestSupport.h"

#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
struct ClipDeleter
{
    void operator()(AnimationClip* clip) const { DeleteObjectWithLabel(clip); }
};

class AnimatedScriptFieldTest : public ScriptComponentTest
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::SetUp();
        if (HasFatalFailure())
            return;
        Animation::SetSampleFunction(nullptr);
        m_Object = &NewGameObject("Animated");
        AddComponents(*m_Object, "Animation", nullptr);
        m_Animation = m_Object->QueryComponent<Animation>();
        m_Fields = AddScript(*m_Object, "AnimatedFields");
        m_Other = AddScript(*m_Object, "AnimatedFieldsOther");
        ASSERT_NE(m_Fields, nullptr);
        ASSERT_NE(m_Other, nullptr);
    }
    void TearDown() override
    {
        m_Clips.clear();
        ScriptComponentTest::TearDown();
    }

    // A clip playing at full weight whose curves hold value from 0 to 1 on the script's field.
    AnimationClip& PlayClip(const char* name, MonoBehaviour& script, const std::vector<std::pair<const char*, float>>& fields)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(CreateObjectOfClass(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
        m_Clips.emplace_back(clip);
        clip->SetName(name);
        clip->SetAnimationType(AnimationClip::kLegacyClip);
        clip->SetWrapMode(AnimationState::kWrapClampForever);
        for (const auto& [attribute, value] : fields)
        {
            AnimationCurve curve;
            curve.AddKey(Keyframe(0.0f, value));
            curve.AddKey(Keyframe(1.0f, value));
            PPtr<CurveScript> asset;
            asset.SetInstanceID(script.GetScriptInstanceID());
            clip->SetCurve("", ClassID(MonoBehaviour), asset, attribute, &curve);
        }
        m_Animation->AddClip(*clip, name);
        AnimationState& state = *m_Animation->GetState(name);
        state.SetEnabled(true);
        state.SetWeight(1.0f, false);
        return *clip;
    }

    template<class T>
    static T Field(MonoBehaviour& script, const char* name)
    {
        MonoObject* instance = script.GetInstance();
        MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(instance), name);
        EXPECT_NE(field, nullptr) << name;
        T value{};
        if (field != nullptr)
            mono_field_get_value(instance, field, &value);
        return value;
    }
    static float InnerAmount(MonoBehaviour& script)
    {
        MonoObject* inner = Field<MonoObject*>(script, "inner");
        if (inner == nullptr)
            return -1.0f;
        MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(inner), "amount");
        float value = -1.0f;
        mono_field_get_value(inner, field, &value);
        return value;
    }

    GameObject* m_Object = nullptr;
    Animation* m_Animation = nullptr;
    MonoBehaviour* m_Fields = nullptr;
    MonoBehaviour* m_Other = nullptr;
    std::vector<std::unique_ptr<AnimationClip, ClipDeleter>> m_Clips;
};

struct Vector3Value
{
    float x, y, z;
};
} // namespace

TEST_F(AnimatedScriptFieldTest, FloatBoolAndVectorFieldsAreWrittenInTheManagedInstance)
{
    PlayClip("move", *m_Fields, { { "speed", 2.5f }, { "flag", 1.0f }, { "offset.y", -4.0f } });
    const int before = Field<int>(*m_Fields, "validations");
    m_Animation->Sample();

    EXPECT_EQ(2.5f, Field<float>(*m_Fields, "speed"));
    EXPECT_EQ(1, Field<uint8_t>(*m_Fields, "flag"));
    EXPECT_EQ(-4.0f, Field<Vector3Value>(*m_Fields, "offset").y);
    EXPECT_EQ(0.0f, Field<Vector3Value>(*m_Fields, "offset").x);
    // The other script's field of the same name is its own curve's, and none drives it.
    EXPECT_EQ(0.0f, Field<float>(*m_Other, "speed"));

    const std::vector<BoundCurve>& bound = m_Animation->GetBoundCurves();
    ASSERT_EQ(3u, bound.size());
    MonoObject* instance = m_Fields->GetInstance();
    const char* begin = reinterpret_cast<const char*>(instance);
    for (const BoundCurve& curve : bound)
    {
        EXPECT_EQ(m_Fields, curve.targetObject);
        const char* target = static_cast<const char*>(curve.target);
        EXPECT_TRUE(target >= begin && target < begin + mono_object_get_size(instance));
    }
    // One run of writes to the component: its after-load (OnValidate) runs once per sample.
    EXPECT_EQ(before + 1, Field<int>(*m_Fields, "validations"));
    m_Animation->Sample();
    EXPECT_EQ(before + 2, Field<int>(*m_Fields, "validations"));
}

TEST_F(AnimatedScriptFieldTest, EachCurveFindsTheComponentOfItsOwnScript)
{
    PlayClip("both", *m_Other, { { "speed", 7.0f } });
    PlayClip("mine", *m_Fields, { { "speed", 3.0f } });
    m_Animation->Sample();
    EXPECT_EQ(7.0f, Field<float>(*m_Other, "speed"));
    EXPECT_EQ(3.0f, Field<float>(*m_Fields, "speed"));
    EXPECT_EQ(2u, m_Animation->GetBoundCurves().size());
}

TEST_F(AnimatedScriptFieldTest, FieldsThatCannotBeAnimatedStayUnbound)
{
    // An int, a field of a nested object (outside the script's instance), a missing field and a
    // curve of a script that no component here runs.
    PlayClip("bad", *m_Fields, { { "count", 9.0f }, { "inner.amount", 5.0f }, { "missing", 1.0f }, { "speed", 1.5f } });
    MonoBehaviour* elsewhere = AddScript(NewGameObject("Elsewhere"), "AnimatedFieldsOther");
    ASSERT_NE(elsewhere, nullptr);
    DestroyObjectWithChecks(m_Other);
    m_Other = nullptr;
    PlayClip("gone", *elsewhere, { { "speed", 8.0f } });
    m_Animation->Sample();

    ASSERT_EQ(1u, m_Animation->GetBoundCurves().size());
    EXPECT_EQ(1.5f, Field<float>(*m_Fields, "speed"));
    EXPECT_EQ(0, Field<int>(*m_Fields, "count"));
    EXPECT_NE(5.0f, InnerAmount(*m_Fields));
    EXPECT_EQ(0.0f, Field<float>(*elsewhere, "speed"));
}
