// mirel-masterpeer: the test master server as a program, on 127.0.0.1 only.
//
//   mirel-masterpeer [-port N] [-script FILE]
//
// Prints "master peer listening on 127.0.0.1:PORT", then a line per packet it receives:
// "connected ADDRESS", "register TABLE name=\"NAME\" players=N limit=N port=N ip=FIRST" for a
// row update, "query TABLE" for a query, "received ID from ADDRESS" for anything else. Runs
// until it is stopped (SIGTERM, SIGINT).
//
// Script lines ('#' starts a comment):
//   on <75|76> send <hex bytes>   answer every such request with these bytes instead
//   on <75|76> ignore             answer such requests with nothing
//   refuse <16|22>                refuse every connection with that reason
#include "tools/masterpeer/MasterPeer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
    // Runs the test master server as a console program. The script is applied to the peer first,
    // then the port is bound, and a single loop alternates between serving packets and printing
    // what was newly recorded. The stop flag is the only state shared with the signal handler; the
    // loop checks it once per pass, so a stop ends main normally and the peer is destroyed on the
    // way out.
    volatile std::sig_atomic_t s_Stop = 0;
    void Stop(int) { s_Stop = 1; }

    bool ParseHex(const std::string& text, std::vector<uint8_t>& bytes)
    {
        // Spaces are dropped before pairing, so "4C 01" and "4C01" both give the bytes 0x4C and
        // 0x01. Empty text or an odd number of digits fails.
        std::string digits;
        for (char c : text)
            if (c != ' ')
                digits += c;
        if (digits.empty() || digits.size() % 2 != 0)
            return false;
        for (size_t i = 0; i < digits.size(); i += 2)
        {
            char* end = nullptr;
            const std::string pair = digits.substr(i, 2);
            const long value = std::strtol(pair.c_str(), &end, 16);
            // strtol stops at the first character it can't use, so "4G" leaves end on the G and
            // the text is refused. Pairs read before that are already in bytes; the caller must
            // ignore them on failure.
            if (*end != '\0')
                return false;
            bytes.push_back(static_cast<uint8_t>(value));
        }
        return true;
    }

    // Applies each line to the peer as it is read and stops at the first bad one, so earlier lines
    // have already taken effect when this returns false. A repeated "on" for the same identifier
    // replaces the earlier reply.
    bool ReadScript(const char* path, masterpeer::MasterPeer& peer)
    {
        std::ifstream file(path);
        if (!file)
        {
            std::fprintf(stderr, "cannot read the script %s\n", path);
            return false;
        }
        std::string line;
        int number = 0;
        while (std::getline(file, line))
        {
            // Counted before comments and empty lines are skipped, so the number in an error
            // message matches the line in the file.
            ++number;
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream words(line);
            std::string command;
            words >> command;
            bool ok = false;
            if (command == "on")
            {
                // A missing or non-numeric identifier ends up as 0, which fails the checks for 75
                // and 76 below.
                int identifier = 0;
                std::string action;
                words >> identifier >> action;
                std::string rest;
                std::getline(words, rest);
                std::vector<uint8_t> bytes;
                // Leaves bytes empty, which the peer takes as an order to send nothing. A "send"
                // without bytes is an error instead, because ParseHex refuses empty text.
                if ((identifier == 75 || identifier == 76) && action == "ignore")
                    ok = true;
                else if ((identifier == 75 || identifier == 76) && action == "send")
                    ok = ParseHex(rest, bytes);
                if (ok)
                    peer.SetReply(static_cast<uint8_t>(identifier), bytes);
            }
            else if (command == "refuse")
            {
                int reason = 0;
                words >> reason;
                ok = reason == 16 || reason == 22;
                if (ok)
                    peer.SetRefusal(static_cast<uint8_t>(reason));
            }
            if (!ok)
            {
                std::fprintf(stderr, "%s:%d: cannot read '%s'\n", path, number, line.c_str());
                return false;
            }
        }
        return true;
    }

    void Print(const masterpeer::Received& received)
    {
        const std::string from = received.from.ToString();
        const DatabaseRequest& request = received.request;
        if (received.identifier == ID_NEW_INCOMING_CONNECTION)
            std::printf("connected %s\n", from.c_str());
        else if (received.identifier == ID_DATABASE_QUERY_REQUEST)
            std::printf("query %s\n", request.tableName.c_str());
        else if (received.identifier == ID_DATABASE_UPDATE_ROW)
        {
            std::string name, ip;
            // Cells the request doesn't carry print as 0 or as empty text.
            double players = 0, limit = 0, port = 0;
            for (const DataTableUpdateCell& cell : request.cells)
            {
                if (cell.columnName == "Game name")
                    name = cell.cell.bytes;
                else if (cell.columnName == "Connected players")
                    players = cell.cell.numeric;
                else if (cell.columnName == "Player limit")
                    limit = cell.cell.numeric;
                else if (cell.columnName == "Port")
                    port = cell.cell.numeric;
                else if (cell.columnName == "IP address")
                    ip.assign(cell.cell.bytes.c_str(), strnlen(cell.cell.bytes.c_str(), std::min<size_t>(16, cell.cell.bytes.size())));
            }
            std::printf("register %s name=\"%s\" players=%d limit=%d port=%d ip=%s\n", request.tableName.c_str(), name.c_str(),
                        static_cast<int>(players), static_cast<int>(limit), static_cast<int>(port), ip.c_str());
        }
        else
            std::printf("received %d from %s\n", received.identifier, from.c_str());
        // Flushed per line so that a program reading the output through a pipe sees each event at
        // once.
        std::fflush(stdout);
    }
}

int main(int argc, char** argv)
{
    int port = 0;
    const char* script = nullptr;
    // Options are read in pairs of name and value; a last argument without a partner and unknown
    // names are passed over.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "-port") == 0)
            port = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "-script") == 0)
            script = argv[i + 1];
    }
    // Checked before the cast to 16 bits below, where 65536 would turn into 0 and bind any free
    // port.
    if (port < 0 || port > 65535)
    {
        std::fprintf(stderr, "-port needs 0 to 65535\n");
        return 2;
    }
    masterpeer::MasterPeer peer;
    // Comes before Start, so the scripted replies and refusals are in place before the first
    // client can connect.
    if (script != nullptr && !ReadScript(script, peer))
        return 2;
    if (!peer.Start(static_cast<uint16_t>(port)))
    {
        std::fprintf(stderr, "cannot bind 127.0.0.1:%d\n", port);
        return 1;
    }
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    // Prints the bound port, so with -port 0 a starting program can learn it here. The signal
    // handlers are installed by then, so it may stop the server as soon as it reads this line.
    std::printf("master peer listening on 127.0.0.1:%u\n", peer.GetPort());
    std::fflush(stdout);
    size_t printed = 0;
    while (!s_Stop)
    {
        peer.Service();
        // The peer's list only grows, so printed marks where the new entries begin. They are
        // printed after Service has already answered them.
        for (; printed < peer.GetReceived().size(); ++printed)
            Print(peer.GetReceived()[printed]);
        // The peer has no thread: poll the socket about every millisecond.
        usleep(1000);
    }
    return 0;
}
