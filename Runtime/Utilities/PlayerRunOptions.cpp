/*
 * Turns command-line arguments into a PlayerRunOptions and holds the one set the process uses.
 * Small parsers check a single value each and report only success or failure;
 * ParsePlayerRunOptions matches the option names, calls them and words the error. It works on a
 * copy and does not touch the stored options, so the caller has to pass the result to
 * SetPlayerRunOptions before GetPlayerRunOptions can show it. The help check and the help text are
 * independent of the parsing.
 */
#include "Runtime/Utilities/PlayerRunOptions.h"

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
    PlayerRunOptions s_Options;

    // The whole text has to be the number: "12" gives 12, while "12x" fails because strtol stops
    // at the x, and an empty text fails because end never moves. errno is cleared first since
    // strtol sets it on overflow but does not reset it. The upper bound is the largest int, needed
    // where long is wider. On failure value keeps what it had.
    bool ParseCount(const char* text, int& value)
    {
        errno = 0;
        char* end = nullptr;
        const long parsed = std::strtol(text, &end, 10);
        if (errno != 0 || end == text || *end != '\0' || parsed < 1 || parsed > 0x7fffffff)
            return false;
        value = static_cast<int>(parsed);
        return true;
    }

    bool ParseSeconds(const char* text, double& value)
    {
        errno = 0;
        char* end = nullptr;
        const double parsed = std::strtod(text, &end);
        // strtod also reads "inf" and "nan", which the isfinite test turns away. The other tests
        // follow ParseCount, so "0.5" passes and "0.5s" does not.
        if (errno != 0 || end == text || *end != '\0' || !std::isfinite(parsed) || parsed <= 0.0)
            return false;
        value = parsed;
        return true;
    }

    // HOST:PORT with a host of at least one character (no spaces) and a port 1..65535.
    bool ParseServer(const char* text)
    {
        // The last colon separates the port, so a host may contain colons itself: "::1:80" splits
        // into "::1" and 80. A colon in first place means an empty host.
        const char* colon = std::strrchr(text, ':');
        if (colon == nullptr || colon == text || std::strchr(text, ' ') != nullptr)
            return false;
        int port = 0;
        return ParseCount(colon + 1, port) && port <= 65535;
    }

    // HOST[:PORT]: a host of letters, digits, '-' and '.', then nothing but a port 1..65535.
    bool ParseMasterServer(const char* text)
    {
        // The length of the leading run of host characters is also the index of the first
        // character after it. For "localhost:80" that is 9, where the colon must stand; a text
        // that ends there has no port and is accepted.
        const size_t host = std::strspn(text, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.");
        if (host == 0)
            return false;
        if (text[host] == '\0')
            return true;
        int port = 0;
        return text[host] == ':' && ParseCount(text + host + 1, port) && port <= 65535;
    }

    // http://HOST[:PORT] or https://HOST[:PORT]: a host of letters, digits, '-' and '.' (or an
    // IPv6 address in brackets), then nothing but the port.
    bool ParsePurchaseServer(const char* text)
    {
        const char* host = std::strncmp(text, "http://", 7) == 0 ? text + 7 : std::strncmp(text, "https://", 8) == 0 ? text + 8 : nullptr;
        if (host == nullptr)
            return false;
        const char* end = host;
        if (*end == '[')
        {
            end = std::strchr(end, ']');
            // Everything between the brackets must come from the address characters: in
            // "[::1]:443" end is 4 past host, so the run must be 3 long, which "::1" is. This
            // checks the characters only, not the form of the address. Empty brackets fail on end
            // == host + 1.
            if (end == nullptr || end == host + 1 || std::strspn(host + 1, "0123456789abcdefABCDEF:.") != static_cast<size_t>(end - host - 1))
                return false;
            ++end;
        }
        else
        {
            end += std::strspn(host, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.");
            if (end == host)
                return false;
        }
        if (*end == '\0')
            return true;
        int port = 0;
        // Something other than a port after the host fails here, including a path or a lone
        // trailing slash.
        return *end == ':' && ParseCount(end + 1, port) && port <= 65535;
    }
}

bool ParsePlayerRunOptions(int argc, const char* const* argv, PlayerRunOptions& options, std::string& error)
{
    // Starts from the caller's values, so options not named keep them, and work on the copy leaves
    // the caller's struct untouched when a later argument fails. An option given twice ends with
    // its last value.
    PlayerRunOptions parsed = options;
    for (int i = 1; i < argc; ++i)
    {
        const char* name = argv[i];
        if (std::strcmp(name, "-trace-frames") == 0)
        {
            parsed.traceFrames = true;
            continue;
        }
        const bool countOption = std::strcmp(name, "-frames") == 0 || std::strcmp(name, "-screenshot-frame") == 0
            || std::strcmp(name, "-screenshot-every") == 0;
        const bool secondsOption = std::strcmp(name, "-seconds") == 0 || std::strcmp(name, "-fixed-step") == 0;
        const bool pathOption = std::strcmp(name, "-data") == 0;
        // The pointer is both the place the value is stored and, compared with members of parsed
        // further down, the mark of which check applies. A new text option added here gets only
        // the non-empty check unless it has a branch of its own below.
        std::string* fileOption = std::strcmp(name, "-input-script") == 0 ? &parsed.inputScript
                                  : std::strcmp(name, "-record-input") == 0 ? &parsed.recordInput
                                  : std::strcmp(name, "-log-file") == 0     ? &parsed.logFile
                                  : std::strcmp(name, "-audio-wav") == 0    ? &parsed.audioWav
                                  : std::strcmp(name, "-server") == 0       ? &parsed.server
                                  : std::strcmp(name, "-purchase-server") == 0 ? &parsed.purchaseServer
                                  : std::strcmp(name, "-master-server") == 0 ? &parsed.masterServer
                                                                            : nullptr;
        if (!countOption && !secondsOption && !pathOption && fileOption == nullptr)
            continue;
        if (i + 1 >= argc)
        {
            error = FormatString("%s needs a value", name);
            return false;
        }
        // The next argument is taken as the value even if it looks like an option, and the loop
        // then skips it: "-frames -seconds" fails with '-seconds' as the bad number.
        const char* value = argv[++i];
        if (countOption)
        {
            int count = 0;
            if (!ParseCount(value, count))
            {
                error = FormatString("%s needs a whole number of at least 1, not '%s'", name, value);
                return false;
            }
            if (std::strcmp(name, "-frames") == 0)
                parsed.frames = count;
            else if (std::strcmp(name, "-screenshot-frame") == 0)
                parsed.screenshotFrame = count;
            else
                parsed.screenshotEvery = count;
        }
        else if (secondsOption)
        {
            // The conditional picks the field itself, not a copy, so ParseSeconds writes straight
            // into parsed.
            if (!ParseSeconds(value, std::strcmp(name, "-seconds") == 0 ? parsed.seconds : parsed.fixedStep))
            {
                error = FormatString("%s needs a number of seconds above 0, not '%s'", name, value);
                return false;
            }
        }
        else if (fileOption != nullptr)
        {
            if (fileOption == &parsed.server)
            {
                if (!ParseServer(value))
                {
                    error = FormatString("-server needs HOST:PORT (a port of 1 to 65535), not '%s'", value);
                    return false;
                }
            }
            else if (fileOption == &parsed.masterServer)
            {
                if (!ParseMasterServer(value))
                {
                    error = FormatString("-master-server needs HOST or HOST:PORT (a port of 1 to 65535), not '%s'", value);
                    return false;
                }
            }
            else if (fileOption == &parsed.purchaseServer)
            {
                if (!ParsePurchaseServer(value))
                {
                    error = FormatString("-purchase-server needs http://HOST[:PORT] or https://HOST[:PORT], not '%s'", value);
                    return false;
                }
            }
            else if (value[0] == '\0')
            {
                error = FormatString("%s needs a file name", name);
                return false;
            }
            *fileOption = value;
        }
        else
        {
            // Trailing slashes are dropped before the name is compared, so "game/Data//" is stored
            // as "game/Data". The size test keeps a lone "/" from becoming empty. Only the name is
            // checked here, not whether the folder exists.
            std::string folder = value;
            while (folder.size() > 1 && folder.back() == '/')
                folder.pop_back();
            if (GetLastPathComponent(folder) != "Data")
            {
                error = FormatString("-data needs a Data folder (a folder named \"Data\"), not '%s'", value);
                return false;
            }
            parsed.dataFolder = folder;
        }
    }
    // Reached only when every recognised option was valid, which keeps the promise that a failure
    // leaves options unchanged.
    options = parsed;
    return true;
}

bool PlayerHelpRequested(int argc, const char* const* argv)
{
    // Looks at each argument by itself, so a help spelling counts wherever it stands, even in the
    // place of another option's value.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-help") == 0 || std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    return false;
}

const char* PlayerRunOptionsHelp()
{
    // The adjacent literals form one static string, which the caller must not free. The text is
    // not generated from the parser's names, so a changed option has to be edited in both places.
    // The default address and port are only mentioned here; the parser leaves unset fields as they
    // were.
    return "Usage: mirel-player [options]\n"
           "Runs the game (the bundle's Data folder, or the one -data names) until its window closes\n"
           "or a limit below is reached. Without a display it draws off-screen.\n"
           "\n"
           "  -frames N                  end after N frames\n"
           "  -seconds T                 end after T seconds of running (from the first frame)\n"
           "  -screenshot-frame K        write frame K (the first frame is 1) as frameK.png\n"
           "  -screenshot-every N        write every Nth frame the same way\n"
           "  -data PATH                 the Data folder to run (a folder named Data holding mainData)\n"
           "  -trace-frames              log every step of every frame\n"
           "  -input-script FILE         replay the timed touches, keys and text of FILE (below)\n"
           "  -fixed-step SECONDS        real time advances by exactly SECONDS a frame, so runs repeat\n"
           "  -record-input FILE         write what the window delivers as an input script\n"
           "  -log-file FILE             the engine's log goes to FILE instead of standard output\n"
           "  -audio-wav FILE            the audio mix goes to the WAV file FILE\n"
           "  -server HOST:PORT          the game server to connect to (default 127.0.0.1:19128)\n"
           "  -purchase-server URL       http[s]://HOST[:PORT] that verifies in-app purchases (unset:\n"
           "                             no purchase is verified)\n"
           "  -master-server HOST[:PORT] the master server for multiplayer hosts (port 23466 unless\n"
           "                             given; unset: nothing is sent)\n"
           "  -help                      print this and end\n"
           "\n"
           "Input-script lines (window pixels from the top left; frames count as -screenshot-frame):\n"
           "  <frame> down|move|up <finger> <x> <y>\n"
           "  <frame> key <name> down|up     (the input manager's key names)\n"
           "  <frame> text \"<text>\"\n"
           "  <frame> screenshot\n"
           "  <frame> quit\n"
           "\n"
           "Screenshots go to the documents folder ($XDG_DATA_HOME/mirel/Documents). The run ends\n"
           "with status 0, 1 when a screenshot could not be stored, -1 on a malformed option.\n";
}

const PlayerRunOptions& GetPlayerRunOptions()
{
    // Returns a reference to the stored struct, so a holder sees what a later SetPlayerRunOptions
    // assigns. Before the first set it shows the struct's defaults.
    return s_Options;
}

void SetPlayerRunOptions(const PlayerRunOptions& options)
{
    // A plain assignment of several strings without a lock, so it must not overlap with readers on
    // other threads.
    s_Options = options;
}

