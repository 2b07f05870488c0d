// User defaults: texts and typed numbers in memory and through the storage file.
#include "Platform/Foundation/UserDefaults.h"

#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>

namespace
{
    class UserDefaultsTest : public ::testing::Test
    {
    protected:
        void SetUp() override { UserDefaults::SetStorageFile(""); }
        void TearDown() override { UserDefaults::SetStorageFile(""); }

        static void WriteText(const std::string& path, const std::string& text)
        {
            std::ofstream file(path, std::ios::binary);
            file << text;
        }

        static std::string ReadText(const std::string& path)
        {
            std::ifstream file(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
    };
}

TEST_F(UserDefaultsTest, ValuesSurviveTheStorageFileAgainstAMapOracle)
{
    TempFolder folder;
    const std::string path = folder / "defaults";
    UserDefaults::SetStorageFile(path);

    std::map<std::string, int> oracle;
    std::mt19937 random(7);
    const char* const keys[] = { "MirelGraphicsQuality", "a", "with space", "=", "-12", "ü" };
    for (int step = 0; step < 200; ++step)
    {
        const std::string key = keys[random() % 6];
        if (random() % 4 == 0)
        {
            UserDefaults::Remove(key);
            oracle.erase(key);
        }
        else
        {
            const int value = static_cast<int>(random());
            ASSERT_TRUE(UserDefaults::SetInteger(key, value));
            oracle[key] = value;
        }
    }
    ASSERT_TRUE(UserDefaults::Synchronize());

    UserDefaults::SetStorageFile("");
    int value = 0;
    EXPECT_FALSE(UserDefaults::GetInteger("a", value)) << "an empty path drops everything";

    UserDefaults::SetStorageFile(path);
    for (const char* key : keys)
    {
        SCOPED_TRACE(key);
        int stored = 12345;
        const bool found = UserDefaults::GetInteger(key, stored);
        ASSERT_EQ(found, oracle.count(key) != 0);
        if (found)
        {
            EXPECT_EQ(stored, oracle[key]);
        }
        else
        {
            EXPECT_EQ(stored, 12345) << "a missing key leaves the value untouched";
        }
    }
}

TEST_F(UserDefaultsTest, MalformedLinesAreSkipped)
{
    TempFolder folder;
    const std::string path = folder / "defaults";
    WriteText(path,
              "5 good\n"
              "nonsense\n"
              " 7 leadingspace\n"
              "8\n"
              "9 \n"
              "99999999999 toolarge\n"
              "12x suffix\n"
              "-2147483648 lowest\n"
              "4 twocarriagereturns\r\r\n"
              "6 inner\rreturn\n"
              "3 good\n");
    UserDefaults::SetStorageFile(path);
    struct Case
    {
        const char* key;
        bool found;
        int value;
    };
    const Case cases[] = {
        { "good", true, 3 },   // the last line of a key wins
        { "lowest", true, -2147483647 - 1 },
        { "leadingspace", false, 0 },
        { "toolarge", false, 0 },
        { "suffix", false, 0 },
        { "twocarriagereturns", false, 0 },
        { "twocarriagereturns\r", false, 0 },
        { "inner\rreturn", false, 0 },
        { "", false, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        int value = 0;
        EXPECT_EQ(UserDefaults::GetInteger(c.key, value), c.found);
        if (c.found)
        {
            EXPECT_EQ(value, c.value);
        }
    }
}

// The store holds any key: an empty one, and ones with line breaks or spaces, through the file.
TEST_F(UserDefaultsTest, AnyKeySurvivesTheStorageFile)
{
    TempFolder folder;
    const std::string path = folder / "defaults";
    UserDefaults::SetStorageFile(path);
    const std::string keys[] = { "", "two\nlines", "carriage\rreturn", "ends with a return\r", " spaces ", std::string("zero\0byte", 9) };
    int next = 1;
    for (const std::string& key : keys)
        ASSERT_TRUE(UserDefaults::SetInteger(key, next++));
    ASSERT_TRUE(UserDefaults::Synchronize());
    ASSERT_TRUE(UserDefaults::SetStorageFile(""));
    ASSERT_TRUE(UserDefaults::SetStorageFile(path));
    EXPECT_EQ(UserDefaults::GetKeys().size(), std::size(keys));
    next = 1;
    for (const std::string& key : keys)
    {
        SCOPED_TRACE(key);
        int value = 0;
        ASSERT_TRUE(UserDefaults::GetInteger(key, value));
        EXPECT_EQ(value, next++);
    }
}

// Number objects keep their kind through the file: integers with their type-encoding character
// and all 64 bits, floats and doubles exactly (also infinities); texts stay texts.
TEST_F(UserDefaultsTest, TypedValuesSurviveTheStorageFile)
{
    TempFolder folder;
    const std::string path = folder / "defaults";
    UserDefaults::SetStorageFile(path);
    struct Case
    {
        const char* key;
        UserDefaultsValue value;
    };
    const Case cases[] = {
        { "bool", UserDefaultsValue::Boolean(true) },
        { "char", UserDefaultsValue::Integer(-7, 'c') },
        { "unsigned long long", UserDefaultsValue::Integer(INT64_MIN, 'Q') },
        { "long long", UserDefaultsValue::Integer(INT64_MAX, 'q') },
        { "short", UserDefaultsValue::Integer(-300, 's') },
        { "float", UserDefaultsValue::Float(0.1f) },
        { "double", UserDefaultsValue::Double(0.1) },
        { "tiny double", UserDefaultsValue::Double(5e-324) },
        { "infinite float", UserDefaultsValue::Float(-HUGE_VALF) },
        { "text", UserDefaultsValue::Text("i5 not a number") },
    };
    for (const Case& c : cases)
        ASSERT_TRUE(UserDefaults::SetValue(c.key, c.value));
    ASSERT_TRUE(UserDefaults::Synchronize());
    ASSERT_TRUE(UserDefaults::SetStorageFile(path));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        UserDefaultsValue read;
        ASSERT_TRUE(UserDefaults::GetValue(c.key, read));
        EXPECT_EQ(read.kind, c.value.kind);
        if (c.value.kind == UserDefaultsValue::kInteger)
        {
            EXPECT_EQ(read.encoding, c.value.encoding);
            EXPECT_EQ(read.integer, c.value.integer);
        }
        else if (c.value.kind == UserDefaultsValue::kText)
            EXPECT_EQ(read.text, c.value.text);
        else
            EXPECT_EQ(read.number, c.value.number);
    }
    EXPECT_FALSE(UserDefaults::SetValue("bad", UserDefaultsValue::Integer(1, 'f'))) << "'f' is no integer encoding";
    UserDefaultsValue untouched;
    EXPECT_FALSE(UserDefaults::GetValue("bad", untouched));
}

// A file of the first form (integers and texts, the key as the rest of the line), as earlier
// players wrote it, still loads; the next save writes the current form with the same values.
TEST_F(UserDefaultsTest, FilesOfTheFirstFormStillLoad)
{
    TempFolder folder;
    const std::string path = folder / "defaults";
    const std::string lines = "3 MirelGraphicsQuality\ns6869 with space\n-2147483648 lowest\n";
    char header[64];
    std::snprintf(header, sizeof(header), "#MirelUserDefaults %08x\n",
                  static_cast<unsigned>(crc32(0L, reinterpret_cast<const Bytef*>(lines.data()), static_cast<uInt>(lines.size()))));
    WriteText(path, header + lines);
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass == 0 ? "as written before" : "saved again");
        ASSERT_TRUE(UserDefaults::SetStorageFile(path));
        UserDefaultsValue quality;
        ASSERT_TRUE(UserDefaults::GetValue("MirelGraphicsQuality", quality));
        EXPECT_EQ(quality.kind, UserDefaultsValue::kInteger);
        EXPECT_EQ(quality.encoding, 'i');
        EXPECT_EQ(quality.integer, 3);
        std::string text;
        ASSERT_TRUE(UserDefaults::GetString("with space", text));
        EXPECT_EQ(text, "hi");
        int lowest = 0;
        ASSERT_TRUE(UserDefaults::GetInteger("lowest", lowest));
        EXPECT_EQ(lowest, INT32_MIN);
        ASSERT_TRUE(UserDefaults::Synchronize());
        EXPECT_EQ(ReadText(path).compare(0, 20, "#MirelUserDefaults2 "), 0);
    }
}

// A storage file that exists but cannot be read (here a folder) is reported and read as empty.
TEST_F(UserDefaultsTest, AnUnreadableFileIsReportedAndReadAsEmpty)
{
    TempFolder folder;
    ASSERT_TRUE(UserDefaults::SetInteger("before", 1));
    EXPECT_FALSE(UserDefaults::SetStorageFile(folder.Path()));
    EXPECT_TRUE(UserDefaults::GetKeys().empty());
    EXPECT_TRUE(UserDefaults::SetStorageFile(folder / "missing")) << "no file yet is no failure";
}

TEST_F(UserDefaultsTest, SynchronizeReportsAWriteFailureAndNeedsNoFile)
{
    EXPECT_TRUE(UserDefaults::Synchronize()) << "in memory only";
    TempFolder folder;
    UserDefaults::SetStorageFile(folder / "missing folder/defaults");
    ASSERT_TRUE(UserDefaults::SetInteger("k", 1));
    EXPECT_FALSE(UserDefaults::Synchronize());
}

// A storage file written here and then given CRLF line ends (as an editor or a copy on another
// system does) still holds every preference under its own key; writing it back gives the file
// exactly as it was first written, with LF line ends.
TEST_F(UserDefaultsTest, CrlfLineEndsAreAccepted)
{
    TempFolder folder;
    const std::string path = folder / "defaults";
    const std::map<std::string, int> values = { { "MirelGraphicsQuality", 3 }, { "with space", -7 }, { "last", 42 } };

    struct Case
    {
        const char* name;
        std::function<std::string(const std::string&)> convert;
    };
    const Case cases[] = {
        { "every line", [](const std::string& text) {
             std::string out;
             for (char c : text)
                 out += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return out;
         } },
        { "every other line", [](const std::string& text) {
             std::string out;
             int line = 0;
             for (char c : text)
                 out += c == '\n' && line++ % 2 == 0 ? std::string("\r\n") : std::string(1, c);
             return out;
         } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UserDefaults::SetStorageFile(path);
        for (const auto& [key, value] : values)
            ASSERT_TRUE(UserDefaults::SetInteger(key, value));
        ASSERT_TRUE(UserDefaults::Synchronize());
        const std::string written = ReadText(path);
        const std::string converted = c.convert(written);
        ASSERT_NE(converted, written);
        WriteText(path, converted);

        UserDefaults::SetStorageFile("");
        UserDefaults::SetStorageFile(path);
        for (const auto& [key, value] : values)
        {
            SCOPED_TRACE(key);
            int stored = 0;
            ASSERT_TRUE(UserDefaults::GetInteger(key, stored));
            EXPECT_EQ(stored, value);
            EXPECT_FALSE(UserDefaults::GetInteger(key + "\r", stored));
        }
        ASSERT_TRUE(UserDefaults::Synchronize());
        EXPECT_EQ(ReadText(path), written);
        UserDefaults::SetStorageFile("");
    }
}

TEST_F(UserDefaultsTest, TextsSurviveTheStorageFile_NumbersAndTextsAreApart)
{
    TempFolder folder;
    const std::string path = folder / "defaults";
    UserDefaults::SetStorageFile(path);
    const std::string binary("line\nbreak \r\0zero \xc3\xbc", 20);
    ASSERT_TRUE(UserDefaults::SetString("text", binary));
    ASSERT_TRUE(UserDefaults::SetString("empty", ""));
    ASSERT_TRUE(UserDefaults::SetInteger("number", 5));
    ASSERT_TRUE(UserDefaults::Synchronize());
    ASSERT_TRUE(UserDefaults::SetStorageFile(path));
    std::string text;
    ASSERT_TRUE(UserDefaults::GetString("text", text));
    EXPECT_EQ(text, binary);
    ASSERT_TRUE(UserDefaults::GetString("empty", text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(UserDefaults::GetString("number", text)) << "a number is no text";
    int number = 0;
    EXPECT_FALSE(UserDefaults::GetInteger("text", number)) << "a text is no number";
    UserDefaults::RemoveAll();
    EXPECT_FALSE(UserDefaults::GetInteger("number", number));
}

// A file this code wrote that was damaged afterwards is reported and read as empty.
TEST_F(UserDefaultsTest, CorruptFileIsReportedAndReadAsEmpty)
{
    TempFolder folder;
    const std::string path = folder / "defaults";
    UserDefaults::SetStorageFile(path);
    ASSERT_TRUE(UserDefaults::SetInteger("kept", 7));
    ASSERT_TRUE(UserDefaults::SetString("words", "hello"));
    ASSERT_TRUE(UserDefaults::Synchronize());
    const std::string written = ReadText(path);

    struct Case
    {
        const char* name;
        std::string text;
    };
    std::string flipped = written;
    flipped[flipped.size() - 3] ^= 1;
    const Case cases[] = {
        { "a changed byte", flipped },
        { "cut short", written.substr(0, written.size() - 4) },
        { "a line added", written + "9 extra\n" },
        { "bad checksum digits", "#MirelUserDefaults zz\n7 kept\n" },
        { "bad checksum digits, current form", "#MirelUserDefaults2 zz\nii7 6b657074\n" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteText(path, c.text);
        EXPECT_FALSE(UserDefaults::SetStorageFile(path));
        int value = 0;
        EXPECT_FALSE(UserDefaults::GetInteger("kept", value));
    }
    WriteText(path, written);
    EXPECT_TRUE(UserDefaults::SetStorageFile(path));
    int value = 0;
    EXPECT_TRUE(UserDefaults::GetInteger("kept", value));
    EXPECT_EQ(value, 7);
}

// The player killed at random points while it saves: the file is always the old or the new one.
// The child tells through a pipe when it starts saving; the kill comes within twice the time one
// save takes here, so it lands before, during and after the first save. On a loaded machine a
// save can take far longer than it did when timed: after the 40 rounds, rounds go on (up to 200)
// with the kill window widened or narrowed until kills before and after the save were both seen.
TEST_F(UserDefaultsTest, KilledWhileSaving_FileIsTheOldOrTheNewOne)
{
    TempFolder folder;
    const std::string path = folder / "defaults";
    const int kKeys = 3000;
    auto fill = [&](const std::string& text) {
        UserDefaults::RemoveAll();
        for (int i = 0; i < kKeys; ++i)
            UserDefaults::SetString("key" + std::to_string(i), text + std::to_string(i));
    };
    UserDefaults::SetStorageFile(path);
    fill("new");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(UserDefaults::Synchronize());
    long saveMicroseconds = std::max<long>(1, static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count()));
    // A forked child saves far slower than its parent when the process is large (every page it
    // touches is copied first, and sanitizers multiply that): the kills must spread over the
    // child's save, so time one save in a child as well and take the longer of the two.
    {
        const auto forkStart = std::chrono::steady_clock::now();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(UserDefaults::Synchronize() ? 0 : 1);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const long childMicroseconds = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - forkStart).count());
        saveMicroseconds = std::max(saveMicroseconds, childMicroseconds);
    }

    std::mt19937 random(11);
    int sawOld = 0;
    int sawNew = 0;
    double window = 2.0 * static_cast<double>(saveMicroseconds);
    for (int round = 0; round < 200 && (round < 40 || sawOld == 0 || sawNew == 0); ++round)
    {
        SCOPED_TRACE(round);
        if (round >= 40)
            window = sawNew == 0 ? window * 2.0 : std::max(1.0, window / 2.0);
        UserDefaults::SetStorageFile(path);
        fill("old");
        ASSERT_TRUE(UserDefaults::Synchronize());
        fill("new");

        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            const char byte = 1;
            (void)!write(ready[1], &byte, 1);
            for (;;)
                UserDefaults::Synchronize();
        }
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        close(ready[1]);
        usleep(static_cast<useconds_t>(random() % std::max(1ul, static_cast<unsigned long>(std::min(window, 5e6)))));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        ASSERT_TRUE(UserDefaults::SetStorageFile(path)) << "the file is intact";
        std::string first;
        ASSERT_TRUE(UserDefaults::GetString("key0", first));
        ASSERT_TRUE(first == "old0" || first == "new0") << first;
        const std::string prefix = first.substr(0, 3);
        for (int i = 0; i < kKeys; ++i)
        {
            std::string value;
            ASSERT_TRUE(UserDefaults::GetString("key" + std::to_string(i), value));
            ASSERT_EQ(value, prefix + std::to_string(i)) << "old and new never mix";
        }
        (prefix == "old" ? sawOld : sawNew) += 1;
    }
    // Kills came both before the first save finished and after it.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}
