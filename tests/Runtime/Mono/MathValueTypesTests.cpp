// The engine module's value types and Mathf, checked by managed code compiled ahead of time and
// run by the test runtime, and their layouts as the engine's side reads them.
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Runtime/Mono/EngineModuleTest.h"

#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>

namespace
{
using MathValueTypesTest = EngineModuleTest;
}

// Each group of managed checks answers the cases that failed, one per line.
TEST_F(MathValueTypesTest, ManagedChecks)
{
    const char* groups[] = {"Constants", "Hashes", "Equality", "Vector2Equality", "Vector2Arithmetic", "Normalize",
        "Color32Conversion", "MathfRules", "RectContains", "RectSetters", "Matrix", "Rotations"};
    for (const char* group : groups)
    {
        SCOPED_TRACE(group);
        void* arguments[] = {ScriptingStringNew(group)};
        MonoObject* failures = InvokeTestStatic("MathValueChecks", "Run", arguments, 1);
        ASSERT_NE(failures, nullptr);
        EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(failures)), "");
    }
}

// The records cross the boundary raw: their sizes are the engine's.
TEST_F(MathValueTypesTest, LayoutsAreTheEnginesRecords)
{
    const CommonScriptingClasses& classes = manager->GetCommonClasses();
    MonoImage* engine = manager->GetEngineImage();
    struct Case
    {
        const char* name;
        MonoClass* klass;
        int size;
    };
    const Case cases[] = {
        {"Vector2", classes.vector2, 8},
        {"Vector3", classes.vector3, 12},
        {"Vector4", classes.vector4, 16},
        {"Quaternion", classes.quaternion, 16},
        {"Color", classes.color, 16},
        {"Color32", classes.color32, 4},
        {"Rect", classes.rect, 16},
        {"Matrix4x4", classes.matrix4x4, 64},
        {"Bounds", classes.bounds, 24},
        {"BoneWeight", classes.boneWeight, 32},
        {"Ray", mono_class_from_name(engine, "MirelEngine", "Ray"), 24},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.klass, nullptr);
        uint32_t alignment = 0;
        EXPECT_EQ(mono_class_value_size(c.klass, &alignment), c.size);
    }
    // Column-major: element (row r, column c) is float number r + 4c.
    const struct
    {
        const char* field;
        int offset;
    } elements[] = {{"m00", 0}, {"m10", 4}, {"m30", 12}, {"m01", 16}, {"m23", 56}, {"m33", 60}};
    ASSERT_NE(classes.matrix4x4, nullptr);
    for (const auto& element : elements)
    {
        SCOPED_TRACE(element.field);
        MonoClassField* field = mono_class_get_field_from_name(classes.matrix4x4, element.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(static_cast<int>(mono_field_get_offset(field) - sizeof(MonoObject)), element.offset);
    }
}
