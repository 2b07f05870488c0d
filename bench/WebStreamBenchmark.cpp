// Decoding a 20 MiB "MirelWeb" container through the web stream (a download thread hands it over
// in 64 KB pieces, the stream's worker decodes it into its memory blocks), against liblzma
// decoding the same LZMA bytes straight into one buffer, side by side in one run. Both are timed
// on the wall clock from the first byte to the last decoded one. Prints MB/s of container bytes
// and the ratio of the web stream's throughput to liblzma's (goal: at least 0.9).
#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/MirelWebStream.h"
#include "bench/SideBySideCases.h"
#include "tools/containerwriter/ContainerWriter.h"

#include <benchmark/benchmark.h>
#include <lzma.h>

#include <cstdio>
#include <map>
#include <random>
#include <thread>

namespace
{
    const size_t kDecodedSize = 40u << 20;   // compresses to about 20 MiB
    const size_t kPieceSize = 64 * 1024;

    struct Fixture
    {
        ContainerWriter::Bytes container;
        uint32_t headerSize = 0;
        size_t decodedSize = 0;

        Fixture()
        {
            // Runs of random bytes and runs of a repeating pattern: about 2:1 compression.
            std::mt19937 random(17);
            ContainerWriter::Bytes data(kDecodedSize);
            for (size_t i = 0; i < data.size(); ++i)
                data[i] = (i / 4096) % 2 == 0 ? uint8_t(random()) : uint8_t(i * 7 + (i >> 12));
            std::vector<ContainerWriter::File> files;
            for (int i = 0; i < 8; ++i)
            {
                const size_t part = data.size() / 8;
                files.push_back({ i == 0 ? std::string("mainData") : "level" + std::to_string(i - 1),
                                  ContainerWriter::Bytes(data.begin() + i * part, data.begin() + (i + 1) * part) });
            }
            ContainerWriter::Options options;
            options.levelsNeeded = 8;
            options.dictionarySize = 1u << 20;
            container = ContainerWriter::WriteContainer(files, options);
            headerSize = ContainerWriter::HeaderSize(options, files.size());
            decodedSize = ContainerWriter::WritePayload(files).size();
        }
    };

    const Fixture& GetFixture()
    {
        static const Fixture fixture;
        return fixture;
    }

    void BM_LiblzmaDecode(benchmark::State& state)
    {
        const Fixture& fixture = GetFixture();
        const uint8_t* lzma = fixture.container.data() + fixture.headerSize;
        const size_t lzmaSize = fixture.container.size() - fixture.headerSize;
        std::vector<uint8_t> output(fixture.decodedSize);
        for (auto _ : state)
        {
            lzma_filter filters[2] = {};
            filters[0].id = LZMA_FILTER_LZMA1;
            filters[1].id = LZMA_VLI_UNKNOWN;
            lzma_stream stream = LZMA_STREAM_INIT;
            if (lzma_properties_decode(&filters[0], nullptr, lzma, 5) != LZMA_OK || lzma_raw_decoder(&stream, filters) != LZMA_OK)
            {
                state.SkipWithError("liblzma refused the header");
                break;
            }
            free(filters[0].options);
            stream.next_in = lzma + 13;
            stream.avail_in = lzmaSize - 13;
            stream.next_out = output.data();
            stream.avail_out = output.size();
            while (stream.avail_out != 0 && lzma_code(&stream, LZMA_RUN) == LZMA_OK) {}
            lzma_end(&stream);
            if (stream.avail_out != 0)
                state.SkipWithError("liblzma did not decode the whole payload");
            benchmark::DoNotOptimize(output.data());
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.container.size()));
    }

    void BM_WebStreamDecode(benchmark::State& state)
    {
        const Fixture& fixture = GetFixture();
        for (auto _ : state)
        {
            MirelWebStream* stream = new MirelWebStream(nullptr, 0, 0);
            stream->Retain();
            std::thread download([&] {
                for (size_t at = 0; at < fixture.container.size(); at += kPieceSize)
                {
                    const size_t piece = std::min(kPieceSize, fixture.container.size() - at);
                    stream->AddData(fixture.container.data() + at, piece, at + piece == fixture.container.size());
                }
            });
            download.join();
            stream->StopAndUpdate();   // the worker ends once the last block is decoded
            if (!stream->IsCompleted() || stream->HasError() || stream->GetFileStream()->GetProcessedSize() != fixture.decodedSize)
                state.SkipWithError("the web stream did not decode the whole container");
            stream->Release();
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.container.size()));
    }
}

BENCHMARK(BM_LiblzmaDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WebStreamDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    GetFixture();
    // The reference table, then the two in alternating rounds (bench/SideBySideCases.h), each
    // round's figures the throughputs on the wall clock.
    SideBySide::RunReferenceTable();
    const double megabytes = double(GetFixture().container.size()) / (1 << 20);
    auto throughput = [megabytes](const SideBySide::Case& side) {
        return [timed = SideBySide::CaseSide(side, 0.3), megabytes] {
            const double nanoseconds = timed()[SideBySide::kCaseReal];
            return SideBySide::Figures {nanoseconds > 0.0 ? megabytes / (nanoseconds * 1e-9) : 0.0};
        };
    };
    const SideBySide::Rounds rounds = SideBySide::MeasureSides(
        SideBySide::kCaseRounds, {throughput({"web stream", &BM_WebStreamDecode, {}, true}), throughput({"liblzma alone", &BM_LiblzmaDecode, {}, true})});
    std::printf("\n%.1f MiB container (%.1f MiB decoded), side by side (median of the rounds' ratios [97%% interval]):\n", megabytes,
                double(GetFixture().decodedSize) / (1 << 20));
    SideBySide::Print("the web stream's throughput against liblzma's", SideBySide::Compare(rounds, 0, 1), SideBySide::Goal::kAtLeast, 0.9,
                      "web stream", "liblzma alone", "MiB/s");
    benchmark::Shutdown();
    return 0;
}
