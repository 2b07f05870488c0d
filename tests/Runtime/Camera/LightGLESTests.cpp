// Vertex lights on the real OpenGL ES devices (Mesa pbuffers): the OpenGL ES 2.0 device takes 4
// lights into its built-in light values, the OpenGL ES 1.1 device 8 as GL lights; a fifth light
// of four is not set, and the device's lights past the ones set are switched off.
#include "Runtime/Camera/Light.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/GfxDevice/GLES11TestFixture.h"

#include <GLES/gl.h>

#include <vector>

namespace
{
// Five point lights at x = 1..5, each of its own colour.
class VertexLightScene
{
public:
    VertexLightScene()
    {
        for (int i = 0; i < 5; ++i)
        {
            // The component names form an argument list that ends at nullptr. Both must be
            // present, since the lines below dereference the queried components without a check.
            GameObject& gameObject = CreateGameObject("Lamp", "Transform", "Light", nullptr);
            m_Made.push_back(&gameObject);
            gameObject.QueryComponent<Transform>()->SetPosition(Vector3f(1.0f + i, 0.0f, -2.0f));
            Light& light = *gameObject.QueryComponent<Light>();
            light.SetType(kLightPoint);
            light.SetColor(ColorRGBAf(0.1f * (i + 1), 0.0f, 1.0f, 1.0f));
            lights.push_back(&light);
        }
    }
    // Clean-up sits in the destructor so that it also runs when a failed ASSERT returns from the
    // test body early.
    ~VertexLightScene()
    {
        for (GameObject* gameObject : m_Made)
            DestroyObjectWithChecks(gameObject);
    }
    // Borrowed pointers to components of the objects in m_Made, so they are valid only while the
    // scene lives. Index i holds the light at x = 1 + i.
    std::vector<Light*> lights;

private:
    std::vector<GameObject*> m_Made;
};

class LightGLES20Test : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        GLES20DeviceTest::SetUp();
    }
};

class LightGLES11Test : public GLES11DeviceTest
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        GLES11DeviceTest::SetUp();
    }
};
} // namespace

TEST_F(LightGLES20Test, FourOfFiveLightsReachTheDeviceAndTheRestAreSwitchedOff)
{
    ASSERT_EQ(gGraphicsCaps.maxLights, 4);
    VertexLightScene scene;
    // With an identity view matrix the view-space positions equal the world ones, so light 0 must
    // read back as x = 1, z = -2.
    m_Device->SetViewMatrix(Matrix4x4f::identity);
    SetupVertexLights(5, scene.lights.data());
    const BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        // The parameters of successive lights have successive indices, so adding i to light 0's
        // index selects light i.
        const float* diffuse = values.GetVectorParam(kShaderVecLight0Diffuse + i);
        EXPECT_FLOAT_EQ(diffuse[0], 0.1f * (i + 1));
        EXPECT_FLOAT_EQ(diffuse[2], 1.0f);
        const float* position = values.GetVectorParam(kShaderVecLight0Position + i);
        EXPECT_FLOAT_EQ(position[0], 1.0f + i);
        EXPECT_FLOAT_EQ(position[2], -2.0f);
        EXPECT_FLOAT_EQ(position[3], 1.0f);
        // 25 / range² with the default range 10.
        EXPECT_FLOAT_EQ(values.GetVectorParam(kShaderVecLight0Atten + i)[2], 0.25f);
    }

    // Slots 2 and 3 still hold red 0.3 and 0.4 and blue 1 from the first call, so reading zeros
    // proves that this call cleared them. The reference taken above sees the new values without
    // being fetched again.
    SetupVertexLights(2, scene.lights.data());
    for (int i = 2; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const float* diffuse = values.GetVectorParam(kShaderVecLight0Diffuse + i);
        EXPECT_FLOAT_EQ(diffuse[0], 0.0f);
        EXPECT_FLOAT_EQ(diffuse[2], 0.0f);
    }
    // Light 1 keeps its red of 0.1 * 2 = 0.2, so the clearing starts after the last light set.
    EXPECT_FLOAT_EQ(values.GetVectorParam(kShaderVecLight0Diffuse + 1)[0], 0.2f);
}

TEST_F(LightGLES11Test, FiveLightsAreEnabledAsGLLightsAndFewerSwitchTheOthersOff)
{
    ASSERT_EQ(gGraphicsCaps.maxLights, 8);
    VertexLightScene scene;
    const GLESFunctions& gl = gles();
    SetupVertexLights(5, scene.lights.data());
    // GL numbers its lights consecutively from GL_LIGHT0. Going through all 8 also checks that
    // lights 5 to 7, which were given nothing, are off.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(gl.IsEnabled(GL_LIGHT0 + i) == GL_TRUE, i < 5) << i;
    // Lights 2 to 4 were enabled by the call before, so they must be switched off here and not
    // merely left alone.
    SetupVertexLights(2, scene.lights.data());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(gl.IsEnabled(GL_LIGHT0 + i) == GL_TRUE, i < 2) << i;
}
