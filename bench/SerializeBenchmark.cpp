// Transfer throughput: a 64 MB stream of mixed records (primitives with alignment, a short
// string, small int and Vector3f arrays, a quaternion and a reference) written through
// BinaryWriteTransfer and read back through BinaryReadTransfer, against memcpy of the same
// bytes, in one run. Prints the MB/s of each and its ratio to memcpy, in alternating rounds (bench/SideBySide.h).
//
// Reads go through the two in-memory cachers: 102400-byte blocks (a serialized file in memory)
// and 256-byte blocks (the memory stream of the transfer utility). "reused" reads into records
// that already have the right shape (the transfer alone: the goal is at least a third of memcpy);
// "fresh" reads into an empty vector, so it also pays for constructing the records, allocating
// their arrays and faulting in the new pages.
#include "Runtime/Serialize/TransferFunctions.h"
#include "bench/SideBySide.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
    constexpr size_t kStreamBytes = 64u << 20;
    constexpr int kRounds = 21;

    struct Reference
    {
        int32_t instanceID = 0;
        int32_t GetInstanceID() const { return instanceID; }
        void SetInstanceID(int32_t id) { instanceID = id; }
    };
}

template<>
struct SerializeTraits<Reference> : SerializeTraitsDefaults
{
    static constexpr size_t kMinimumStreamSize = 8;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    template<class TransferFunction>
    static void Transfer(Reference& data, TransferFunction& transfer) { transfer.TransferPPtr(data); }
};

namespace
{
    struct Sample
    {
        int id = 0;
        float weight = 0;
        bool enabled = false;
        bool visible = false;
        uint16_t layer = 0;
        double time = 0;
        std::string name;
        std::vector<int> indices;
        std::vector<Vector3f> points;
        Quaternionf rotation = Quaternionf(0, 0, 0, 1);
        Reference target;
        DECLARE_SERIALIZE(Sample)
    };

    template<class TransferFunction>
    void Sample::Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Transfer(weight, "weight");
        transfer.Transfer(enabled, "enabled");
        transfer.Transfer(visible, "visible");
        transfer.Transfer(layer, "layer");
        transfer.Align();
        transfer.Transfer(time, "time");
        transfer.Transfer(name, "name");
        transfer.Transfer(indices, "indices");
        transfer.Transfer(points, "points");
        transfer.Transfer(rotation, "rotation");
        transfer.Transfer(target, "target");
    }

    std::vector<Sample> MakeSamples(size_t targetBytes)
    {
        std::mt19937 random(42);
        std::vector<Sample> samples;
        size_t bytes = 4;
        while (bytes < targetBytes)
        {
            Sample s;
            s.id = static_cast<int>(random());
            s.weight = static_cast<float>(random() % 1000) / 10.0f;
            s.enabled = random() % 2 != 0;
            s.visible = random() % 3 != 0;
            s.layer = static_cast<uint16_t>(random() % 32);
            s.time = static_cast<double>(random()) / 1000.0;
            s.name.assign(4 + random() % 17, 'a' + static_cast<char>(random() % 26));
            s.indices.resize(4 + random() % 16);
            for (int& i : s.indices)
                i = static_cast<int>(random() % 65536);
            s.points.resize(1 + random() % 4, Vector3f(1, 2, 3));
            s.target.instanceID = static_cast<int32_t>(random() % 100000) * 2;
            bytes += 4 + 4 + 4 + 8 + 4 + ((s.name.size() + 3) & ~size_t(3)) + 4 + 4 * s.indices.size() + 4 + 12 * s.points.size() + 16 + 8;
            samples.push_back(std::move(s));
        }
        return samples;
    }

    template<class Work>
    double Seconds(Work work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        return std::chrono::duration<double>(end - start).count();
    }

    double MBPerSecond(size_t bytes, double seconds) { return static_cast<double>(bytes) / (1024.0 * 1024.0) / seconds; }

    // Reads the samples through a file-in-memory cacher over blocks of blockSize.
    struct BlockStream
    {
        BlockStream(const dynamic_array<uint8_t>& bytes, size_t blockSize) : size(bytes.size())
        {
            for (size_t begin = 0; begin < bytes.size(); begin += blockSize)
            {
                blocks.emplace_back(blockSize);
                std::memcpy(blocks.back().data(), bytes.data() + begin, std::min(blockSize, bytes.size() - begin));
                pointers.push_back(blocks.back().data());
            }
        }
        std::vector<std::vector<uint8_t>> blocks;
        std::vector<uint8_t*> pointers;
        size_t size;
    };

    template<class Cacher>
    size_t ReadSamples(Cacher& cacher, size_t size, std::vector<Sample>& samples)
    {
        BinaryReadTransfer transfer;
        transfer.GetCachedReader().InitRead(cacher, 0, size);
        transfer.Transfer(samples, "samples");
        return transfer.GetCachedReader().EndRead();
    }
}

int main()
{
    std::vector<Sample> samples = MakeSamples(kStreamBytes);

    dynamic_array<uint8_t> stream;
    stream.reserve(kStreamBytes + (1u << 20));
    auto writeSamples = [&] {
        stream.clear();
        MemoryCacheWriter cacher(stream);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().InitWrite(cacher);
        transfer.Transfer(samples, "samples");
        transfer.GetCachedWriter().CompleteWriting();
    };
    writeSamples();
    const size_t bytes = stream.size();
    std::vector<uint8_t> copy(bytes);
    BlockStream blocks(stream, 102400);
    MemoryCacherReadBlocks fileInMemory(blocks.pointers.data(), blocks.size, 102400);
    MemoryCacheReader memoryStream(stream);
    std::vector<Sample> reused;
    bool ok = ReadSamples(fileInMemory, bytes, reused) == bytes;

    // Every measurement once per round, in alternating orders (bench/SideBySide.h), each figure
    // the MB/s of one pass; every row against memcpy round by round.
    auto rate = [bytes](double seconds) { return SideBySide::Figures {MBPerSecond(bytes, seconds)}; };
    const SideBySide::Rounds rounds = SideBySide::MeasureSides(
        kRounds, {[&] {
                      return rate(Seconds([&] {
                          std::memcpy(copy.data(), stream.data(), bytes);
                          asm volatile("" : : "r"(copy.data()) : "memory");
                      }));
                  },
                  [&] { return rate(Seconds(writeSamples)); },
                  [&] { return rate(Seconds([&] { ok &= ReadSamples(fileInMemory, bytes, reused) == bytes; })); },
                  [&] { return rate(Seconds([&] { ok &= ReadSamples(memoryStream, bytes, reused) == bytes; })); },
                  [&] {
                      std::vector<Sample> fresh;   // freed after the measurement
                      return rate(Seconds([&] { ok &= ReadSamples(fileInMemory, bytes, fresh) == bytes; }));
                  }});
    ok &= reused.size() == samples.size() && reused.back().name == samples.back().name &&
          reused.back().indices == samples.back().indices;

    std::printf("Transfer: %zu records, %.1f MB stream, side by side over %d rounds (median of the rounds' ratios to memcpy [97%% interval])%s\n",
                samples.size(), static_cast<double>(bytes) / (1024.0 * 1024.0), kRounds, ok ? "" : "  (READ BACK FAILED)");
    const struct
    {
        const char* name;
        SideBySide::Goal goal;
    } rows[] = {
        {"write (256-byte memory stream blocks)", SideBySide::Goal::kNone},
        {"read, reused records, 102400-byte blocks", SideBySide::Goal::kAtLeast},
        {"read, reused records, 256-byte blocks", SideBySide::Goal::kAtLeast},
        {"read into fresh records, 102400-byte blocks", SideBySide::Goal::kNone},
    };
    for (size_t row = 0; row < 4; ++row)
        SideBySide::Print(rows[row].name, SideBySide::Compare(rounds, row + 1, 0), rows[row].goal, 1.0 / 3.0, "transfer", "memcpy", "MB/s");
    return ok ? 0 : 1;
}
