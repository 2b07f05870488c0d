// mirel-gamepeer: the local game-server peer as a program, for player tests and `make play`.
// Listens on 127.0.0.1 only, prints "game peer process <pid>" (so that whoever started it can
// stop it by its id), "game peer listening on 127.0.0.1:<port>" and one line per event
// (connections, every frame received, decoded), and runs until SIGINT or SIGTERM.
//
//   -port N          the port (default 0: any free one)
//   -port-file PATH  also writes the port there (written to a temporary name, then renamed)
//   -key-count N     the key frame's count byte, -128 to 127 (default 3; 0 or negative: fault cases)
//   -key HEX         the key bytes (default 5A3CA7)
//   -no-key          never answers the key request
//   -key-first       sends the key frame on accepting, before reading the game's key request
//   -script PATH     rules, one a line ('#' starts a comment):
//                      on CMD send CMD [HEX]   on every frame with command CMD, send a frame
//                      after MS send CMD [HEX] once per connection, MS ms after the key
//                      on CMD close | after MS close
//                      on CMD key N [HEX] | after MS key N [HEX]   a further key frame (count
//                                        N, key bytes HEX) under the current key; the new key
//                                        holds both ways from the current positions
//   -farm PATH       answers the farm's requests 60 to 74 from a farm kept by the peer, one
//                    line each (GamePeerFarm.h: player, balance, seed, farm, cell, animal,
//                    crop, kind, price, grow, ...); every request is also logged decoded
//   (none of -script, -farm and -table: the peer's own scenario, from the login onto a map,
//   and its game hall with the peer's players at the tables)
//   -seat-delay MS   the own scenario's seat players wait MS ms before each request (1500)
//   -table PATH      serves several game clients at one table (GamePeerTable.h), one line
//                    each: seats N, area ROOM TABLE, kind K, value V, start B,
//                    player ID NAME BALANCE [EXPERIENCE [ICON]],
//                    relay CMD [as CMD] [mover] [keep N] [next] [others] [win],
//                    deal SEAT PIECE...,
//                    reply CMD [at N] [as CMD] [sender|all|others] [bare] [win] : PIECE...
//                    (a piece: hex bytes, or mover, next or self for a player's id),
//                    seat-players GAME, seat-delay MS, server dice|shedding|duel|rummy
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerFarm.h"
#include "tools/gamepeer/GamePeerHall.h"
#include "tools/gamepeer/GamePeerPlay.h"
#include "tools/gamepeer/GamePeerTable.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace
{
volatile std::sig_atomic_t g_Stop = 0;

void OnSignal(int)
{
    g_Stop = 1;
}

bool ParseInt(const std::string& text, long low, long high, long& value)
{
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == 0 && value >= low && value <= high;
}

// One script line into a rule; false with the reason on a malformed line.
bool ParseRule(const std::string& line, gamepeer::Rule& rule, std::string& why)
{
    std::istringstream words(line);
    std::string trigger, when, action;
    words >> trigger >> when >> action;
    long number;
    if (trigger == "on" && ParseInt(when, -128, 255, number))
    {
        rule.trigger = gamepeer::Rule::Trigger::kOnCommand;
        rule.command = static_cast<int8_t>(number);
    }
    else if (trigger == "after" && ParseInt(when, 0, 3600000, number))
    {
        rule.trigger = gamepeer::Rule::Trigger::kAfterKey;
        rule.delayMilliseconds = static_cast<int>(number);
    }
    else
    {
        why = "expected 'on CMD' or 'after MS'";
        return false;
    }
    if (action == "close")
    {
        rule.steps = {gamepeer::Step::Close()};
        return true;
    }
    if (action == "key")
    {
        std::string count, hex, more;
        words >> count;
        while (words >> more)
            hex += more;
        std::vector<uint8_t> bytes;
        if (!ParseInt(count, -128, 127, number) || !gamepeer::ParseHex(hex, bytes) || bytes.size() > 254)
        {
            why = "expected 'key N [HEX]' with N from -128 to 127 and at most 254 key bytes";
            return false;
        }
        rule.steps = {gamepeer::Step::Key(static_cast<int8_t>(number), bytes)};
        return true;
    }
    std::string command, hex, more;
    words >> command;
    while (words >> more)
        hex += more;
    std::vector<uint8_t> body;
    if (action != "send" || !ParseInt(command, -128, 255, number) || !gamepeer::ParseHex(hex, body) || body.size() > gamepeer::kMaxBody)
    {
        why = "expected 'send CMD [HEX]', 'key N [HEX]' or 'close'";
        return false;
    }
    rule.steps = {gamepeer::Step::Send(static_cast<int8_t>(number), body)};
    return true;
}

// The process id, for a test that started the peer through a shell and stops it by its id.
void PrintProcess()
{
    std::printf("game peer process %ld\n", static_cast<long>(getpid()));
}

int Usage(const std::string& why)
{
    std::fprintf(stderr, "mirel-gamepeer: %s\nusage: mirel-gamepeer [-port N] [-port-file PATH] [-key-count N] [-key HEX] [-no-key] [-key-first] [-script PATH] [-farm PATH] [-table PATH]\n", why.c_str());
    return 2;
}
}

int main(int argc, char** argv)
{
    gamepeer::Options options;
    std::unique_ptr<gamepeer::TableOptions> table;
    std::string portFile;
    std::shared_ptr<gamepeer::FarmServer> farmServer;
    bool scripted = false;
    int seatDelay = gamepeer::kHallSeatDelayMilliseconds;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        long number;
        if (option == "-no-key")
            options.sendKey = false;
        else if (option == "-key-first")
            options.keyFirst = true;
        else if (!hasValue)
            return Usage("'" + option + "' is not an option or lacks its value");
        else if (option == "-port")
        {
            if (!ParseInt(argv[++i], 0, 65535, number))
                return Usage("the port must be 0 to 65535");
            options.port = static_cast<uint16_t>(number);
        }
        else if (option == "-seat-delay")
        {
            if (!ParseInt(argv[++i], 0, 600000, number))
                return Usage("the seat players' delay must be 0 to 600000 ms");
            seatDelay = static_cast<int>(number);
        }
        else if (option == "-port-file")
            portFile = argv[++i];
        else if (option == "-key-count")
        {
            if (!ParseInt(argv[++i], -128, 127, number))
                return Usage("the key count must be -128 to 127");
            options.keyCount = static_cast<int8_t>(number);
        }
        else if (option == "-key")
        {
            if (!gamepeer::ParseHex(argv[++i], options.keyBytes) || options.keyBytes.size() > 254)
                return Usage("the key must be hexadecimal bytes, at most 254");
        }
        else if (option == "-script")
        {
            std::ifstream script(argv[++i]);
            if (!script)
                return Usage(std::string("cannot read the script ") + argv[i]);
            scripted = true;
            std::string line;
            for (int lineNumber = 1; std::getline(script, line); ++lineNumber)
            {
                const size_t comment = line.find('#');
                if (comment != std::string::npos)
                    line.resize(comment);
                if (line.find_first_not_of(" \t\r") == std::string::npos)
                    continue;
                gamepeer::Rule rule;
                std::string why;
                if (!ParseRule(line, rule, why))
                    return Usage("script line " + std::to_string(lineNumber) + ": " + why);
                options.rules.push_back(rule);
            }
        }
        else if (option == "-farm")
        {
            std::ifstream file(argv[++i]);
            if (!file)
                return Usage(std::string("cannot read the farm ") + argv[i]);
            gamepeer::FarmOptions farm;
            std::string line;
            for (int lineNumber = 1; std::getline(file, line); ++lineNumber)
            {
                const size_t comment = line.find('#');
                if (comment != std::string::npos)
                    line.resize(comment);
                if (line.find_first_not_of(" \t\r") == std::string::npos)
                    continue;
                std::string why;
                if (!gamepeer::ParseFarmLine(line, farm, why))
                    return Usage("farm line " + std::to_string(lineNumber) + ": " + why);
            }
            farmServer = std::make_shared<gamepeer::FarmServer>(farm);
            for (gamepeer::Rule& rule : gamepeer::FarmRules(farmServer))
                options.rules.push_back(rule);
        }
        else if (option == "-table")
        {
            std::ifstream file(argv[++i]);
            if (!file)
                return Usage(std::string("cannot read the table ") + argv[i]);
            table = std::make_unique<gamepeer::TableOptions>();
            std::string line;
            for (int lineNumber = 1; std::getline(file, line); ++lineNumber)
            {
                const size_t comment = line.find('#');
                if (comment != std::string::npos)
                    line.resize(comment);
                if (line.find_first_not_of(" \t\r") == std::string::npos)
                    continue;
                std::string why;
                if (!gamepeer::ParseTableLine(line, *table, why))
                    return Usage("table line " + std::to_string(lineNumber) + ": " + why);
            }
        }
        else
            return Usage("unknown option '" + option + "'");
    }

    // Neither a script, a farm nor a table: the peer's own scenario (GamePeerPlay.h).
    if (!scripted && !farmServer && !table)
        options.rules = gamepeer::PlayRules();

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);

    // One game client at a time, or several at one table.
    std::unique_ptr<gamepeer::Peer> single;
    std::unique_ptr<gamepeer::TablePeer> several;
    const auto log = [](const std::string& line) {
        std::printf("game peer: %s\n", line.c_str());
        std::fflush(stdout);
    };
    std::string error;
    bool started;
    uint16_t port;
    if (!scripted && !farmServer && !table)
    {
        // The own scenario's hall and its tables (GamePeerHall.h).
        several = std::make_unique<gamepeer::TablePeer>(options, gamepeer::HallTables(seatDelay));
        several->SetLog(log);
        started = several->Start(&error);
        port = several->Port();
    }
    else if (table)
    {
        table->connection = options;
        several = std::make_unique<gamepeer::TablePeer>(*table);
        several->SetLog(log);
        started = several->Start(&error);
        port = several->Port();
    }
    else
    {
        single = std::make_unique<gamepeer::Peer>(options);
        single->SetLog(log);
        if (farmServer)
            farmServer->SetLog(log);
        started = single->Start(&error);
        port = single->Port();
    }
    if (!started)
    {
        std::fprintf(stderr, "mirel-gamepeer: %s\n", error.c_str());
        return 1;
    }
    if (!portFile.empty())
    {
        const std::string temporary = portFile + ".tmp";
        FILE* file = std::fopen(temporary.c_str(), "w");
        if (!file || std::fprintf(file, "%u\n", port) < 0 || std::fclose(file) != 0 ||
            std::rename(temporary.c_str(), portFile.c_str()) != 0)
        {
            std::fprintf(stderr, "mirel-gamepeer: cannot write the port file %s\n", portFile.c_str());
            return 1;
        }
    }
    PrintProcess();
    std::printf("game peer listening on 127.0.0.1:%u\n", port);
    std::fflush(stdout);
    sigset_t none;
    sigemptyset(&none);
    while (!g_Stop)
        sigsuspend(&none);
    if (single)
        single->Stop();
    if (several)
        several->Stop();
    std::printf("game peer stopped\n");
    return 0;
}
