// MirelEngine.AnimationCurve and MirelEngine.Keyframe over the engine curve: construction with and
// without keys, key access and its index checks, sorting of assigned keys, the wrap codes, the two
// factories, evaluation, and the finaliser that frees the engine curve.
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/Curves/AnimationCurve.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace
{
// Drives the managed curve class through the runtime and compares the answers with what the engine
// curve should hold. The helpers build a curve, call its methods by name and copy results back
// into engine types; each call leaves the text of a managed exception in `raised`, empty when
// there was none, so a test has to look at it before the next call. Keys cross the border as raw
// Keyframe memory, which makes the layout test the ground the others stand on. The index getter
// and the finaliser test go through compiled managed probe methods instead of a direct call.
class AnimationCurveBindingsTest : public EngineCallTest
{
protected:
    // Fills the managed array's element storage directly with engine keys, without boxing, so the
    // managed struct must have the same size and field order as Keyframe.
    MonoArray* KeyArray(const std::vector<Keyframe>& keys)
    {
        MonoArray* array = ScriptingArrayNew(EngineClass("Keyframe"), static_cast<int>(keys.size()));
        // An empty vector leaves a zero-length array and its element storage is not asked for.
        if (!keys.empty())
            std::copy(keys.begin(), keys.end(), static_cast<Keyframe*>(ScriptingArrayElements(array, sizeof(Keyframe))));
        return array;
    }

    // new AnimationCurve(keys), or new AnimationCurve() for null.
    MonoObject* NewCurve(MonoArray* keys)
    {
        // mono_object_new allocates the object without running a constructor, so the constructor
        // is called explicitly below; until then the object has no engine curve.
        MonoObject* curve = mono_object_new(mono_domain_get(), EngineClass("AnimationCurve"));
        if (keys == nullptr)
        {
            Call("AnimationCurve", ".ctor", curve, nullptr, 0);
        }
        else
        {
            // A reference argument is passed as the object pointer itself, while value types
            // elsewhere in these tests are passed by address.
            void* arguments[] = {keys};
            Call("AnimationCurve", ".ctor", curve, arguments, 1);
        }
        return curve;
    }

    // Copies the keys out, so the vector stays valid whatever later happens to the curve or the
    // array. A null result, as after an exception, also gives an empty vector; `raised` tells the
    // two apart.
    std::vector<Keyframe> Keys(MonoObject* curve)
    {
        MonoArray* array = reinterpret_cast<MonoArray*>(Call("AnimationCurve", "GetKeys", curve, nullptr, 0));
        if (array == nullptr)
            return {};
        const Keyframe* keys = static_cast<const Keyframe*>(ScriptingArrayElements(array, sizeof(Keyframe)));
        return std::vector<Keyframe>(keys, keys + ScriptingArrayLength(array));
    }

    // Reads the engine pointer held in the managed object's m_Ptr field, null once the curve has
    // been cleaned up. The pointer is borrowed: the managed object keeps ownership.
    AnimationCurve* Native(MonoObject* curve)
    {
        AnimationCurve* native = nullptr;
        mono_field_get_value(curve, mono_class_get_field_from_name(EngineClass("AnimationCurve"), "m_Ptr"), &native);
        return native;
    }

    // Answers NaN when the call gives no result, which makes any EXPECT_NEAR on it fail.
    float Evaluate(MonoObject* curve, float time)
    {
        void* arguments[] = {&time};
        MonoObject* result = Call("AnimationCurve", "Evaluate", curve, arguments, 1);
        return result != nullptr ? *static_cast<float*>(mono_object_unbox(result)) : std::numeric_limits<float>::quiet_NaN();
    }

    // The fallback is a number no test expects; -1 would not do, because AddKey answers that for a
    // time already taken.
    int CallInt(const char* method, MonoObject* curve, void** arguments, int count)
    {
        MonoObject* result = Call("AnimationCurve", method, curve, arguments, count);
        return result != nullptr ? *static_cast<int*>(mono_object_unbox(result)) : -12345;
    }

    // curve[index] through compiled managed code: the key, and what was raised ("" for nothing).
    std::string KeyAt(MonoObject* curve, int index, Keyframe& key)
    {
        // The probe hands the key back as four floats in the order time, value, in slope, out
        // slope. They are copied into `key` even after an exception, so `key` means something only
        // when the returned text is empty.
        MonoArray* result = ScriptingArrayNew(mono_get_single_class(), 4);
        void* arguments[] = {curve, &index, result};
        MonoObject* exception = InvokeTestStatic("AnimationCurveProbe", "KeyAt", arguments, 3);
        const float* values = static_cast<const float*>(ScriptingArrayElements(result, sizeof(float)));
        key.time = values[0];
        key.value = values[1];
        key.inSlope = values[2];
        key.outSlope = values[3];
        return DescribeManagedException(exception);
    }

    // Searching backwards from position 0 can match only at the start, so the exception type is
    // checked and the message after it is left open.
    static bool Starts(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }
};
}

TEST_F(AnimationCurveBindingsTest, KeyframeIsTheEngineKey)
{
    // Managed code says tangent where the engine says slope, so the pairs are matched by offset.
    // If a field moved on one side, the raw copies in KeyArray and Keys would mix up values
    // silently.
    ExpectManagedRecordLayout(EngineClass("Keyframe"), sizeof(Keyframe),
                              {{"m_Time", offsetof(Keyframe, time)}, {"m_Value", offsetof(Keyframe, value)},
                               {"m_InTangent", offsetof(Keyframe, inSlope)}, {"m_OutTangent", offsetof(Keyframe, outSlope)}});
}

TEST_F(AnimationCurveBindingsTest, NewCurvesAndAssignedKeys)
{
    MonoObject* empty = NewCurve(nullptr);
    ASSERT_EQ(raised, "");
    ASSERT_NE(Native(empty), nullptr);
    EXPECT_TRUE(Keys(empty).empty()) << "an empty array, not null";
    EXPECT_EQ(raised, "");
    EXPECT_EQ(CallInt("get_length", empty, nullptr, 0), 0);
    EXPECT_EQ(CallInt("get_preWrapMode", empty, nullptr, 0), 8) << "Clamp";

    // Keys at 2, 0, 1 come back ordered 0, 1, 2, each with its own value and tangents.
    MonoObject* curve = NewCurve(KeyArray({Keyframe(2, 20), Keyframe(0, 0), Keyframe(1, 10)}));
    std::vector<Keyframe> keys = Keys(curve);
    ASSERT_EQ(keys.size(), 3u);
    // Each value is ten times its time, so i = 2 must find time 2 with value 20; sorting the times
    // without their values would fail here.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(keys[i].time, float(i));
        EXPECT_EQ(keys[i].value, 10.0f * i);
    }
    // Assigning replaces the old keys instead of adding to them: two keys remain, not five, and 5,
    // 3 come back as 3, 5.
    void* assign[] = {KeyArray({Keyframe(5, 1), Keyframe(3, 2)})};
    Call("AnimationCurve", "set_keys", curve, assign, 1);
    keys = Keys(curve);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].time, 3.0f);
    EXPECT_EQ(keys[1].time, 5.0f);
    void* none[] = {nullptr};
    Call("AnimationCurve", "set_keys", curve, none, 1);
    EXPECT_TRUE(Starts(raised, "System.NullReferenceException")) << raised;
    EXPECT_EQ(Keys(curve).size(), 2u) << "a null array changes nothing";
}

TEST_F(AnimationCurveBindingsTest, KeysByIndexAndTheirErrors)
{
    MonoObject* curve = NewCurve(KeyArray({Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 0)}));
    struct Case
    {
        const char* method;
        int parameters;
    };
    // The parameter count goes along with the name in the call, and it must match the method's
    // signature.
    const Case methods[] = {{"RemoveKey", 1}, {"get_Item", 1}, {"SmoothTangents", 2}, {"MoveKey", 2}};
    for (const Case& m : methods)
    {
        SCOPED_TRACE(m.method);
        // With three keys the valid indices are 0 to 2, so 3 is the first one past the end.
        for (int index : {-1, 3, 100})
        {
            int i = index;
            float weight = 0;
            Keyframe key(0.5f, 1);
            // The second argument is a key for MoveKey and a weight for SmoothTangents; RemoveKey
            // passes a count of 1, so it is not used there. The names are compared as std::string
            // because comparing two char pointers would compare addresses.
            void* arguments[] = {&i, m.method == std::string("MoveKey") ? static_cast<void*>(&key) : static_cast<void*>(&weight)};
            // The getter runs through the managed probe, whose exception text is put into `raised`
            // so that one check serves every method.
            if (m.method == std::string("get_Item"))
                raised = KeyAt(curve, index, key);
            else
                Call("AnimationCurve", m.method, curve, arguments, m.parameters);
            EXPECT_TRUE(Starts(raised, "System.IndexOutOfRangeException")) << index << ": " << raised;
        }
    }
    EXPECT_EQ(Keys(curve).size(), 3u) << "nothing changed";

    // Keys by index, moved and removed.
    int one = 1;
    void* index[] = {&one};
    Keyframe read;
    ASSERT_EQ(KeyAt(curve, 1, read), "");
    EXPECT_EQ(read.time, 1.0f);
    EXPECT_EQ(read.value, 1.0f);
    // Time 1.5 still lies between the neighbours at 0 and 2, so the moved key keeps index 1, which
    // is what MoveKey answers.
    Keyframe moved(1.5f, 4);
    moved.inSlope = 0.25f;
    moved.outSlope = 0.5f;
    void* move[] = {&one, &moved};
    EXPECT_EQ(CallInt("MoveKey", curve, move, 2), 1);
    EXPECT_EQ(Keys(curve)[1].time, 1.5f);
    EXPECT_EQ(Keys(curve)[1].outSlope, 0.5f);
    Call("AnimationCurve", "RemoveKey", curve, index, 1);
    EXPECT_EQ(raised, "");
    EXPECT_EQ(Keys(curve).size(), 2u);

    // Adding: a time that has a key answers -1 and changes nothing.
    float time = 2, value = 7;
    // After the removal the keys lie at 0 and 2. Adding at 2 therefore meets an existing key,
    // while 0.5 below goes between them and gets index 1.
    void* add[] = {&time, &value};
    EXPECT_EQ(CallInt("AddKey", curve, add, 2), -1);
    Keyframe key(0.5f, 3);
    // One argument selects the AddKey overload that takes a whole key; two select the one taking
    // time and value.
    void* addKey[] = {&key};
    EXPECT_EQ(CallInt("AddKey", curve, addKey, 1), 1);
    EXPECT_EQ(Keys(curve).size(), 3u);
}

// A negative index is refused before the curve is looked at; a curve without its engine curve
// raises the null reference for every other call.
TEST_F(AnimationCurveBindingsTest, MissingEngineCurve)
{
    MonoObject* curve = NewCurve(KeyArray({Keyframe(0, 0)}));
    // The managed object stays alive with a null engine pointer, the state that the rest of this
    // test works on.
    Call("AnimationCurve", "Cleanup", curve, nullptr, 0);
    ASSERT_EQ(raised, "");
    EXPECT_EQ(Native(curve), nullptr);
    Call("AnimationCurve", "Cleanup", curve, nullptr, 0);
    EXPECT_EQ(raised, "") << "a second cleanup frees nothing";

    int minusOne = -1, zero = 0;
    void* negative[] = {&minusOne};
    void* first[] = {&zero};
    Call("AnimationCurve", "RemoveKey", curve, negative, 1);
    EXPECT_TRUE(Starts(raised, "System.IndexOutOfRangeException")) << raised;
    Call("AnimationCurve", "RemoveKey", curve, first, 1);
    EXPECT_TRUE(Starts(raised, "System.NullReferenceException")) << raised;
    float time = 1;
    void* at[] = {&time};
    // The null arguments of SmoothTangents are filled in by the loop, which passes `smooth` for a
    // count of 2. The wrap mode setter reuses the zero index as its code.
    const struct
    {
        const char* method;
        void** arguments;
        int count;
    } calls[] = {{"Evaluate", at, 1}, {"get_length", nullptr, 0}, {"GetKeys", nullptr, 0}, {"get_preWrapMode", nullptr, 0},
                 {"set_postWrapMode", first, 1}, {"SmoothTangents", nullptr, 2}};
    float weight = 0;
    void* smooth[] = {&zero, &weight};
    for (const auto& c : calls)
    {
        Call("AnimationCurve", c.method, curve, c.count == 2 ? smooth : c.arguments, c.count);
        EXPECT_TRUE(Starts(raised, "System.NullReferenceException")) << c.method << ": " << raised;
    }
    Keyframe key;
    // The index getter checks in the same order as RemoveKey: index 0 gets as far as the missing
    // engine curve, -1 is refused before that.
    EXPECT_TRUE(Starts(KeyAt(curve, 0, key), "System.NullReferenceException"));
    EXPECT_TRUE(Starts(KeyAt(curve, -1, key), "System.IndexOutOfRangeException"));
}

TEST_F(AnimationCurveBindingsTest, WrapCodes)
{
    struct Case
    {
        int set;
        int read;
    };
    // Codes 2 and 4 are kept as set; the others tried here, among them 0, 1 and the negative one,
    // read back as 8.
    const Case cases[] = {{4, 4}, {1, 8}, {2, 2}, {0, 8}, {8, 8}, {-7, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.set);
        // A fresh curve for each code keeps an earlier setting from hiding one that was ignored.
        MonoObject* curve = NewCurve(nullptr);
        int code = c.set;
        void* arguments[] = {&code};
        Call("AnimationCurve", "set_preWrapMode", curve, arguments, 1);
        Call("AnimationCurve", "set_postWrapMode", curve, arguments, 1);
        EXPECT_EQ(CallInt("get_preWrapMode", curve, nullptr, 0), c.read);
        EXPECT_EQ(CallInt("get_postWrapMode", curve, nullptr, 0), c.read);
    }
}

TEST_F(AnimationCurveBindingsTest, LinearAndEaseInOut)
{
    struct Case
    {
        const char* factory;
        float t0, v0, t1, v1;
        std::vector<Keyframe> keys;   // NaN tangents compare as NaN
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"Linear", 0, 0, 2, 4, {Keyframe(0, 0), Keyframe(2, 4)}},
        {"Linear", 1, 3, 1, 5, {Keyframe(1, 3), Keyframe(1, 5)}},
        {"Linear", 1, 3, 1, 3, {Keyframe(1, 3), Keyframe(1, 3)}},
        {"EaseInOut", 0, 0, 1, 1, {Keyframe(0, 0), Keyframe(1, 1)}},
    };
    // Row i belongs to case i and holds the slope out of the first key and into the second. Linear
    // uses (v1 - v0) / (t1 - t0): 4 / 2 = 2, then 2 / 0 = infinity, then 0 / 0 = NaN. EaseInOut is
    // flat at both ends. A new case needs a new row.
    const float tangents[][2] = {{2, 2}, {inf, inf}, {nan, nan}, {0, 0}};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << c.factory << " case " << i);
        float t0 = c.t0, v0 = c.v0, t1 = c.t1, v1 = c.v1;
        void* arguments[] = {&t0, &v0, &t1, &v1};
        // The factories are static, so there is no instance to pass; the new curve is the result.
        MonoObject* curve = Call("AnimationCurve", c.factory, nullptr, arguments, 4);
        ASSERT_NE(curve, nullptr) << raised;
        const std::vector<Keyframe> keys = Keys(curve);
        ASSERT_EQ(keys.size(), 2u);
        for (int k = 0; k < 2; ++k)
        {
            EXPECT_EQ(keys[k].time, c.keys[k].time) << k;
            EXPECT_EQ(keys[k].value, c.keys[k].value) << k;
        }
        // The tangents facing away from the segment stay zero, even where the inner ones are
        // infinite or NaN.
        EXPECT_EQ(keys[0].inSlope, 0.0f);
        EXPECT_EQ(keys[1].outSlope, 0.0f);
        const float out = keys[0].outSlope, in = keys[1].inSlope;
        // NaN is unequal to itself, so EXPECT_EQ could not pass for this row.
        if (std::isnan(tangents[i][0]))
        {
            EXPECT_TRUE(std::isnan(out) && std::isnan(in)) << out << " " << in;
        }
        else
        {
            EXPECT_EQ(out, tangents[i][0]);
            EXPECT_EQ(in, tangents[i][1]);
        }
    }
}

// Evaluation through the managed curve, every wrap mode (keys (0, 0) and (1, 1), flat).
TEST_F(AnimationCurveBindingsTest, EvaluateWithWrapCodes)
{
    struct Case
    {
        int pre, post;
        float time, value;
    };
    // Between the flat keys the curve is 3t² - 2t³, which gives 0.15625 at 0.25 and 0.84375 at
    // 0.75. Code 2 repeats, so 1.25 reads at 0.25, -0.25 at 0.75, and 1.0 already wraps to 0. Code
    // 4 mirrors, so 1.25 reads at 0.75 and -0.25 at 0.25. Code 8 holds the end key, so 1.0 stays
    // 1.
    const Case cases[] = {{8, 8, 0.5f, 0.5f}, {8, 8, 1.0f, 1.0f}, {8, 2, 1.0f, 0.0f}, {8, 2, 1.25f, 0.15625f},
                          {8, 4, 1.25f, 0.84375f}, {4, 8, -0.25f, 0.15625f}, {2, 8, -0.25f, 0.84375f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.pre << " " << c.post << " at " << c.time);
        MonoObject* curve = NewCurve(KeyArray({Keyframe(0, 0), Keyframe(1, 1)}));
        int pre = c.pre, post = c.post;
        void* preArgument[] = {&pre};
        void* postArgument[] = {&post};
        Call("AnimationCurve", "set_preWrapMode", curve, preArgument, 1);
        Call("AnimationCurve", "set_postWrapMode", curve, postArgument, 1);
        EXPECT_NEAR(Evaluate(curve, c.time), c.value, 1e-6f);
    }
}

// Curves nobody holds any more are finalised, and the finaliser frees their engine curves (their
// keys go back to the keys' label).
TEST_F(AnimationCurveBindingsTest, FinalisedCurvesFreeTheirEngineCurves)
{
    BaseAllocator* keysLabel = GetMemoryManager().GetAllocator(kMemDynamicArray);
    // Taken before any curve is made, so that keys held by other users of this label do not count.
    const size_t before = keysLabel->GetAllocatedMemorySize();
    int count = 200, keys = 64;
    void* arguments[] = {&count, &keys};
    MonoObject* made = InvokeTestStatic("AnimationCurveProbe", "MakeAndDropCurves", arguments, 2);
    ASSERT_NE(made, nullptr);
    // The sizes are unsigned. Taking the smaller one off gives 0 when the label now holds less
    // than before, where a plain difference would wrap to a huge number.
    const size_t kept = keysLabel->GetAllocatedMemorySize() - std::min(before, keysLabel->GetAllocatedMemorySize());
    const size_t allOfThem = static_cast<size_t>(count) * keys * sizeof(Keyframe);
    // 200 curves of 64 keys make 12800 keys. Fewer than half may remain, which leaves room for
    // dropped curves that the collector has not yet finalised.
    EXPECT_LT(kept, allOfThem / 2) << "of " << allOfThem << " bytes of keys";
}
