#pragma once
// Values of the shader runtime that the parser, the runtime passes and the graphics device share:
// floats and vectors that are literals or references to properties, and the vertex sources.
namespace Quelvar
{
    class PropertySheet;

    // A float that is a literal or a reference to a property.
    struct SerializedFloat
    {
        float val = 0.0f;
        int ref = -1; // property ID; -1: the literal applies

        // The literal when ref is -1, else the sheet's float property (null sheet: the global one).
        static float Evaluate(const SerializedFloat& value, const PropertySheet* properties);
    };

    // Four components, each literal or a reference, or one reference for the whole vector.
    struct SerializedVector
    {
        SerializedFloat x, y, z, w;
        int ref = -1; // whole-vector property ID; -1: the components apply

        // The whole-vector property when ref is set, otherwise each component on its own.
        static void Evaluate(float out[4], const SerializedVector& value, const PropertySheet* properties);
        // Four literal components.
        static SerializedVector Literal(float x, float y, float z, float w);
    };

    // Vertex sources and the channels they feed (BindChannels, sub-program Bind lines).
    enum VertexSource
    {
        kSourceNone = -1, kSourceVertex = 0, kSourceNormal, kSourceColor, kSourceTexCoord0, kSourceTexCoord1,
        kSourceTangent, kSourceCount
    };
}
