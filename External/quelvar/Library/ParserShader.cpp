/*
 * Supplies the behaviour behind the parser's plain records: vertex channel bindings and the
 * defaults of render state and texture stages. Bindings come in through Bind, which can ask
 * IsValidChannelBinding first, and Merge lays a later record over an earlier one. Both keep the
 * slot array and the two bit masks in step, so code that writes a slot directly has to set the
 * mask bits too. The constructors decide what a shader text gets when it says nothing about a
 * value.
 */
#include "External/quelvar/Library/ParserShader.h"

#include "External/quelvar/State/ChannelAssigns.h"
#include "External/quelvar/State/ShaderErrors.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"

#include <cstdio>

namespace
{
    // Texture coordinate channels: TexCoord (4) and TexCoord0..TexCoord7 (5..12); ATTR0..ATTR15 13..28.
    enum { kChannelVertex = 1, kChannelColor = 2, kChannelNormal = 3, kChannelTexCoordFirst = 4,
           kChannelTexCoordLast = 12, kChannelAttrFirst = 13, kChannelAttrLast = 28 };

    // The literal is zeroed and the value is tied to a property ID, so fog start, end and density
    // come from the named property.
    void MakeReference(Quelvar::SerializedFloat& value, const char* property)
    {
        value.val = 0.0f;
        value.ref = Quelvar::PropertyName::Init(property);
    }

    void SetLiteral(Quelvar::SerializedVector& value, float x, float y, float z, float w)
    {
        value.x.val = x;
        value.y.val = y;
        value.z.val = z;
        value.w.val = w;
    }
}

namespace Quelvar
{
    ParserBindChannels::ParserBindChannels()
    {
        for (int& source : sources)
            source = kSourceNone;
    }

    void ParserBindChannels::Bind(int source, int channel, bool check, ShaderErrors& errors)
    {
        // The check runs before anything is written, so a refused binding changes neither the slot
        // nor the masks.
        if (check && !IsValidChannelBinding(source, channel, errors))
            return;
        if (channel < 0 || channel >= kParserChannelSlots)
            return;
        sources[channel] = source;
        if (channel < 32)
            channelMask |= 1u << channel;
        // The low byte is the source index. An unbound source of -1 gives 255 here, fails the test
        // and so sets no bit and causes no oversized shift.
        if ((source & 0xFF) < 32)
            sourceMask |= 1u << (source & 0xFF);
    }

    void ParserBindChannels::Merge(const ParserBindChannels& other)
    {
        for (int channel = 0; channel < kParserChannelSlots; ++channel)
        {
            const int source = other.sources[channel];
            // Unbound slots are skipped, otherwise merging a sparse record would erase bindings
            // already made here.
            if (source == kSourceNone)
                continue;
            sources[channel] = source;
            if (channel < 32)
                channelMask |= 1u << channel;
            if ((source & 0xFF) < 32)
                sourceMask |= 1u << (source & 0xFF);
        }
    }

    int GetVertexSourceByName(const std::string& name)
    {
        return GetShaderChannelFromName(name.c_str());
    }

    bool IsValidChannelBinding(int source, int channel, ShaderErrors& errors)
    {
        bool valid = false;
        // The attribute range is tested first because it takes any bound source; the branches
        // below tie position, normal and colour to one channel each.
        if (channel >= kChannelAttrFirst && channel <= kChannelAttrLast)
            valid = source != kSourceNone;
        else if (source == kSourceVertex)
            valid = channel == kChannelVertex;
        else if (source == kSourceNormal)
            valid = channel == kChannelNormal;
        else if (source == kSourceColor)
            valid = channel == kChannelColor;
        else if (source == kSourceTexCoord0 || source == kSourceTexCoord1 || source == kSourceTangent)
            valid = channel >= kChannelTexCoordFirst && channel <= kChannelTexCoordLast;
        if (!valid)
        {
            // The fixed text takes 30 characters and two ints at most 11 each, so 53 bytes with
            // the terminator fit into 64.
            char message[64];
            std::snprintf(message, sizeof(message), "Invalid channel binding (%d to %d)", source, channel);
            errors.AddShaderError(message, 0, false);
        }
        return valid;
    }

    ParserShaderState::ParserShaderState()
    {
        SetLiteral(color, 0, 0, 0, 1);
        SetLiteral(matDiffuse, 0, 0, 0, 1);
        SetLiteral(matAmbient, 0, 0, 0, 1);
        SetLiteral(matSpecular, 0, 0, 0, 1);
        SetLiteral(matEmission, 0, 0, 0, 1);
        MakeReference(fogStart, "mirel_FogStart");
        MakeReference(fogEnd, "mirel_FogEnd");
        MakeReference(fogDensity, "mirel_FogDensity");
        fogColor.ref = PropertyName::Init("mirel_FogColor");
    }

    ParserTextureStage::ParserTextureStage()
    {
        // Alpha starts at 0 here, unlike the state colours above, which start as opaque black.
        SetLiteral(constantColor, 0, 0, 0, 0);
    }
}
