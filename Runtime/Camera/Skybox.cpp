/*
 * Chooses the material a camera's sky is drawn with and draws it on a cube centred on that camera.
 * GetCameraSkyboxMaterial tries the camera's own component before the render settings and may
 * return null, while DrawSkybox takes a reference, so a caller must test for null in between.
 * DrawSkybox replaces the device's world and projection matrices but relies on the view matrix
 * already set there.
 */
#include "Runtime/Camera/Skybox.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ScreenRect.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "External/quelvar/Library/IntShader.h"
#include "Runtime/GfxDevice/Buffers/VBO.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <cstring>

// Row order matters: pass number face of a six-pass material gets the four rows from face * 4, so
// pass 2 draws rows 8 to 11, the +x face.
const SkyboxVertex kSkyboxCube[24] = {
    { -1, 1, 1, 0, 1 }, { 1, 1, 1, 1, 1 }, { 1, -1, 1, 1, 0 }, { -1, -1, 1, 0, 0 },
    { 1, 1, -1, 0, 1 }, { -1, 1, -1, 1, 1 }, { -1, -1, -1, 1, 0 }, { 1, -1, -1, 0, 0 },
    { 1, 1, 1, 0, 1 }, { 1, 1, -1, 1, 1 }, { 1, -1, -1, 1, 0 }, { 1, -1, 1, 0, 0 },
    { -1, 1, -1, 0, 1 }, { -1, 1, 1, 1, 1 }, { -1, -1, 1, 1, 0 }, { -1, -1, -1, 0, 0 },
    { -1, 1, -1, 0, 1 }, { 1, 1, -1, 1, 1 }, { 1, 1, 1, 1, 0 }, { -1, 1, 1, 0, 0 },
    { -1, -1, 1, 0, 1 }, { 1, -1, 1, 1, 1 }, { 1, -1, -1, 1, 0 }, { -1, -1, -1, 0, 0 },
};

namespace
{
// Position and the first texture coordinate.
constexpr uint32_t kSkyboxFaceChannels = (1u << 0) | (1u << 3);
}

Skybox::Skybox(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
{
}

void Skybox::Reset()
{
    Behaviour::Reset();
    m_Material = PPtr<Mirel::Material>();
}

template<class TransferFunction>
void Skybox::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material");
}

IMPLEMENT_OBJECT_SERIALIZE(Skybox)

Mirel::Material* Skybox::GetMaterial() const
{
    return m_Material.Get();
}

void Skybox::SetMaterial(Mirel::Material* material)
{
    m_Material = PPtr<Mirel::Material>(material);
}

void Skybox::RegisterClass()
{
    // The parent class must be known before this one names it as its base; the test keeps it from
    // being registered twice.
    if (Object::GetClassInfo(ClassID(Behaviour)) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Behaviour), "Skybox", sizeof(Skybox), &ProduceObject<Skybox>, false);
}

Mirel::Material* GetCameraSkyboxMaterial(const Camera& camera)
{
    if (GameObject* gameObject = camera.GetGameObjectPtr())
    {
        const Skybox* skybox = gameObject->QueryComponent<Skybox>();
        if (skybox != nullptr && skybox->GetEnabled())
        {
            // An enabled component without a material does not switch the sky off; the lookup goes
            // on to the render settings.
            if (Mirel::Material* material = skybox->GetMaterial())
                return material;
        }
    }
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

void DrawSkybox(Mirel::Material& material, Camera& camera)
{
    GfxDevice& device = GetGfxDevice();
    DeviceMatrices saved;
    SaveDeviceMatrices(saved);

    // With near 0.3 and far 1000 this gives a near plane of 0.003 and a cube reaching 10000 units
    // to each side. Element 14 then becomes about -0.006, and depth after the divide runs from -1
    // at the near plane towards 0.999999, staying just short of the far limit of 1.
    const float nearPlane = camera.GetNear() * 0.01f;
    const float scale = camera.GetFar() * 10.0f;
    // An orthographic camera starts from identity; setting element 11 to -1 makes w grow with
    // distance, so its sky is still seen in perspective, whatever the orthographic size.
    Matrix4x4f projection = camera.GetOrthographic() ? Matrix4x4f::identity : camera.GetProjectionMatrixWithNear(nearPlane);
    // An infinite far plane: nothing of the cube is clipped however far it reaches.
    projection[10] = -0.999999f;
    projection[11] = -1.0f;
    projection[14] = nearPlane * -1.999999f;

    Matrix4x4f world;
    world.SetScale(Vector3f(scale, scale, scale));
    const Vector3f position = camera.GetPosition();
    world[12] = position.x;
    world[13] = position.y;
    world[14] = position.z;
    device.SetWorldMatrix(world);
    device.SetProjectionMatrix(projection);

    const int passes = material.GetPassCount();
    Shader* shader = material.GetShader();
    const int subShader = shader != nullptr && shader->GetShader() != nullptr ? shader->GetShader()->GetActiveSubShaderIndex() : 0;
    if (passes == 6)
    {
        for (int face = 0; face < 6; ++face)
        {
            DynamicVBO* vbo = device.GetDynamicVBO();
            void* vertices = nullptr;
            // Without a buffer only this face is lost; the remaining faces are still tried.
            if (vbo == nullptr || !vbo->Reserve(kSkyboxFaceChannels, 4, 0, kDrawQuads, &vertices, nullptr))
                continue;
            // The raw copy needs SkyboxVertex to stay five tightly packed floats in the order of
            // kSkyboxFaceChannels.
            std::memcpy(vertices, &kSkyboxCube[face * 4], 4 * sizeof(SkyboxVertex));
            vbo->Release(4, 0);
            if (const Quelvar::ChannelAssigns* channels = material.SetPass(face, subShader))
                vbo->Draw(*channels);
        }
    }
    else
    {
        for (int pass = 0; pass < passes; ++pass)
        {
            if (material.SetPass(pass, subShader) == nullptr)
                continue;
            device.ImmediateBegin(kPrimitiveQuads);
            for (const SkyboxVertex& row : kSkyboxCube)
            {
                // The corner position doubles as the direction, so the table's u and v go unused
                // here.
                device.ImmediateTexCoordAll(row.x, row.y, row.z);
                device.ImmediateVertex(row.x, row.y, row.z);
            }
            device.ImmediateEnd();
        }
    }
    // Failed passes above use continue rather than return, so the saved matrices are put back in
    // those cases too.
    RestoreDeviceMatrices(saved);
}
