#pragma once
// What the player runs against the local game-server peer write and read alike: the lines of the
// peer's script (on hearing one command, send another), the login and data synchronisation that
// most runs open with, an input script's taps, the whole numbers of a player log line, and the
// bodies of the frames the peer logged.
//
//   std::ofstream lines(script);
//   PeerScriptLogin(lines, record, PeerScriptCatalogue());
//   PeerScriptEmptySets(lines, {-15, -16, -37, -40, -41});
//   PeerScriptLine(lines, -41, gamepeer::kStateCommand, gamepeer::StateBody(9));
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerData.h"
#include "tools/gamepeer/GamePeerLogin.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace player_process
{
    // One rule of the peer's script: on hearing command `on`, send `command` with `body`.
    inline void PeerScriptLine(std::ostream& lines, int on, int command, const std::vector<uint8_t>& body)
    {
        lines << "on " << on << " send " << command << " " << gamepeer::Hex(body) << "\n";
    }

    // The data catalogue the runs answer with: versions 3 to 7.
    inline gamepeer::DataCatalogue PeerScriptCatalogue()
    {
        gamepeer::DataCatalogue catalogue;
        const int16_t versions[5] = {3, 4, 5, 6, 7};
        for (int i = 0; i < 5; ++i)
            catalogue.versions[i] = versions[i];
        return catalogue;
    }

    // The login answered with the player's record, the catalogue request with the catalogue.
    inline void PeerScriptLogin(std::ostream& lines, const gamepeer::PlayerRecord& record, const gamepeer::DataCatalogue& catalogue)
    {
        PeerScriptLine(lines, gamepeer::kLoginLastCommand, gamepeer::kPlayerRecordCommand, gamepeer::PlayerRecordBody(record));
        PeerScriptLine(lines, gamepeer::kCatalogueCommand, gamepeer::kCatalogueCommand, gamepeer::CatalogueBody(catalogue));
    }

    // Each of the data set requests answered with an empty set.
    inline void PeerScriptEmptySets(std::ostream& lines, std::initializer_list<int> commands)
    {
        for (int command : commands)
            PeerScriptLine(lines, command, command, gamepeer::EmptySetBody());
    }

    // A touch down at (x, y) window pixels on the frame and up again upAfter frames later, as
    // lines of the player's input script.
    inline std::string ScriptedTap(int frame, int x, int y, int upAfter = 1)
    {
        return std::to_string(frame) + " down 0 " + std::to_string(x) + " " + std::to_string(y) + "\n" + std::to_string(frame + upAfter) + " up 0 " +
               std::to_string(x) + " " + std::to_string(y) + "\n";
    }

    // The words of a log line that are whole numbers, in order.
    inline std::vector<int> LogLineNumbers(const std::string& line)
    {
        std::vector<int> numbers;
        std::istringstream in(line);
        std::string word;
        while (in >> word)
        {
            char* end = nullptr;
            const long value = std::strtol(word.c_str(), &end, 10);
            if (end != word.c_str() && *end == '\0')
                numbers.push_back(static_cast<int>(value));
        }
        return numbers;
    }

    // The hex bodies of the frames with the command that the peer logged, in order.
    inline std::vector<std::string> PeerFrameBodies(const std::string& peerOutput, int command)
    {
        std::vector<std::string> bodies;
        const std::string marker = " frame " + std::to_string(command) + " (";
        std::istringstream lines(peerOutput);
        std::string line;
        while (std::getline(lines, line))
        {
            const size_t at = line.find(marker);
            const size_t colon = at == std::string::npos ? std::string::npos : line.find("): ", at);
            if (colon != std::string::npos)
                bodies.push_back(line.substr(colon + 3));
        }
        return bodies;
    }
}
