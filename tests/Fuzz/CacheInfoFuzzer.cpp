// Fuzz target: the download cache's "__info" texts (the item "__info" with its file names, and
// the cache "__info" with its expiration time), as read back from disk. Checks: a text the item
// parser takes with names is also taken without them, with the same timestamp; the names hold no
// line end; and what was read, written again in the writer's form, reads back the same.
#include "tests/Fuzz/FuzzSupport.h"

#include "PlatformDependent/CommonWebPlugin/CachedItemInfo.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    int64_t timestamp = 0;
    std::vector<std::string> names;
    if (ParseItemInfo(text, timestamp, &names))
    {
        int64_t alone = 0;
        MIREL_FUZZ_CHECK(ParseItemInfo(text, alone, nullptr), "taken with names but not without");
        MIREL_FUZZ_CHECK(alone == timestamp, "timestamps %lld and %lld differ", static_cast<long long>(alone), static_cast<long long>(timestamp));
        std::string again = "-1\n" + std::to_string(timestamp) + "\n" + std::to_string(names.size()) + "\n";
        for (const std::string& name : names)
        {
            MIREL_FUZZ_CHECK(name.find('\n') == std::string::npos, "a name holds a line end");
            again += name + "\n";
        }
        int64_t reread = 0;
        std::vector<std::string> rereadNames;
        MIREL_FUZZ_CHECK(ParseItemInfo(again, reread, &rereadNames), "the writer's form of what was read is refused");
        MIREL_FUZZ_CHECK(reread == timestamp && rereadNames == names, "the writer's form reads back differently");
    }

    uint64_t expiration = 0;
    if (ParseCacheInfo(text, expiration))
    {
        uint64_t reread = 0;
        MIREL_FUZZ_CHECK(ParseCacheInfo(FormatCacheInfo(expiration, 0), reread) && reread == expiration, "expiration %llu does not read back",
                         static_cast<unsigned long long>(expiration));
    }
    return 0;
}
