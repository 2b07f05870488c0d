// MirelEngine.Gradient's release of the engine gradient it owns, as its finaliser calls it.
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"

#include "Runtime/Math/Gradient/Gradient.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

namespace
{
class GradientBindingsTest : public EngineCallTest
{
protected:
    MonoClassField* RecordField() { return mono_class_get_field_from_name(EngineClass("Gradient"), "m_Ptr"); }
    Gradient* Record(MonoObject* gradient)
    {
        Gradient* record = nullptr;
        mono_field_get_value(gradient, RecordField(), &record);
        return record;
    }
};
}

// Under the address sanitizer a second free of the record would fail the test.
TEST_F(GradientBindingsTest, CleanupFreesTheRecordOnce)
{
    MonoObject* gradient = mono_object_new(mono_domain_get(), EngineClass("Gradient"));
    ASSERT_NE(gradient, nullptr);
    mono_runtime_object_init(gradient);
    EXPECT_EQ(Record(gradient), nullptr);
    Call("Gradient", "Cleanup", gradient, nullptr, 0);
    EXPECT_EQ(raised, "") << "nothing to free";

    Gradient* record = new Gradient();
    mono_field_set_value(gradient, RecordField(), &record);
    Call("Gradient", "Cleanup", gradient, nullptr, 0);
    EXPECT_EQ(raised, "");
    EXPECT_EQ(Record(gradient), nullptr);
    Call("Gradient", "Cleanup", gradient, nullptr, 0);
    EXPECT_EQ(raised, "");
}
