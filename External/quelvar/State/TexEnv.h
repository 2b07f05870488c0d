#pragma once
// Texture environments: what a texture property of a sheet resolves to. An environment records
// the bound texture, the dimension the property expects, the texture's uv scale and mip bias, a
// texture matrix (from placement values or from a matrix property) and a texture-generation
// mode. When a pass draws, each texture it samples becomes one TextureBinding for a unit of the
// graphics device. Main thread only.
#include "External/quelvar/State/ShaderValues.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>

namespace Quelvar
{
    class PropertySheet;
    class TexEnv;

    // Dimension codes of the shader language.
    enum ShaderTexDim { kShaderTexDimNone = 0, kShaderTexDim1D, kShaderTexDim2D, kShaderTexDim3D, kShaderTexDimCube, kShaderTexDimAny };
    // "NONE", "1D", "2D", "3D", "cubemap", "any"; "?" outside 0..5.
    const char* GetTexDimensionName(int dimension);

    // The environment's membership in its texture's list of users.
    struct TexEnvLink : ListElement
    {
        TexEnv* owner = nullptr;
    };
    typedef List<TexEnvLink> TexEnvUserList;

    // What an environment reads of a texture: the texture base implements it.
    class TexEnvTexture
    {
    public:
        virtual TextureID GetShaderTextureID() const = 0;
        virtual int GetShaderDimension() const = 0;
        virtual float GetShaderMipBias() const = 0;
        virtual int GetShaderWidth() const = 0;  // GPU size
        virtual int GetShaderHeight() const = 0;

        float uvScaleX = 1.0f, uvScaleY = 1.0f;
        float texelSizeX = 1.0f, texelSizeY = 1.0f;
        TexEnvUserList texEnvUsers;

    protected:
        ~TexEnvTexture(); // unlinks every environment still in the list
    };

    // What the device receives for one unit.
    struct TextureBinding
    {
        enum { kDimensionMask = 0xF, kTexGenShift = 4, kIdentityBit = 0x100 };

        TextureID texture = 0;
        int unitArgument = 0;
        float mipBias = 0.0f;
        uint32_t packed = 0; // bits 0-3 dimension, 4-7 texture-generation mode, 8 identity
        float matrix[16];

        int GetDimension() const { return int(packed & kDimensionMask); }
        int GetTexGen() const { return int((packed >> kTexGenShift) & 0xF); }
        bool IsIdentity() const { return (packed & kIdentityBit) != 0; }

        // SetTexture on the current device (the override device when one is set); for units 0..7
        // also SetTextureTransform.
        static void Apply(int unit, int sampler, const TextureBinding& binding);
    };

    class TexEnv
    {
    public:
        TexEnv();
        TexEnv(const TexEnv& other); // joins the same texture's list when other is linked
        TexEnv& operator=(const TexEnv& other);
        ~TexEnv();

        // From a texture property's options: fallback = ID of the default texture name, matrix
        // property = ID of the matrix name (empty: none), dimension, generation mode.
        void InitFromTextureProperty(const char* matrixName, const char* defaultTextureName, int dimension, int texGenMode);

        // Returns the texture's dimension, or 0 when it does not match the declared one (logged).
        int SetTexture(TextureID texture, int dimension, TexEnvTexture* object, float* scaleOffset);
        // SetTexture with the texture's ID and dimension, then its texel size x, y and GPU width,
        // height into outTexelSize (may be null) and, for builtinVector >= 0, into that built-in
        // vector of the device.
        void SetTextureWithTexelSize(TexEnvTexture* object, float* outTexelSize, int builtinVector);
        // Binds a texture ID directly (the GUI's path): leaves any texture's list.
        void SetTextureID(TextureID texture, float uvScaleX, float uvScaleY);
        void ClearTexture() { SetTexture(0, kShaderTexDimNone, nullptr, m_ScaleOffset); }

        void SetUVScale(float x, float y);
        void SetMipBias(float bias) { m_MipBias = bias; }
        // A sheet copy moves a linked scale-offset vector to its own (an unlinked one stays unlinked).
        void ReplaceScaleOffset(float* scaleOffset) { if (m_ScaleOffset != nullptr) m_ScaleOffset = scaleOffset; }

        void SetScale(float x, float y);
        void SetOffset(float x, float y);
        void SetPivot(float x, float y);
        void SetRotation(float degrees);
        // 0 scale x, 1 scale y, 2 offset x, 3 offset y.
        void SetPlacementComponent(int index, float value);
        void SetMatrix(const float matrix[16]);
        void ResetMatrix();
        void SetTexGenMode(int mode) { m_TexGen = mode; }

        void GetMatrix(const PropertySheet* sheet, float outMatrix[16], bool& outIdentity) const;
        void PrepareTexture(int unitArgument, TextureBinding& out) const;
        void PrepareStage(int unitArgument, const PropertySheet* sheet, TextureBinding& out) const;

        int GetBoundDimension() const { return m_BoundDimension; }
        int GetDeclaredDimension() const { return m_DeclaredDimension; }
        void SetDeclaredDimension(int dimension) { m_DeclaredDimension = dimension; }
        void SetBoundDimension(int dimension) { m_BoundDimension = dimension; }
        TextureID GetTexture() const { return m_Texture; }
        TextureID GetBindingTexture() const { return m_BindingTexture; }
        bool IsLinked() const { return m_Link.IsInList(); }
        const float* GetTextureMatrix() const { return m_Matrix; }
        bool IsIdentity() const { return m_Identity; }
        float GetUVScaleX() const { return m_UVScale[0]; }
        float GetUVScaleY() const { return m_UVScale[1]; }
        float GetMipBias() const { return m_MipBias; }
        // 0 scale x, 1 scale y, 2 offset x, 3 offset y, 4 pivot x, 5 pivot y, 6 rotation.
        float GetPlacement(int index) const { return m_Placement[index]; }
        int GetTexGenMode() const { return m_TexGen; }
        int GetMatrixProperty() const { return m_MatrixProperty; }

        PropertySheet* owner = nullptr;

    private:
        void ComputeMatrix();
        void CopyFrom(const TexEnv& other);

        int m_BoundDimension = kShaderTexDimNone;
        int m_DeclaredDimension = kShaderTexDimAny;
        TextureID m_Texture = 0;
        TextureID m_BindingTexture = 0;
        TexEnvLink m_Link;
        TexEnvTexture* m_TextureObject = nullptr; // valid while m_Link is in its list
        float* m_ScaleOffset = nullptr;
        float m_UVScale[2] = {1.0f, 1.0f};
        float m_MipBias = 0.0f;
        float m_Matrix[16];
        int m_MatrixProperty = -1;
        float m_Placement[7] = {1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        bool m_Identity = true;
        int m_TexGen = 0;
        int m_FallbackProperty = -1;
    };

    // The process-wide environment in its default state for a dimension code (0..5), bound when a
    // pass samples a property that no sheet has.
    const TexEnv& GetDefaultTexEnv(int dimension);

    // One texture stage of a pass.
    struct TextureStage
    {
        int texturePropertyID = -1;
        int matrixPropertyID = -1;
        uint32_t colorCombiner = 0x01010000u; // take the texture
        uint32_t alphaCombiner = 0x01050004u; // take the texture's alpha
        SerializedVector constantColor;
        bool hasConstantColor = false;
    };
}
