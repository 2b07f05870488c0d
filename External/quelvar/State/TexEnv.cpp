/*
 * Turns the state of a texture property into the bindings a graphics device receives. The setters
 * record a texture, its uv scale and mip bias, and a matrix built from placement values;
 * PrepareStage later packs them into a TextureBinding, and Apply sends that to the device. An
 * environment with a texture object sits in that object's user list through m_Link, and
 * m_TextureObject may be read only while it is linked. Fallback textures are resolved when a
 * texture is set, not when a binding is prepared. Matrices are stored column by column, with the
 * translation in entries 12 and 13.
 */
#include "External/quelvar/State/TexEnv.h"

#include "External/quelvar/State/PropertySheet.h"
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "External/quelvar/State/ShaderStateDevice.h"
#include "Runtime/GfxDevice/Properties/BuiltinTextureIDs.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
    const char kTexEnvSource[] = "External/quelvar/Library/texenv";
    const float kTexEnvIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    bool IsNear(float a, float b) { return std::fabs(a - b) < 0.000001f; }

    // The device's dimension enumeration from the shader language's code.
    TextureDimension ToDeviceDimension(int dimension)
    {
        // The 1D code has no case of its own, so it becomes kTexDimNone like any unknown code.
        switch (dimension)
        {
        case Quelvar::kShaderTexDim2D: return kTexDim2D;
        case Quelvar::kShaderTexDim3D: return kTexDim3D;
        case Quelvar::kShaderTexDimCube: return kTexDimCUBE;
        case Quelvar::kShaderTexDimAny: return kTexDimAny;
        default: return kTexDimNone;
        }
    }
}

namespace Quelvar
{
    const char* GetTexDimensionName(int dimension)
    {
        static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
        return dimension >= 0 && dimension <= 5 ? kNames[dimension] : "?";
    }

    const TexEnv& GetDefaultTexEnv(int dimension)
    {
        // Built on the first call and never deleted, so a returned reference stays valid for the
        // life of the process. Entry i has i as both its declared and its bound dimension; a code
        // outside 0..5 gets the "any" entry.
        static TexEnv* environments = []
        {
            TexEnv* made = new TexEnv[6];
            for (int i = 0; i < 6; ++i)
            {
                made[i].SetDeclaredDimension(i);
                made[i].SetBoundDimension(i);
            }
            return made;
        }();
        return environments[dimension >= 0 && dimension <= 5 ? dimension : kShaderTexDimAny];
    }

    TexEnvTexture::~TexEnvTexture()
    {
        // The environments keep their texture IDs and their stale m_TextureObject; being unlinked
        // is what tells CopyFrom not to use that pointer.
        texEnvUsers.clear();
    }

    TexEnv::TexEnv()
    {
        m_Link.owner = this;
        std::memcpy(m_Matrix, kTexEnvIdentity, sizeof(m_Matrix));
    }

    TexEnv::TexEnv(const TexEnv& other)
    {
        m_Link.owner = this;
        CopyFrom(other);
    }

    TexEnv& TexEnv::operator=(const TexEnv& other)
    {
        if (this != &other)
        {
            // Leaves the old texture's list first, because CopyFrom joins a list only when the
            // other environment is linked.
            m_Link.RemoveFromList();
            CopyFrom(other);
        }
        return *this;
    }

    TexEnv::~TexEnv() = default;

    void TexEnv::CopyFrom(const TexEnv& other)
    {
        owner = other.owner;
        m_BoundDimension = other.m_BoundDimension;
        m_DeclaredDimension = other.m_DeclaredDimension;
        m_Texture = other.m_Texture;
        m_BindingTexture = other.m_BindingTexture;
        // The pointer is copied, not the vector: both environments write to the same floats until
        // ReplaceScaleOffset redirects one of them.
        m_ScaleOffset = other.m_ScaleOffset;
        std::memcpy(m_UVScale, other.m_UVScale, sizeof(m_UVScale));
        m_MipBias = other.m_MipBias;
        std::memcpy(m_Matrix, other.m_Matrix, sizeof(m_Matrix));
        m_MatrixProperty = other.m_MatrixProperty;
        std::memcpy(m_Placement, other.m_Placement, sizeof(m_Placement));
        m_Identity = other.m_Identity;
        m_TexGen = other.m_TexGen;
        m_FallbackProperty = other.m_FallbackProperty;
        // An unlinked source may hold a pointer to a destroyed texture, so its list membership
        // decides, not the pointer.
        m_TextureObject = other.m_Link.IsInList() ? other.m_TextureObject : nullptr;
        if (m_TextureObject != nullptr)
            m_TextureObject->texEnvUsers.push_back(m_Link);
    }

    void TexEnv::InitFromTextureProperty(const char* matrixName, const char* defaultTextureName, int dimension, int texGenMode)
    {
        // Only the ID of the fallback is stored here. The binding texture stays 0 until SetTexture
        // looks the fallback up.
        m_FallbackProperty = defaultTextureName && *defaultTextureName ? PropertyName::Init(defaultTextureName) : -1;
        m_Texture = m_BindingTexture = 0;
        m_Link.RemoveFromList();
        std::memcpy(m_Matrix, kTexEnvIdentity, sizeof(m_Matrix));
        const bool noMatrix = matrixName == nullptr || *matrixName == '\0';
        m_MatrixProperty = noMatrix ? -1 : PropertyName::Init(matrixName);
        const float neutral[7] = {1, 1, 0, 0, 0, 0, 0};
        std::memcpy(m_Placement, neutral, sizeof(m_Placement));
        // With a matrix property the real matrix is known only in GetMatrix, so the environment
        // can't claim identity.
        m_Identity = noMatrix;
        m_UVScale[0] = m_UVScale[1] = 1.0f;
        m_MipBias = 0.0f;
        m_TexGen = texGenMode;
        m_BoundDimension = m_DeclaredDimension = dimension;
    }

    int TexEnv::SetTexture(TextureID texture, int dimension, TexEnvTexture* object, float* scaleOffset)
    {
        m_ScaleOffset = scaleOffset;
        m_Texture = texture;
        m_BindingTexture = texture;
        // m_Texture stays 0 when a fallback steps in; only m_BindingTexture receives the
        // replacement.
        if (texture == 0 && m_FallbackProperty != -1)
        {
            // A built-in ID carries its group in the mask bits and the record index in the rest.
            // Other IDs are looked up in the global sheet. If neither gives a texture, the binding
            // stays 0 and PrepareTexture supplies a default.
            if (PropertyName::IsBuiltin(m_FallbackProperty) &&
                (m_FallbackProperty & PropertyName::kBuiltinGroupMask) == PropertyName::kBuiltinTexEnvGroup)
            {
                if (ShaderStateDevice* device = GetShaderStateDevice())
                    m_BindingTexture = device->GetBuiltinValues().GetTextureRecord(m_FallbackProperty & ~PropertyName::kBuiltinGroupMask).texture;
            }
            else if (const TexEnv* fallback = GetGlobalProperties().FindTexEnv(m_FallbackProperty))
                m_BindingTexture = fallback->m_BindingTexture;
        }
        m_BoundDimension = dimension;
        m_UVScale[0] = m_UVScale[1] = 1.0f;
        m_MipBias = 0.0f;
        // Done before the null check, so clearing the texture also leaves the old texture's list.
        m_Link.RemoveFromList();
        if (object == nullptr)
            return dimension;
        m_UVScale[0] = object->uvScaleX;
        m_UVScale[1] = object->uvScaleY;
        m_MipBias = object->GetShaderMipBias();
        object->texEnvUsers.push_back(m_Link);
        m_TextureObject = object;
        // A mismatch is reported, but not undone: the texture stays bound and linked, and only the
        // return value of 0 tells the caller. A 2D texture on a cubemap property takes this path,
        // while a property declared "any" accepts every dimension.
        if (dimension == m_DeclaredDimension || m_DeclaredDimension == kShaderTexDimAny)
            return dimension;
        char message[256];
        std::snprintf(message, sizeof(message), "Error assigning %s texture to %s texture property: Dimensions must match",
                      GetTexDimensionName(dimension), GetTexDimensionName(m_DeclaredDimension));
        LogMessage(message, 0, kTexEnvSource, 0, kLogModeError, 0, 0);
        return 0;
    }

    void TexEnv::SetTextureWithTexelSize(TexEnvTexture* object, float* outTexelSize, int builtinVector)
    {
        if (object == nullptr)
        {
            // Without an object, the texel size output and the built-in vector keep their previous
            // values.
            SetTexture(0, kShaderTexDimNone, nullptr, m_ScaleOffset);
            return;
        }
        // Passing m_ScaleOffset back in keeps the current link, since SetTexture overwrites it
        // with its argument.
        SetTexture(object->GetShaderTextureID(), object->GetShaderDimension(), object, m_ScaleOffset);
        const float values[4] = {object->texelSizeX, object->texelSizeY, float(object->GetShaderWidth()), float(object->GetShaderHeight())};
        if (outTexelSize != nullptr)
            std::memcpy(outTexelSize, values, sizeof(values));
        ShaderStateDevice* device = GetShaderStateDevice();
        if (builtinVector >= 0 && device != nullptr)
            device->GetBuiltinValues().SetVectorParam(builtinVector, values);
    }

    // The declared and bound dimensions, m_Texture and the placement keep their values. An ID of 0
    // does not consult the fallback property.
    void TexEnv::SetTextureID(TextureID texture, float uvScaleX, float uvScaleY)
    {
        m_BindingTexture = texture;
        m_MipBias = 0.0f;
        m_Link.RemoveFromList();
        // Unlinks the sheet's vector, so a later SetUVScale can't write this texture's scale into
        // it.
        m_ScaleOffset = nullptr;
        m_UVScale[0] = uvScaleX;
        m_UVScale[1] = uvScaleY;
    }

    void TexEnv::SetUVScale(float x, float y)
    {
        m_UVScale[0] = x;
        m_UVScale[1] = y;
        if (m_ScaleOffset != nullptr)
        {
            m_ScaleOffset[0] = x * m_Placement[0];
            m_ScaleOffset[1] = y * m_Placement[1];
            m_ScaleOffset[2] = m_Placement[2];
            m_ScaleOffset[3] = m_Placement[3];
        }
    }

    void TexEnv::SetScale(float x, float y)
    {
        // Values within 0.000001 of 1 are snapped to exactly 1. m_Identity is not set back to
        // true, because offset or rotation may still be in effect; only ResetMatrix and
        // InitFromTextureProperty restore it.
        if (IsNear(x, 1.0f) && IsNear(y, 1.0f))
            m_Placement[0] = m_Placement[1] = 1.0f;
        else
        {
            m_Placement[0] = x;
            m_Placement[1] = y;
            m_Identity = false;
        }
        ComputeMatrix();
    }

    void TexEnv::SetOffset(float x, float y)
    {
        if (IsNear(x, 0.0f) && IsNear(y, 0.0f))
            m_Placement[2] = m_Placement[3] = 0.0f;
        else
        {
            m_Placement[2] = x;
            m_Placement[3] = y;
            m_Identity = false;
        }
        ComputeMatrix();
    }

    // The identity flag can stay as it is: with unit scale and no rotation the pivot cancels out
    // of the translation, as px + ox - px leaves just the offset.
    void TexEnv::SetPivot(float x, float y)
    {
        m_Placement[4] = x;
        m_Placement[5] = y;
        ComputeMatrix();
    }

    void TexEnv::SetRotation(float degrees)
    {
        m_Placement[6] = degrees;
        if (!IsNear(degrees, 0.0f))
            m_Identity = false;
        ComputeMatrix();
    }

    void TexEnv::SetPlacementComponent(int index, float value)
    {
        if (index < 0 || index > 3)
            return;
        m_Placement[index] = value;
        m_Identity = false;
        // With rotation, the scale is mixed into four matrix entries and the translation, so the
        // whole matrix must be rebuilt.
        if (m_Placement[6] != 0.0f)
        {
            ComputeMatrix();
            return;
        }
        // Without rotation only the scale and translation entries change; the pivot is not applied.
        m_Matrix[0] = m_Placement[0];
        m_Matrix[5] = m_Placement[1];
        m_Matrix[12] = m_Placement[2];
        m_Matrix[13] = m_Placement[3];
    }

    // The placement values are left alone, so a later SetScale, SetOffset, SetPivot or SetRotation
    // replaces this matrix with one built from them. Clearing the matrix property is needed
    // because GetMatrix prefers it to m_Matrix.
    void TexEnv::SetMatrix(const float matrix[16])
    {
        std::memcpy(m_Matrix, matrix, sizeof(m_Matrix));
        m_MatrixProperty = -1;
        m_Identity = false;
    }

    void TexEnv::ResetMatrix()
    {
        m_MatrixProperty = -1;
        std::memcpy(m_Matrix, kTexEnvIdentity, sizeof(m_Matrix));
        m_Identity = true;
        const float neutral[7] = {1, 1, 0, 0, 0, 0, 0};
        std::memcpy(m_Placement, neutral, sizeof(m_Placement));
    }

    // Scales and rotates around the pivot, then adds the offset.
    void TexEnv::ComputeMatrix()
    {
        const float degrees = m_Placement[6];
        float c = 1.0f, s = 0.0f;
        if (degrees != 0.0f)
        {
            const float radians = degrees / 360.0f * 2.0f * 3.14159265358979f;
            c = std::cos(radians);
            s = std::sin(radians);
        }
        const float sx = m_Placement[0], sy = m_Placement[1];
        const float ox = m_Placement[2], oy = m_Placement[3];
        const float px = m_Placement[4], py = m_Placement[5];
        float* m = m_Matrix;
        m[0] = c * sx;  m[1] = -s * sx; m[2] = 0;  m[3] = 0;
        m[4] = s * sy;  m[5] = c * sy;  m[6] = 0;  m[7] = 0;
        m[8] = 0;       m[9] = 0;       m[10] = 1; m[11] = 0;
        // The translation is chosen so that the pivot lands on pivot plus offset. With unit scale,
        // 90 degrees and pivot (0.5, 0.5), c is about 0 and s is 1, giving a translation of (0,
        // 1): the point (x, y) goes to (y, 1 - x), and the pivot stays in place.
        m[12] = px + ox - c * sx * px - s * sy * py;
        m[13] = s * sx * px + py + oy - c * sy * py;
        m[14] = 0;
        m[15] = 1;
    }

    void TexEnv::GetMatrix(const PropertySheet* sheet, float outMatrix[16], bool& outIdentity) const
    {
        if (m_MatrixProperty != -1)
        {
            const PropertySheet& source = sheet ? *sheet : GetGlobalProperties();
            std::memcpy(outMatrix, source.GetMatrixProperty(m_MatrixProperty, 16), sizeof(float) * 16);
            // The property's values are not examined, so even an identity matrix there is reported
            // as not identity.
            outIdentity = false;
        }
        else
        {
            std::memcpy(outMatrix, m_Matrix, sizeof(float) * 16);
            outIdentity = m_Identity;
        }
        // Scales the first two rows, translation included, so the uv scale applies after the
        // texture matrix. Scale 2 and offset 0.5 with a uv scale of 0.5 become 1 and 0.25: u =
        // 0.25 gives 0.5, half of the unscaled 1.0.
        if (m_UVScale[0] != 1.0f || m_UVScale[1] != 1.0f)
        {
            for (int column = 0; column < 4; ++column)
            {
                outMatrix[column * 4 + 0] *= m_UVScale[0];
                outMatrix[column * 4 + 1] *= m_UVScale[1];
            }
            outIdentity = false;
        }
    }

    void TexEnv::PrepareTexture(int unitArgument, TextureBinding& out) const
    {
        int dimension = m_BoundDimension;
        TextureID texture = m_BindingTexture;
        if (texture == 0)
        {
            // No texture and no fallback: the engine's default texture of the declared dimension
            // (none before the built-in textures exist).
            texture = GetDefaultTextureID(m_DeclaredDimension);
            if (dimension == kShaderTexDimNone || dimension == kShaderTexDimAny)
                dimension = kShaderTexDim2D;
        }
        out.texture = texture;
        out.unitArgument = unitArgument;
        // Rewrites the low eight bits and keeps the identity bit: dimension 2 with generation mode
        // 3 gives 0x32. The matrix is not touched here; PrepareStage fills it.
        out.packed = (out.packed & ~0xFFu) | uint32_t(dimension & 0xF) | (uint32_t(m_TexGen & 0xF) << TextureBinding::kTexGenShift);
        out.mipBias = m_MipBias;
    }

    void TexEnv::PrepareStage(int unitArgument, const PropertySheet* sheet, TextureBinding& out) const
    {
        // Starts from a fresh binding, since PrepareTexture preserves the upper bits of whatever
        // it is given.
        out = TextureBinding();
        PrepareTexture(unitArgument, out);
        bool identity = true;
        GetMatrix(sheet, out.matrix, identity);
        if (identity)
            out.packed |= TextureBinding::kIdentityBit;
        else
            out.packed &= ~uint32_t(TextureBinding::kIdentityBit);
    }

    void TextureBinding::Apply(int unit, int sampler, const TextureBinding& binding)
    {
        // Needs an installed device; the pointer is used without a null check.
        ShaderStateDevice& device = *GetShaderStateDevice();
        const TextureDimension dimension = ToDeviceDimension(binding.GetDimension());
        device.SetTexture(kShaderFragment, unit, sampler, binding.texture, dimension, binding.mipBias);
        if (unit < 8)
            device.SetTextureTransform(unit, dimension, static_cast<TexGenMode>(binding.GetTexGen()), binding.IsIdentity(), Matrix4x4f(binding.matrix));
    }
}
