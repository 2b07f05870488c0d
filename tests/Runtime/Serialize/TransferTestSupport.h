#pragma once
// Helpers of the transfer tests: writing a value through BinaryWriteTransfer and reading it
// back through BinaryReadTransfer, an independent encoder of the expected stream bytes, a hex
// diff, a one-line-per-node dump of type trees, a reference type standing in for PPtr and a
// converter double for file-local identifiers.
#include "Runtime/Serialize/TransferFunctions.h"

#include <gtest/gtest.h>

#include <concepts>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace TransferTest
{
    typedef std::vector<uint8_t> Bytes;

    inline Bytes ToBytes(const dynamic_array<uint8_t>& array) { return Bytes(array.begin(), array.end()); }
    inline dynamic_array<uint8_t> ToArray(const Bytes& bytes)
    {
        dynamic_array<uint8_t> array;
        array.assign(bytes.begin(), bytes.end());
        return array;
    }

    // The expected stream, built by hand rules: little-endian values, strings as SInt32 length
    // plus bytes padded to 4 (counted from the start of the stream).
    class StreamBuilder
    {
    public:
        StreamBuilder& U8(uint8_t v) { m_Bytes.push_back(v); return *this; }
        StreamBuilder& U16(uint16_t v) { return Raw(&v, 2); }
        StreamBuilder& I32(int32_t v) { return Raw(&v, 4); }
        StreamBuilder& U32(uint32_t v) { return Raw(&v, 4); }
        StreamBuilder& F32(float v) { return Raw(&v, 4); }
        StreamBuilder& F64(double v) { return Raw(&v, 8); }
        StreamBuilder& Raw(const void* p, size_t n)
        {
            const uint8_t* b = static_cast<const uint8_t*>(p);
            m_Bytes.insert(m_Bytes.end(), b, b + n);
            return *this;
        }
        StreamBuilder& Pad()
        {
            while (m_Bytes.size() % 4 != 0)
                m_Bytes.push_back(0);
            return *this;
        }
        StreamBuilder& Str(const std::string& s) { I32(static_cast<int32_t>(s.size())); Raw(s.data(), s.size()); return Pad(); }
        const Bytes& Get() const { return m_Bytes; }
        size_t Size() const { return m_Bytes.size(); }

    private:
        Bytes m_Bytes;
    };

    inline std::string Hex(const Bytes& bytes, size_t from, size_t count)
    {
        std::string text;
        char buffer[4];
        for (size_t i = from; i < bytes.size() && i < from + count; ++i)
        {
            std::snprintf(buffer, sizeof(buffer), "%02x ", bytes[i]);
            text += buffer;
        }
        return text;
    }

    // Equal byte arrays, or the first difference with the bytes around it.
    inline ::testing::AssertionResult SameBytes(const Bytes& expected, const Bytes& actual)
    {
        if (expected == actual)
            return ::testing::AssertionSuccess();
        size_t at = 0;
        while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
            ++at;
        const size_t from = at >= 8 ? at - 8 : 0;
        return ::testing::AssertionFailure() << "sizes " << expected.size() << " / " << actual.size() << ", first difference at "
                                             << at << "\n  expected: " << Hex(expected, from, 24) << "\n  actual:   " << Hex(actual, from, 24);
    }

    // Equality of the values the tests transfer (math values and dynamic arrays have no ==).
    template<class T>
    bool SameValue(const T& a, const T& b)
    {
        if constexpr (std::equality_comparable<T>)
            return a == b;
        else
        {
            static_assert(std::is_trivially_copyable_v<T>);
            return std::memcmp(&a, &b, sizeof(T)) == 0;
        }
    }
    template<class T>
    bool SameValue(const dynamic_array<T>& a, const dynamic_array<T>& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!SameValue(a[i], b[i]))
                return false;
        return true;
    }

    // One line per node: indent, name, type, byte size, meta flags (hex), "array", version
    // when not 1.
    inline void Dump(const TypeTree& node, int depth, std::string& out)
    {
        char line[256];
        std::snprintf(line, sizeof(line), "%*s%s %s %d 0x%x%s", depth, "", node.m_Name.c_str(), node.m_Type.c_str(),
                      node.m_ByteSize, node.m_MetaFlag, node.m_IsArray ? " array" : "");
        out += line;
        if (node.m_Version != 1)
            out += " v" + std::to_string(node.m_Version);
        out += "\n";
        for (const TypeTree& child : node.m_Children)
            Dump(child, depth + 1, out);
    }

    inline std::string Dump(const TypeTree& tree)
    {
        std::string out;
        Dump(tree, 0, out);
        return out;
    }

    template<class T>
    Bytes Write(T& value, uint32_t flags = 0)
    {
        dynamic_array<uint8_t> stream;
        MemoryCacheWriter cacher(stream);
        BinaryWriteTransfer transfer(flags);
        transfer.GetCachedWriter().InitWrite(cacher);
        transfer.Transfer(value, "Base");
        EXPECT_TRUE(transfer.GetCachedWriter().CompleteWriting());
        return ToBytes(stream);
    }

    // Reads value from the whole of bytes; returns the end position.
    template<class T>
    size_t Read(T& value, const Bytes& bytes, uint32_t flags = 0)
    {
        const dynamic_array<uint8_t> stream = ToArray(bytes);
        MemoryCacheReader cacher(stream);
        BinaryReadTransfer transfer(flags);
        transfer.GetCachedReader().InitRead(cacher, 0, stream.size());
        transfer.Transfer(value, "Base");
        return transfer.GetCachedReader().EndRead();
    }

    // Reads from bytes split into blocks of blockSize (the file-in-memory cacher).
    template<class T>
    size_t ReadInBlocks(T& value, const Bytes& bytes, size_t blockSize, uint32_t flags = 0)
    {
        std::vector<std::vector<uint8_t>> blocks((bytes.size() + blockSize - 1) / blockSize + 1, std::vector<uint8_t>(blockSize));
        std::vector<uint8_t*> pointers;
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            const size_t begin = i * blockSize;
            if (begin < bytes.size())
                std::memcpy(blocks[i].data(), bytes.data() + begin, std::min(blockSize, bytes.size() - begin));
            pointers.push_back(blocks[i].data());
        }
        MemoryCacherReadBlocks cacher(pointers.data(), bytes.size(), blockSize);
        BinaryReadTransfer transfer(flags);
        transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
        transfer.Transfer(value, "Base");
        return transfer.GetCachedReader().EndRead();
    }

    // A reference by instance ID, as PPtr holds it.
    struct Reference
    {
        int32_t instanceID = 0;
        int32_t GetInstanceID() const { return instanceID; }
        void SetInstanceID(int32_t id) { instanceID = id; }
        bool operator==(const Reference&) const = default;
        bool operator<(const Reference& other) const { return instanceID < other.instanceID; }
    };

    // File-local identifiers of a pretend file: instance ID i stands for (i / 1000, i % 1000).
    class FakeFileIdentifiers : public LocalIdentifierConverter
    {
    public:
        FakeFileIdentifiers() : m_Previous(GetLocalIdentifierConverter()) { SetLocalIdentifierConverter(this); }
        ~FakeFileIdentifiers() override { SetLocalIdentifierConverter(m_Previous); }

        int32_t LocalIdentifierToInstanceID(int32_t fileID, int32_t pathID) override
        {
            converted.push_back(fileID);
            return fileID * 1000 + pathID;
        }
        LocalIdentifier InstanceIDToLocalIdentifier(int32_t instanceID) override
        {
            converted.push_back(instanceID);
            return LocalIdentifier{instanceID / 1000, instanceID % 1000};
        }

        std::vector<int32_t> converted;

    private:
        LocalIdentifierConverter* m_Previous;
    };
}

template<>
struct SerializeTraits<TransferTest::Reference> : SerializeTraitsDefaults
{
    static constexpr size_t kMinimumStreamSize = 8;
    static const char* GetTypeString() { return "PPtr<TestObject>"; }
    template<class TransferFunction>
    static void Transfer(TransferTest::Reference& data, TransferFunction& transfer) { transfer.TransferPPtr(data); }
};
