/*
 * Builds small textures in code and makes them available to the renderer.
 * InitializeBuiltinTextures runs a fill function over the pixels of each texture, uploads it, and
 * makes it reachable by a built-in shader name, as the default of a texture dimension or through a
 * getter. Getters look up a stored instance ID on each call, so they give null or 0 before
 * initialization. The CreateProcedural functions also log each texture they finish;
 * CleanupBuiltinTexturesForTests deletes the logged ones and resets the state so that
 * initialization can run again.
 */
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/BuiltinTexturesTestHooks.h"

#include "External/quelvar/State/TexEnv.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace
{
    const int kBuiltinHideFlags = 13;

    bool s_Initialized = false;
    // Instance IDs of the textures kept for their users; resolved on use.
    int32_t s_White = 0, s_Black = 0, s_HaloFalloff = 0, s_Attenuation = 0, s_DitherMask = 0, s_RandomRotation = 0, s_Ramp = 0;
    // Every texture made here, for the tests' cleanup.
    std::vector<int32_t> s_Made;

    uint8_t ToByte(float value) { return FloatToByteColor(value); }
    uint16_t ToWord(float value)
    {
        // Clamping comes first because converting a float outside the range of uint16_t is
        // undefined. The added 0.5 rounds to nearest: 0.5 gives 32768.
        const float clamped = std::clamp(value, 0.0f, 1.0f);
        return static_cast<uint16_t>(clamped * 65535.0f + 0.5f);
    }

    void SetRGBA(uint8_t* pixel, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        pixel[0] = r;
        pixel[1] = g;
        pixel[2] = b;
        pixel[3] = a;
    }

    // The process-wide xorshift generator of the random-rotation texture, from its fixed seed.
    struct XorShift128
    {
        uint32_t s0 = 0, s1 = 1, s2 = 1812433254u, s3 = 1900727103u;
        uint32_t Next()
        {
            const uint32_t t = s0 ^ (s0 << 11);
            s0 = s1;
            s1 = s2;
            s2 = s3;
            s3 = s3 ^ (s3 >> 19) ^ t ^ (t >> 8);
            return s3;
        }
    };
    XorShift128 s_RotationRandom;

    // The constant fills ignore the position. Black and red also have alpha 0, so a shader that
    // reads their alpha gets 0, not 1.
    void FillWhite(uint8_t* p, int, int, int, int) { SetRGBA(p, 255, 255, 255, 255); }
    void FillBlack(uint8_t* p, int, int, int, int) { SetRGBA(p, 0, 0, 0, 0); }
    void FillRed(uint8_t* p, int, int, int, int) { SetRGBA(p, 255, 0, 0, 0); }
    void FillGray(uint8_t* p, int, int, int, int) { SetRGBA(p, 127, 127, 127, 127); }
    // Decoded as value * 2 - 1, x and y come out near 0 (127 / 255 * 2 - 1 = -0.004) and z is 1: a
    // flat normal.
    void FillBump(uint8_t* p, int, int, int, int) { SetRGBA(p, 127, 127, 255, 127); }
    void FillDefault(uint8_t* p, int, int, int, int) { SetRGBA(p, 128, 128, 128, 128); }
    void FillDefaultVolume(uint8_t* p, int, int, int, int, int, int) { SetRGBA(p, 128, 128, 128, 128); }
    void FillDefaultCube(uint8_t* p, float, float, float) { SetRGBA(p, 128, 128, 128, 128); }
    void FillRamp(uint8_t* p, int x, int, int, int)
    {
        const uint8_t v = static_cast<uint8_t>(x);
        SetRGBA(p, v, v, v, v);
    }
    void FillRandomRotation(uint8_t* p, int, int, int, int)
    {
        // The low 23 bits divided by their maximum give a fraction from 0 to 1 of the full circle.
        // Each call advances the shared generator, so the fill order matters.
        const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s_RotationRandom.Next() & 0x7FFFFFu) / 8388607.0f;
        const float c = std::cos(angle) * 0.5f + 0.5f, s = std::sin(angle);
        // The texel holds a 2x2 rotation matrix (cos, -sin, sin, cos) moved from -1..1 to 0..1;
        // angle 0 gives 1, 0.5, 0.5, 1 before conversion to bytes.
        SetRGBA(p, ToByte(c), ToByte(-s * 0.5f + 0.5f), ToByte(s * 0.5f + 0.5f), ToByte(c));
    }
    void FillHaloFalloff(uint8_t* p, int x, int y, int width, int height)
    {
        // Both sizes must be at least 2, or the divisions below are by zero. The peak is at width
        // / 2: with 64 texels, x = 32 gives dx 0 and x = 0 gives -1. Brightness drops with the
        // squared distance and is 0 from the unit circle outwards.
        const int halfWidth = width / 2, halfHeight = height / 2;
        const float dx = static_cast<float>(x - halfWidth) / static_cast<float>(halfWidth);
        const float dy = static_cast<float>(y - halfHeight) / static_cast<float>(halfHeight);
        *p = ToByte(1.0f - std::min(1.0f, dx * dx + dy * dy));
    }
    void FillAttenuation8(uint8_t* p, int x, int, int width, int)
    {
        *p = ToByte(LightAttenuateNormalized(static_cast<float>(x) / static_cast<float>(width)));
    }
    // Sixteen bits keep the faint tail that eight lose: texel 1023 of 1024 has a value near
    // 0.0001, which becomes 7 here but 0 as a byte.
    void FillAttenuation16(uint16_t* p, int x, int, int width, int)
    {
        *p = ToWord(LightAttenuateNormalized(static_cast<float>(x) / static_cast<float>(width)));
    }
    // Slice i < 8 is set where the pattern's value is below i; slice 15 - i is its inverse.
    void FillDitherMask(uint8_t* p, int x, int y, int z, int width, int, int)
    {
        // The table has 16 entries, so width and height must be 4. The 9s, on every other texel,
        // are out of reach for slices below 8. Coverage grows with z: slice 1 sets 1 texel, slice
        // 7 sets 7, slice 8 (the inverse of 7) sets 9 and slice 15 sets all 16.
        static const int kPattern[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
        const int value = kPattern[y * width + x];
        const bool set = z < 8 ? value < z : !(value < 15 - z);
        *p = set ? 255 : 0;
    }

    void Remember(Object* object)
    {
        if (object != nullptr)
            s_Made.push_back(object->GetInstanceID());
    }

    // The texture becomes the device's built-in environment `name`, its texel size the built-in
    // vector "<name>_TexelSize".
    void AssignBuiltinTexture(const char* name, Texture* texture)
    {
        using Quelvar::PropertyName;
        const int id = PropertyName::Init(name);
        if (texture == nullptr || !IsGfxDevicePresent() || (id & PropertyName::kBuiltinGroupMask) != PropertyName::kBuiltinTexEnvGroup)
            return;
        const int vectorID = PropertyName::Init((std::string(name) + "_TexelSize").c_str());
        // The ID carries its group in the mask bits; clearing them leaves the index within the
        // group. -1 stands for a texel-size name that is not a built-in vector.
        const int vector = (vectorID & PropertyName::kBuiltinGroupMask) == PropertyName::kBuiltinVectorGroup ? vectorID & ~PropertyName::kBuiltinGroupMask : -1;
        Quelvar::TexEnv environment;
        environment.SetTextureWithTexelSize(texture, nullptr, vector);
        BuiltinTextureRecord& record = GetGfxDevice().GetBuiltinParamValues().GetTextureRecord(id & ~PropertyName::kBuiltinGroupMask);
        record.texture = environment.GetBindingTexture();
        record.dimension = environment.GetBoundDimension();
    }

    Texture2D* NewTexture2D()
    {
        Object* object = CreateObjectOfClass(ClassID(Texture2D), 0, kMemTexture, kCreateObjectDefault);
        if (object == nullptr)
            return nullptr;
        object->Reset();
        object->SetHideFlags(kBuiltinHideFlags);
        Texture2D* texture = static_cast<Texture2D*>(object);
        texture->GetSettings().m_Aniso = 0;
        return texture;
    }

    // Pixel is the type fill writes through, while the step between pixels comes from the format,
    // so the two must agree: uint8_t for RGBA32 or Alpha8, uint16_t for Alpha16. A texture that
    // fails to initialize is deleted and never logged for cleanup.
    template<class Pixel, class FillFunction>
    Texture2D* MakeTexture2D(int width, int height, int format, FillFunction fill, bool mipMaps)
    {
        Texture2D* texture = NewTexture2D();
        if (texture == nullptr)
            return nullptr;
        if (!texture->InitTexture(width, height, format, mipMaps ? Texture2D::kMipmapMask : 0) || texture->GetImageData() == nullptr)
        {
            DeleteObjectWithLabel(texture);
            return nullptr;
        }
        const int bytes = GetBytesFromTextureFormat(format);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                fill(reinterpret_cast<Pixel*>(texture->GetImageData() + (static_cast<size_t>(y) * width + x) * bytes), x, y, width, height);
        if (mipMaps)
            texture->UpdateImageData();
        else
            texture->UpdateImageDataDontTouchMipmap();
        Remember(texture);
        return texture;
    }

    Texture2D* Resolve2D(int32_t instanceID)
    {
        // ID 0 means the texture was not made. The class is checked before the cast because
        // static_cast would accept another kind of object.
        Object* object = instanceID != 0 ? InstanceIDToObject(instanceID) : nullptr;
        return object != nullptr && object->IsDerivedFrom(ClassID(Texture2D)) ? static_cast<Texture2D*>(object) : nullptr;
    }

    // Face directions: major axis, u axis and v axis as (axis index, sign).
    struct CubeFace
    {
        int major, majorSign, u, uSign, v, vSign;
    };
    // Rows go +X, -X, +Y, -Y, +Z, -Z, and the faces in the pixel data follow that order. u runs
    // with x and v with y across the face; in the first row, x = y = 0 gives the direction (1, 1,
    // 1).
    const CubeFace kCubeFaces[Cubemap::kFaceCount] = {
        {0, +1, 2, -1, 1, -1}, {0, -1, 2, +1, 1, -1}, {1, +1, 0, +1, 2, +1},
        {1, -1, 0, +1, 2, -1}, {2, +1, 0, +1, 1, -1}, {2, -1, 0, -1, 1, -1},
    };
}

float LightAttenuateNormalized(float x)
{
    // x is expected to be 0 or more; at -0.04 the divisor would be 0. Below 0.64 the plain curve
    // applies, and from there it is scaled down linearly to reach 0 at 1 without a jump: 0.64
    // gives 1 / 17 = 0.059, 0.82 gives 0.0465 * 0.5 = 0.023.
    const float attenuation = 1.0f / (1.0f + 25.0f * x);
    if (x < 0.64f)
        return attenuation;
    if (x > 1.0f)
        return 0.0f;
    return attenuation * (1.0f - (x - 0.64f) / 0.36f);
}

Texture2D* CreateProceduralTexture2D(int width, int height, int format, Fill2D fill, bool mipMaps)
{
    return MakeTexture2D<uint8_t>(width, height, format, fill, mipMaps);
}

Texture2D* CreateProceduralTexture2D16(int width, int height, int format, Fill2D16 fill, bool mipMaps)
{
    return MakeTexture2D<uint16_t>(width, height, format, fill, mipMaps);
}

Texture3D* CreateProceduralTexture3D(int width, int height, int depth, int format, Fill3D fill)
{
    Texture3D* texture = CreateTexture3DFromCode(kMemTexture);
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kBuiltinHideFlags);
    if (!texture->InitTexture(width, height, depth, format, false))
    {
        DeleteObjectWithLabel(texture);
        return nullptr;
    }
    // x runs fastest, then y, then z: in a 4x4x16 volume, texel (3, 2, 1) has index (1 * 4 + 2) *
    // 4 + 3 = 27.
    const int bytes = GetBytesFromTextureFormat(format);
    for (int z = 0; z < depth; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                fill(texture->GetImageData() + ((static_cast<size_t>(z) * height + y) * width + x) * bytes, x, y, z, width, height, depth);
    texture->UploadTexture(false);
    Remember(texture);
    return texture;
}

Cubemap* CreateProceduralCubemap(int size, int format, FillCube fill)
{
    Object* object = CreateObjectOfClass(ClassID(Cubemap), 0, kMemTexture, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    object->Reset();
    object->SetHideFlags(kBuiltinHideFlags);
    Cubemap* cube = static_cast<Cubemap*>(object);
    if (!cube->InitTexture(size, size, format, 0) || cube->GetImageData() == nullptr)
    {
        DeleteObjectWithLabel(cube);
        return nullptr;
    }
    const int bytes = GetBytesFromTextureFormat(format);
    for (int face = 0; face < Cubemap::kFaceCount; ++face)
    {
        const CubeFace& axes = kCubeFaces[face];
        uint8_t* pixels = cube->GetImageData() + static_cast<size_t>(face) * cube->GetCompleteImageSize();
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                // The direction is not normalized: its major component is 1 or -1. Texels are
                // taken at their corner, not their centre, so with size 4 the other two components
                // step through -1, -0.5, 0 and 0.5 before the sign is applied.
                float direction[3];
                direction[axes.major] = static_cast<float>(axes.majorSign);
                direction[axes.u] = static_cast<float>(axes.uSign) * (static_cast<float>(x) / static_cast<float>(size) * 2.0f - 1.0f);
                direction[axes.v] = static_cast<float>(axes.vSign) * (static_cast<float>(y) / static_cast<float>(size) * 2.0f - 1.0f);
                fill(pixels + (static_cast<size_t>(y) * size + x) * bytes, direction[0], direction[1], direction[2]);
            }
    }
    // The upload clamps the cube and applies its settings.
    cube->UploadTexture(false);
    Remember(cube);
    return cube;
}

void InitializeBuiltinTextures()
{
    if (s_Initialized || !IsGfxDevicePresent())
        return;
    // Set only once a device exists, so an earlier call without one can be repeated, but before
    // the textures are made, so one that fails is not tried again.
    s_Initialized = true;

    AssignBuiltinTexture("bump", CreateProceduralTexture2D(4, 4, kTexFormatRGBA32, &FillBump, false));
    Texture2D* white = CreateProceduralTexture2D(4, 4, kTexFormatRGBA32, &FillWhite, false);
    AssignBuiltinTexture("white", white);
    s_White = white != nullptr ? white->GetInstanceID() : 0;
    Texture2D* black = CreateProceduralTexture2D(4, 4, kTexFormatRGBA32, &FillBlack, false);
    // One texture backs all five names, so these lightmap inputs read 0 in every channel until
    // something else is assigned.
    for (const char* name : {"black", "lightmap", "mirel_Lightmap", "mirel_LightmapInd", "mirel_LightmapThird"})
        AssignBuiltinTexture(name, black);
    s_Black = black != nullptr ? black->GetInstanceID() : 0;
    // Restarting the generator makes this texture come out the same when initialization runs again
    // after a cleanup.
    s_RotationRandom = XorShift128();
    Texture2D* rotation = CreateProceduralTexture2D(16, 16, kTexFormatRGBA32, &FillRandomRotation, false);
    AssignBuiltinTexture("mirel_RandomRotation16", rotation);
    s_RandomRotation = rotation != nullptr ? rotation->GetInstanceID() : 0;
    AssignBuiltinTexture("red", CreateProceduralTexture2D(4, 4, kTexFormatRGBA32, &FillRed, true));
    Texture2D* gray = CreateProceduralTexture2D(4, 4, kTexFormatRGBA32, &FillGray, false);
    AssignBuiltinTexture("gray", gray);
    AssignBuiltinTexture("grey", gray);

    if (Texture2D* ramp = CreateProceduralTexture2D(256, 2, kTexFormatRGBA32, &FillRamp, false))
    {
        // Clamping stops filtering at the ends from blending the darkest column with the
        // brightest.
        ramp->SetWrapMode(kTexWrapClamp);
        AssignBuiltinTexture("grayscaleRamp", ramp);
        AssignBuiltinTexture("greyscaleRamp", ramp);
        s_Ramp = ramp->GetInstanceID();
    }
    if (Texture2D* halo = CreateProceduralTexture2D(64, 64, kTexFormatAlpha8, &FillHaloFalloff, false))
    {
        halo->SetWrapMode(kTexWrapClamp);
        s_HaloFalloff = halo->GetInstanceID();
    }
    Texture2D* attenuation = gGraphicsCaps.has16BitSingleChannelTextures
                                 ? CreateProceduralTexture2D16(1024, 1, kTexFormatAlpha16, &FillAttenuation16, false)
                                 : CreateProceduralTexture2D(1024, 1, kTexFormatAlpha8, &FillAttenuation8, false);
    if (attenuation != nullptr)
    {
        attenuation->SetWrapMode(kTexWrapClamp);
        s_Attenuation = attenuation->GetInstanceID();
    }

    if (Texture2D* default2D = CreateProceduralTexture2D(16, 16, kTexFormatRGBA32, &FillDefault, false))
        SetDefaultTextureID(kTexDim2D, default2D->GetTextureID());
    if (gGraphicsCaps.has3DTextures)
        if (Texture3D* volume = CreateProceduralTexture3D(1, 1, 1, kTexFormatRGBA32, &FillDefaultVolume))
            SetDefaultTextureID(kTexDim3D, volume->GetTextureID());
    if (gGraphicsCaps.hasCubeTextures)
        if (Cubemap* cube = CreateProceduralCubemap(1, kTexFormatRGBA32, &FillDefaultCube))
            SetDefaultTextureID(kTexDimCUBE, cube->GetTextureID());
    if (gGraphicsCaps.has3DTextures)
    {
        // The 4x4x16 size is fixed by FillDitherMask, by its pattern table and its slice formula.
        if (Texture3D* dither = CreateProceduralTexture3D(4, 4, 16, kTexFormatAlpha8, &FillDitherMask))
        {
            // Nearest filtering keeps samples at 0 or 255, where blending would mix neighbouring
            // texels and slices. The upload has already happened, so ApplySettings has to pass the
            // change on.
            dither->GetSettings().m_FilterMode = kTexFilterNearest;
            dither->GetSettings().m_Aniso = 0;
            dither->ApplySettings();
            AssignBuiltinTexture("_DitherMaskLOD", dither);
            s_DitherMask = dither->GetInstanceID();
        }
    }
}

bool AreBuiltinTexturesInitialized()
{
    return s_Initialized;
}

Texture2D* GetWhiteTexture() { return Resolve2D(s_White); }
TextureID GetBlackTexture()
{
    const Texture2D* black = Resolve2D(s_Black);
    return black != nullptr ? black->GetTextureID() : 0;
}
Texture2D* GetHaloFalloffTexture() { return Resolve2D(s_HaloFalloff); }
Texture2D* GetAttenuationTexture() { return Resolve2D(s_Attenuation); }
Texture2D* GetRandomRotationTexture() { return Resolve2D(s_RandomRotation); }
Texture2D* GetGrayscaleRampTexture() { return Resolve2D(s_Ramp); }
Texture3D* GetDitherMaskTexture()
{
    // The ID stays 0 on a device without 3D textures, so callers must accept null.
    Object* object = s_DitherMask != 0 ? Object::FindByInstanceID(s_DitherMask) : nullptr;
    return static_cast<Texture3D*>(object);
}

void CleanupBuiltinTexturesForTests()
{
    // The records are emptied before the textures they refer to are deleted. Without a device
    // there are no records to reach, but the textures are still deleted.
    if (IsGfxDevicePresent())
        for (int i = 0; i < kShaderTexEnvCount; ++i)
            GetGfxDevice().GetBuiltinParamValues().GetTextureRecord(i) = BuiltinTextureRecord();
    for (int32_t instanceID : s_Made)
        DeleteObjectWithLabel(Object::FindByInstanceID(instanceID));
    s_Made.clear();
    for (int dimension = kTexDim2D; dimension <= kTexDimCUBE; ++dimension)
        SetDefaultTextureID(dimension, 0);
    // With the IDs at 0 the getters find nothing again, and clearing the flag lets
    // InitializeBuiltinTextures start over.
    s_White = s_Black = s_HaloFalloff = s_Attenuation = s_DitherMask = s_RandomRotation = s_Ramp = 0;
    s_Initialized = false;
}
