// The Camera bindings over the scene-rendering area's camera and render manager.
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Exercises the managed Camera class against native cameras, partly by invoking its methods by
// name and partly through compiled managed code. The fixture fixes a 640 by 960 window, from which
// the expected pixels and rays follow, and records the cameras it makes so that TearDown can
// delete them. A test sets native state, gets the camera's managed wrapper, calls through it and
// compares the results. The calls leave their exception text in the inherited `raised`, so it has
// to be checked before the next call overwrites it.
class CameraBindingsTest : public EngineCallTest
{
protected:
    void SetUp() override
    {
        EngineCallTest::SetUp();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 960.0f));
    }

    void TearDown() override
    {
        // This runs before the base fixture is torn down. A test that deletes a camera itself must
        // take it out of `cameras` first, or it would be deleted a second time here.
        for (Camera* camera : cameras)
            DeleteObjectWithLabel(camera);   // leaves the render manager's list too
        EngineCallTest::TearDown();
    }

    // The camera is created without a game object. With `listed` false it exists but the render
    // manager does not know it, which lets a test tell the manager's cameras from all existing
    // ones.
    Camera* NewCamera(bool listed)
    {
        Camera* camera = static_cast<Camera*>(CreateObjectOfClass(ClassID(Camera), 0, kMemBaseObject, kCreateObjectDefault));
        cameras.push_back(camera);
        if (listed)
            camera->AddToManager(); // as an enabled camera on an active game object joins
        return camera;
    }

    // Called from compiled managed code, as a script calls it (Camera.ScreenPointToRay).
    Ray ScreenPointToRay(MonoObject* self, float x, float y, float z)
    {
        // Six floats: the origin's three, then the direction's three. The copy below takes
        // sizeof(Ray) bytes, so Ray must stay plain data of at most 24 bytes in that same order.
        MonoArray* result = ScriptingArrayNew(mono_get_single_class(), 6);
        // Object references go in as they are and the floats by address, as the runtime's invoke
        // expects. The array is how the ray gets out of the managed call.
        void* arguments[] = {self, &x, &y, &z, result};
        // Whatever the probe returns is described as an exception, so null stands for success and
        // leaves `raised` empty. After a raise the returned ray means nothing.
        raised = DescribeManagedException(InvokeTestStatic("EngineApiProbe", "ScreenPointToRay", arguments, 5));
        Ray ray {};
        std::memcpy(&ray, ScriptingArrayElements(result, sizeof(float)), sizeof(ray));
        return ray;
    }

    std::vector<Camera*> cameras;
};

// The tolerance is absolute and applies per component. The rays come out of float arithmetic,
// where exact equality would be too strict.
void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}
}

TEST_F(CameraBindingsTest, AllCameras_TheRenderManagersCamerasInOrder)
{
    // With no camera listed the getter has to give an empty array, not null.
    MonoArray* none = reinterpret_cast<MonoArray*>(Call("Camera", "get_allCameras"));
    ASSERT_NE(none, nullptr) << raised;
    EXPECT_EQ(ScriptingArrayLength(none), 0);

    Camera* first = NewCamera(true);
    // Created between the two listed cameras, so a getter that gathered all existing cameras would
    // return three elements and fail the length check.
    NewCamera(false);
    Camera* third = NewCamera(true);
    MonoArray* all = reinterpret_cast<MonoArray*>(Call("Camera", "get_allCameras"));
    ASSERT_EQ(ScriptingArrayLength(all), 2);
    EXPECT_EQ(mono_object_get_class(mono_array_get(all, MonoObject*, 0)), EngineClass("Camera"));
    // Mapping the wrappers back to native pointers checks both identity and order: index 0 is the
    // first camera added, index 1 the third one made.
    EXPECT_EQ(ScriptingWrapperToObject(mono_array_get(all, MonoObject*, 0)), first);
    EXPECT_EQ(ScriptingWrapperToObject(mono_array_get(all, MonoObject*, 1)), third);
}

TEST_F(CameraBindingsTest, FieldsAndPixelRect)
{
    Camera* camera = NewCamera(true);
    camera->SetClearFlags(2);
    // Bit 31 is set on purpose: the managed mask is a signed int, so the same bits read back as
    // -2147483643, and the expected value is cast accordingly.
    camera->SetCullingMask(0x80000005u);
    camera->SetNormalizedViewportRect(Rectf(0.25f, 0.0f, 0.5f, 0.5f));
    MonoObject* self = GetScriptingWrapper(camera);

    MonoObject* flags = Call("Camera", "get_clearFlags", self, nullptr, 0);
    ASSERT_NE(flags, nullptr) << raised;
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(flags)), 2);
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(Call("Camera", "get_cullingMask", self, nullptr, 0))), static_cast<int>(0x80000005u));
    // Nothing here sets the far plane, so 1000 is what a newly created camera starts with.
    EXPECT_EQ(*static_cast<float*>(mono_object_unbox(Call("Camera", "get_farClipPlane", self, nullptr, 0))), 1000.0f);
    // Call returns null for a raise as well as for a null result, so the check of `raised` that
    // follows is what proves that there is simply no texture.
    EXPECT_EQ(Call("Camera", "get_targetTexture", self, nullptr, 0), nullptr);
    EXPECT_EQ(raised, "");

    // The -1 values show that all four elements get written, even y, whose result is 0. From the
    // normalized rect: x = 0.25 * 640 = 160, width = 0.5 * 640 = 320, height = 0.5 * 960 = 480.
    float rect[4] = {-1, -1, -1, -1};
    void* rectArgument[] = {rect};
    Call("Camera", "INTERNAL_get_pixelRect", self, rectArgument, 1);
    EXPECT_EQ(raised, "");
    EXPECT_EQ(rect[0], 160.0f);
    EXPECT_EQ(rect[1], 0.0f);
    EXPECT_EQ(rect[2], 320.0f);
    EXPECT_EQ(rect[3], 480.0f);

    float color[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    void* colorArgument[] = {color};
    Call("Camera", "INTERNAL_set_backgroundColor", self, colorArgument, 1);
    EXPECT_EQ(raised, "");
    // Exact comparison works because the colour is stored, not computed.
    EXPECT_EQ(camera->GetBackgroundColor().r, 0.1f);
    EXPECT_EQ(camera->GetBackgroundColor().a, 0.4f);
}

TEST_F(CameraBindingsTest, ScreenPointToRay_ThroughTheViewportIgnoringZ)
{
    Camera* camera = NewCamera(true);
    MonoObject* self = GetScriptingWrapper(camera);
    // The centre of the screen: straight ahead along the camera's z, from the near plane.
    const Ray centre = ScreenPointToRay(self, 320.0f, 480.0f, 0.0f);
    EXPECT_EQ(raised, "");
    // The camera sits at the world's origin, so the ray's origin is the near plane's distance,
    // 0.3, along z.
    ExpectNear(centre.origin, Vector3f(0.0f, 0.0f, 0.3f));
    ExpectNear(centre.direction, Vector3f(0.0f, 0.0f, 1.0f));
    // z of the screen position plays no part.
    const Ray far = ScreenPointToRay(self, 320.0f, 480.0f, 55.0f);
    ExpectNear(far.origin, centre.origin);
    ExpectNear(far.direction, centre.direction);
    // The right edge at mid height: 30 degrees up and down make the vertical field; the
    // horizontal half-angle follows the aspect 640 / 960.
    const Ray right = ScreenPointToRay(self, 640.0f, 480.0f, 0.0f);
    // tan(30 degrees) is about 0.577, times 640 / 960 gives about 0.385. Normalizing (0.385, 0, 1)
    // gives a direction of about (0.359, 0, 0.933).
    const float halfWidth = std::tan(30.0f * 3.14159265f / 180.0f) * (640.0f / 960.0f);
    ExpectNear(right.direction, Vector3f(halfWidth, 0.0f, 1.0f) * (1.0f / std::sqrt(halfWidth * halfWidth + 1.0f)));
    // An empty viewport cannot unproject: the camera's position and (0, 0, 1).
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.0f, 0.0f));
    const Ray none = ScreenPointToRay(self, 10.0f, 10.0f, 0.0f);
    ExpectNear(none.origin, Vector3f(0.0f, 0.0f, 0.0f));
    ExpectNear(none.direction, Vector3f(0.0f, 0.0f, 1.0f));
}

// Two kinds of managed object without a camera are tried: a wrapper whose camera has been deleted,
// and an object that never had one.
TEST_F(CameraBindingsTest, CallsOnNoCameraRaiseNullReference)
{
    Camera* doomed = NewCamera(true);
    MonoObject* wrapper = GetScriptingWrapper(doomed);
    // The pinned handle keeps the wrapper alive and in place after its camera is gone, until it is
    // freed at the end of the test.
    const ScriptingGCHandle keep = ScriptingGCHandleNewPinned(wrapper);
    doomed->SetScriptObject(nullptr);
    // The only camera of this test is deleted by hand on the next line, so TearDown must not find
    // it in the list.
    cameras.clear();
    DeleteObjectWithLabel(doomed);
    // Allocating through the runtime does not run a constructor, so no native camera is ever
    // attached to this object.
    MonoObject* unbound = mono_object_new(mono_domain_get(), EngineClass("Camera"));

    float rect[4];
    float color[4] = {1, 1, 1, 1};
    void* rectArgument[] = {rect};
    void* colorArgument[] = {color};
    struct Case
    {
        const char* method;
        void** arguments;
        int count;
    };
    // The count must equal the method's declared parameters, since the lookup goes by name and
    // count. A wrong one would give "no such method" instead of the expected exception.
    const Case cases[] = {
        {"get_clearFlags", nullptr, 0},
        {"get_targetTexture", nullptr, 0},
        {"INTERNAL_get_pixelRect", rectArgument, 1},
        {"INTERNAL_set_backgroundColor", colorArgument, 1},
        {"get_cullingMask", nullptr, 0},
        {"get_farClipPlane", nullptr, 0},
    };
    for (MonoObject* self : {wrapper, unbound})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.method);
            Call("Camera", c.method, self, c.arguments, c.count);
            // Equality with the bare class name also demands that the exception has no message and
            // no inner exception.
            EXPECT_EQ(raised, "System.NullReferenceException");
        }
        ScreenPointToRay(self, 1.0f, 1.0f, 0.0f);
        EXPECT_EQ(raised, "System.NullReferenceException");
    }
    // A null camera fails in managed code already (the runtime's own message).
    ScreenPointToRay(nullptr, 1.0f, 1.0f, 0.0f);
    // The runtime adds a message of its own here, so only the start of the text is compared; rfind
    // with position 0 can match nowhere else.
    EXPECT_EQ(raised.rfind("System.NullReferenceException", 0), 0u) << raised;
    ScriptingGCHandleFree(keep);
}
