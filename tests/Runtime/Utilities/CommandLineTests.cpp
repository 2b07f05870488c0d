/*
 * Feeds tables of argument lists to the readers of the command line: the switches, the player's
 * run options and the request for help. Switches go into state shared by the whole process, so a
 * new parse replaces the last one, while run options are written to an object of the caller only
 * when the whole line is accepted. The last test turns this round: it takes option names out of
 * the help text and gives them to the parser, so that the help cannot promise an option the parser
 * does not know.
 */
#include "Runtime/Utilities/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CommandLine, SwitchesFromTheArguments)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> argv;
        bool batchmode;
        bool automated;
    };
    // A switch matches as a whole argument with exactly one dash, whatever its case, so
    // "-batchmode=1" and "--batchmode" do not count. The search starts at the first element, which
    // is why "-automated" in the place of the program path is found.
    const Case cases[] = {
        {"no arguments", {}, false, false},
        {"program path only", {"/app/mirel-player"}, false, false},
        {"-batchmode", {"player", "-batchmode"}, true, false},
        {"-BatchMode", {"player", "-BatchMode"}, true, false},
        {"-BATCHMODE", {"player", "-BATCHMODE"}, true, false},
        {"without the dash", {"player", "batchmode"}, false, false},
        {"with a value", {"player", "-batchmode=1"}, false, false},
        {"double dash", {"player", "--batchmode"}, false, false},
        {"-automated", {"player", "-automated"}, false, true},
        {"both", {"player", "-automated", "-x", "-batchmode"}, true, true},
        {"the program path counts", {"-automated"}, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cases that set a switch are followed by cases without it, so a value left over from an
        // earlier parse would fail here. An empty vector gives a count of 0, and its data pointer
        // must then not be read.
        ParseCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(c.batchmode, HasArgument("batchmode"));
        EXPECT_EQ(c.automated, HasArgument("automated"));
        // Either switch alone is enough to end interactive mode.
        EXPECT_EQ(!c.batchmode && !c.automated, IsInteractiveMode());
    }
    // Clears the shared switches, so that later tests in the same process do not inherit the last
    // case. With a count of 0 the null array is accepted.
    ParseCommandLine(0, nullptr);
    EXPECT_TRUE(IsInteractiveMode());
}

#include "Runtime/Utilities/PlayerRunOptions.h"

#include <string>

TEST(PlayerRunOptions, ValuesAreReadAndBadOnesRefusedWithTheirReason)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> argv;
        bool accepted;
        PlayerRunOptions expected;   // when accepted
        std::string error;           // when refused
    };
    // Builds the expected result from positional values; 0, an empty string or false stands for an
    // option that was not given.
    auto options = [](int frames, double seconds, int frame, int every, const char* data, bool trace) {
        PlayerRunOptions o;
        // Whole numbers start at 1 and must use up the whole argument, so "3x" is refused, as is
        // 99999999999, which does not fit a 32-bit int. If an option is repeated, the last value
        // counts: 2 and then 5 gives 5.
        o.frames = frames;
        // Must be finite and above 0: "-2" and "inf" are both refused. Fixed step reports the same
        // rule in its message.
        o.seconds = seconds;
        o.screenshotFrame = frame;
        o.screenshotEvery = every;
        // The last folder of the path has to be named Data. Trailing slashes are cut before the
        // path is stored, so "/a/Data//" arrives as "/a/Data".
        o.dataFolder = data;
        o.traceFrames = trace;
        return o;
    };
    // The replay options: input script, fixed step, recording, log file.
    auto replay = [](const char* script, double step, const char* record, const char* log) {
        // Fields not set here keep their defaults and are compared as well, so an option that
        // wrote to a neighbouring field would be noticed.
        PlayerRunOptions o;
        o.inputScript = script;
        o.fixedStep = step;
        o.recordInput = record;
        // Set by "-log-file" only. The similar "-logFile" is an argument of someone else: it is
        // skipped, and even as the last argument it is not refused for lacking a value.
        o.logFile = log;
        return o;
    };
    auto audioWav = [](const char* path) {
        PlayerRunOptions o;
        // File names are taken as they are; only an empty one is refused.
        o.audioWav = path;
        return o;
    };
    auto server = [](const char* endpoint) {
        PlayerRunOptions o;
        // The port is required here and must lie in 1 to 65535, so "h:0" and "h:65536" both fail,
        // and so does ":80" for want of a host. The accepted text is stored whole, not split into
        // host and port.
        o.server = endpoint;
        return o;
    };
    auto purchaseServer = [](const char* base) {
        PlayerRunOptions o;
        o.purchaseServer = base;
        return o;
    };
    auto masterServer = [](const char* endpoint) {
        PlayerRunOptions o;
        // Unlike the game server, this one may omit the port and is then stored without one. A
        // port that is given follows the same range, and a path after it is refused.
        o.masterServer = endpoint;
        return o;
    };
    // Each refused row lists the full message, which names the option, states what it needs and,
    // for a bad value, quotes the text received. Changing a message in the parser means changing
    // its rows here. Unknown arguments are no error: the parser passes over them and reads on.
    const Case cases[] = {
        {"nothing", {"player"}, true, options(0, 0, 0, 0, "", false), ""},
        {"a master server", {"player", "-master-server", "127.0.0.1:23466"}, true, masterServer("127.0.0.1:23466"), ""},
        {"a master server without a port", {"player", "-master-server", "master.example.com"}, true, masterServer("master.example.com"), ""},
        {"an empty master server", {"player", "-master-server", ""}, false, {}, "-master-server needs HOST or HOST:PORT (a port of 1 to 65535), not ''"},
        {"a master server port of 0", {"player", "-master-server", "h:0"}, false, {}, "-master-server needs HOST or HOST:PORT (a port of 1 to 65535), not 'h:0'"},
        {"a master server with a path", {"player", "-master-server", "h:1/x"}, false, {}, "-master-server needs HOST or HOST:PORT (a port of 1 to 65535), not 'h:1/x'"},
        {"a purchase server", {"player", "-purchase-server", "https://pay.example.com"}, true, purchaseServer("https://pay.example.com"), ""},
        {"a purchase server with a port", {"player", "-purchase-server", "http://127.0.0.1:8080"}, true, purchaseServer("http://127.0.0.1:8080"), ""},
        {"a purchase server by IPv6", {"player", "-purchase-server", "http://[::1]:80"}, true, purchaseServer("http://[::1]:80"), ""},
        {"an empty purchase server", {"player", "-purchase-server", ""}, false, {}, "-purchase-server needs http://HOST[:PORT] or https://HOST[:PORT], not ''"},
        {"a purchase server without a scheme", {"player", "-purchase-server", "pay.example.com"}, false, {}, "-purchase-server needs http://HOST[:PORT] or https://HOST[:PORT], not 'pay.example.com'"},
        {"a purchase server of another scheme", {"player", "-purchase-server", "ftp://h"}, false, {}, "-purchase-server needs http://HOST[:PORT] or https://HOST[:PORT], not 'ftp://h'"},
        {"a purchase server with a path", {"player", "-purchase-server", "http://h/"}, false, {}, "-purchase-server needs http://HOST[:PORT] or https://HOST[:PORT], not 'http://h/'"},
        {"a purchase server with a user", {"player", "-purchase-server", "http://u@h"}, false, {}, "-purchase-server needs http://HOST[:PORT] or https://HOST[:PORT], not 'http://u@h'"},
        {"a purchase server port of 0", {"player", "-purchase-server", "http://h:0"}, false, {}, "-purchase-server needs http://HOST[:PORT] or https://HOST[:PORT], not 'http://h:0'"},
        {"a purchase server without a host", {"player", "-purchase-server", "https://:443"}, false, {}, "-purchase-server needs http://HOST[:PORT] or https://HOST[:PORT], not 'https://:443'"},
        {"a server", {"player", "-server", "127.0.0.1:19130"}, true, server("127.0.0.1:19130"), ""},
        {"a server by name", {"player", "-server", "localhost:1"}, true, server("localhost:1"), ""},
        {"a server without a port", {"player", "-server", "127.0.0.1"}, false, {}, "-server needs HOST:PORT (a port of 1 to 65535), not '127.0.0.1'"},
        {"a server port of 0", {"player", "-server", "h:0"}, false, {}, "-server needs HOST:PORT (a port of 1 to 65535), not 'h:0'"},
        {"a server port too large", {"player", "-server", "h:65536"}, false, {}, "-server needs HOST:PORT (a port of 1 to 65535), not 'h:65536'"},
        {"a server without a host", {"player", "-server", ":80"}, false, {}, "-server needs HOST:PORT (a port of 1 to 65535), not ':80'"},
        {"every option", {"player", "-frames", "10", "-seconds", "2.5", "-screenshot-frame", "3", "-screenshot-every", "4", "-data", "/a/Data", "-trace-frames"},
         true, options(10, 2.5, 3, 4, "/a/Data", true), ""},
        {"other arguments are left alone", {"player", "-batchmode", "x", "-frames", "2", "-logFile"}, true, options(2, 0, 0, 0, "", false), ""},
        {"a Data folder with a trailing slash", {"player", "-data", "/a/Data//"}, true, options(0, 0, 0, 0, "/a/Data", false), ""},
        {"the last value wins", {"player", "-frames", "2", "-frames", "5"}, true, options(5, 0, 0, 0, "", false), ""},
        {"missing value", {"player", "-seconds"}, false, {}, "-seconds needs a value"},
        {"not a number", {"player", "-frames", "x"}, false, {}, "-frames needs a whole number of at least 1, not 'x'"},
        {"trailing text", {"player", "-screenshot-frame", "3x"}, false, {}, "-screenshot-frame needs a whole number of at least 1, not '3x'"},
        {"zero", {"player", "-screenshot-every", "0"}, false, {}, "-screenshot-every needs a whole number of at least 1, not '0'"},
        {"too large", {"player", "-frames", "99999999999"}, false, {}, "-frames needs a whole number of at least 1, not '99999999999'"},
        {"negative seconds", {"player", "-seconds", "-2"}, false, {}, "-seconds needs a number of seconds above 0, not '-2'"},
        {"infinite seconds", {"player", "-seconds", "inf"}, false, {}, "-seconds needs a number of seconds above 0, not 'inf'"},
        {"not a Data folder", {"player", "-data", "/a/Stuff"}, false, {}, "-data needs a Data folder (a folder named \"Data\"), not '/a/Stuff'"},
        {"an empty Data folder", {"player", "-data", ""}, false, {}, "-data needs a Data folder (a folder named \"Data\"), not ''"},
        {"the replay options", {"player", "-input-script", "in.txt", "-fixed-step", "0.0166667", "-record-input", "out.txt", "-log-file", "log.txt"},
         true, replay("in.txt", 0.0166667, "out.txt", "log.txt"), ""},
        {"a step of 0", {"player", "-fixed-step", "0"}, false, {}, "-fixed-step needs a number of seconds above 0, not '0'"},
        {"a step that is not a number", {"player", "-fixed-step", "fast"}, false, {}, "-fixed-step needs a number of seconds above 0, not 'fast'"},
        {"a step without a value", {"player", "-fixed-step"}, false, {}, "-fixed-step needs a value"},
        {"an empty script name", {"player", "-input-script", ""}, false, {}, "-input-script needs a file name"},
        {"an empty log file name", {"player", "-log-file", ""}, false, {}, "-log-file needs a file name"},
        {"the audio mix to a WAV file", {"player", "-audio-wav", "mix.wav"}, true, audioWav("mix.wav"), ""},
        {"an empty WAV file name", {"player", "-audio-wav", ""}, false, {}, "-audio-wav needs a file name"},
        {"a recording without a file", {"player", "-record-input"}, false, {}, "-record-input needs a value"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PlayerRunOptions parsed;
        parsed.frames = 99;   // kept unless the arguments say otherwise
        std::string error;
        const bool accepted = ParsePlayerRunOptions(static_cast<int>(c.argv.size()), c.argv.data(), parsed, error);
        // An ASSERT, since a wrong verdict makes the field checks meaningless; it also prints the
        // parser's reason.
        ASSERT_EQ(accepted, c.accepted) << error;
        if (!accepted)
        {
            EXPECT_EQ(error, c.error);
            EXPECT_EQ(parsed.frames, 99) << "a refused command line changes nothing";
            // The expected options of a refused row are empty placeholders and must not be
            // compared.
            continue;
        }
        // An expected 0 means that the row has no -frames, so the preset 99 must survive. It
        // cannot be mistaken for a real value, as the parser refuses 0.
        EXPECT_EQ(parsed.frames, c.expected.frames == 0 ? 99 : c.expected.frames);
        EXPECT_EQ(parsed.seconds, c.expected.seconds);
        EXPECT_EQ(parsed.screenshotFrame, c.expected.screenshotFrame);
        EXPECT_EQ(parsed.screenshotEvery, c.expected.screenshotEvery);
        EXPECT_EQ(parsed.dataFolder, c.expected.dataFolder);
        EXPECT_EQ(parsed.traceFrames, c.expected.traceFrames);
        EXPECT_EQ(parsed.inputScript, c.expected.inputScript);
        // Exact comparison of doubles works because the argument and the literal in the table
        // spell the same decimal, 0.0166667, and convert to the same double.
        EXPECT_EQ(parsed.fixedStep, c.expected.fixedStep);
        EXPECT_EQ(parsed.recordInput, c.expected.recordInput);
        EXPECT_EQ(parsed.logFile, c.expected.logFile);
        EXPECT_EQ(parsed.audioWav, c.expected.audioWav);
        EXPECT_EQ(parsed.server, c.expected.server);
        EXPECT_EQ(parsed.purchaseServer, c.expected.purchaseServer);
        EXPECT_EQ(parsed.masterServer, c.expected.masterServer);
    }
}

TEST(PlayerRunOptions, HelpIsAskedForByItsThreeSpellingsOnly)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> argv;
        bool help;
    };
    // Unlike the switches, help is matched with its exact case, and the search skips the program
    // path: "-Help" does not count, nor does "-help" as the first element. Its position among the
    // other arguments does not matter, and "-helpme" shows that a mere prefix is not enough.
    const Case cases[] = {
        {"no arguments", {"player"}, false},
        {"-help", {"player", "-help"}, true},
        {"--help", {"player", "--help"}, true},
        {"-h among others", {"player", "-frames", "2", "-h"}, true},
        {"the program path does not count", {"-help"}, false},
        {"another spelling", {"player", "-Help", "help", "-helpme"}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlayerHelpRequested(static_cast<int>(c.argv.size()), c.argv.data()), c.help);
    }
}

// Every option the help names is one the parser reads: given without its value, a valued option
// is refused for the missing value, a switch is accepted.
TEST(PlayerRunOptions, TheHelpNamesOnlyOptionsTheParserReads)
{
    const std::string help = PlayerRunOptionsHelp();
    std::vector<std::string> named;
    // An option is listed on a line that starts with two spaces and a dash. The match begins at
    // the line break, so the dash is at + 3 and the name runs up to the next space. For "\n
    // -frames N" with at = 0, the dash is at 3 and the space at 10, giving 7 characters,
    // "-frames".
    for (size_t at = help.find("\n  -"); at != std::string::npos; at = help.find("\n  -", at + 1))
        named.push_back(help.substr(at + 3, help.find(' ', at + 3) - at - 3));
    // Guards against a changed help layout: with no names found, the loop below would check
    // nothing and the test would still pass.
    ASSERT_GE(named.size(), 15u) << help;
    for (const std::string& name : named)
    {
        SCOPED_TRACE(name);
        // Help is answered by PlayerHelpRequested, not by the option parser under test here.
        if (name == "-help")
            continue;
        // The pointer stays valid for the call because the list of names is no longer changed.
        const char* argv[] = {"player", name.c_str()};
        PlayerRunOptions parsed;
        std::string error;
        const bool accepted = ParsePlayerRunOptions(2, argv, parsed, error);
        // The only option here that takes no value; another switch added to the help needs a
        // branch of its own. A name unknown to the parser would be passed over with an empty
        // error, and so fail the comparison in the other branch.
        if (name == "-trace-frames")
            EXPECT_TRUE(accepted && parsed.traceFrames);
        else
            EXPECT_EQ(error, name + " needs a value");
    }
}
