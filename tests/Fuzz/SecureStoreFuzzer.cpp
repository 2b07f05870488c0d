// Fuzz target: the credential store's file. The input is the file's text. A text the parser
// takes must give secrets that, written back by the store and parsed again, are the same; a text
// it refuses leaves no secret behind.
#include "tests/Fuzz/FuzzSupport.h"

#include "Platform/Security/SecureStore.h"

#include <fstream>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> secrets;
    if (!SecureStore::ParseFile(text, secrets))
    {
        MIREL_FUZZ_CHECK(secrets.empty(), "a refused file left %zu secrets", secrets.size());
        return 0;
    }
    // Written back through the store itself: the same secrets.
    static const std::string path = FuzzFolder() + "/Credentials";
    SecureStore::SetStorageFile(path);
    std::remove(path.c_str());
    for (const auto& [key, secret] : secrets)
        MIREL_FUZZ_CHECK(SecureStore::Save(key, secret), "a secret could not be saved");
    std::ifstream file(path, std::ios::binary);
    std::stringstream written;
    written << file.rdbuf();
    std::map<std::string, std::string> again;
    if (secrets.empty())
        return 0;
    MIREL_FUZZ_CHECK(SecureStore::ParseFile(written.str(), again), "the store's own file does not parse");
    MIREL_FUZZ_CHECK(again == secrets, "the written file holds other secrets");
    return 0;
}
