#pragma once
// Transfer of the math values: each is its float members in order, under the type names of the
// stream ("Vector2f", "Vector3f", "Quaternionf", "Rectf", "ColorRGBA", "Matrix4x4f", "AABB").
// Their stream form is their memory form, so arrays of them are read and written as one block.
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstring>

template<class T>
struct SerializeTraitsForMathValue : SerializeTraitsDefaults
{
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(float) == 0);
    static constexpr bool kMightContainPPtr = false;
    static constexpr bool kIsPlainData = true;
    static constexpr size_t kMinimumStreamSize = sizeof(T);
};

template<>
struct SerializeTraits<Vector2f> : SerializeTraitsForMathValue<Vector2f>
{
    static constexpr uint32_t kNodeMetaFlags = kTransferMetaVectorNode;
    static const char* GetTypeString() { return "Vector2f"; }

    template<class TransferFunction>
    static void Transfer(Vector2f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
    }
};

template<>
struct SerializeTraits<Vector3f> : SerializeTraitsForMathValue<Vector3f>
{
    static constexpr uint32_t kNodeMetaFlags = kTransferMetaVectorNode;
    static const char* GetTypeString() { return "Vector3f"; }

    template<class TransferFunction>
    static void Transfer(Vector3f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
    }
};

template<>
struct SerializeTraits<Quaternionf> : SerializeTraitsForMathValue<Quaternionf>
{
    static constexpr uint32_t kNodeMetaFlags = kTransferMetaVectorNode;
    static const char* GetTypeString() { return "Quaternionf"; }

    template<class TransferFunction>
    static void Transfer(Quaternionf& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

// Version 2 of the rectangle record.
template<>
struct SerializeTraits<Rectf> : SerializeTraitsForMathValue<Rectf>
{
    static const char* GetTypeString() { return "Rectf"; }

    template<class TransferFunction>
    static void Transfer(Rectf& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.width, "width");
        transfer.Transfer(data.height, "height");
    }
};

template<>
struct SerializeTraits<ColorRGBAf> : SerializeTraitsForMathValue<ColorRGBAf>
{
    static const char* GetTypeString() { return "ColorRGBA"; }

    template<class TransferFunction>
    static void Transfer(ColorRGBAf& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.r, "r");
        transfer.Transfer(data.g, "g");
        transfer.Transfer(data.b, "b");
        transfer.Transfer(data.a, "a");
    }
};

// Sixteen floats "e00" ... "e33", element (row r, column c) named "e<r><c>", in the order of
// their names (row by row). That is not the memory order (column-major), so the matrix is not
// plain data.
template<>
struct SerializeTraits<Matrix4x4f> : SerializeTraitsForMathValue<Matrix4x4f>
{
    static constexpr bool kIsPlainData = false;
    static const char* GetTypeString() { return "Matrix4x4f"; }

    template<class TransferFunction>
    static void Transfer(Matrix4x4f& data, TransferFunction& transfer)
    {
        static const char* const kNames[16] = {
            "e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
            "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33",
        };
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(data.Get(row, column), kNames[row * 4 + column]);
    }
};

// Centre, then extent.
template<>
struct SerializeTraits<AABB> : SerializeTraitsForMathValue<AABB>
{
    static const char* GetTypeString() { return "AABB"; }

    template<class TransferFunction>
    static void Transfer(AABB& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_Center, "m_Center");
        transfer.Transfer(data.m_Extent, "m_Extent");
    }
};

// The 32-bit colour: one "rgba" UInt32 whose little-endian bytes are r, g, b, a.
template<>
struct SerializeTraits<ColorRGBA32> : SerializeTraitsForMathValue<ColorRGBA32>
{
    static const char* GetTypeString() { return "ColorRGBA"; }

    template<class TransferFunction>
    static void Transfer(ColorRGBA32& data, TransferFunction& transfer)
    {
        static_assert(sizeof(unsigned int) == sizeof(ColorRGBA32));
        unsigned int rgba;
        std::memcpy(&rgba, &data, sizeof(rgba));
        transfer.TransferWithTypeString(rgba, "rgba", "UInt32");
        std::memcpy(&data, &rgba, sizeof(rgba));
    }
};
