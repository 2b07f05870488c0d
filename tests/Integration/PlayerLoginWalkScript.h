#pragma once
// Input-script lines of a player test that logs in as a new player and walks onto the world
// map's selected place (the garden): the name and password typed, the first server tapped, the
// look confirmed (its screen stands from about frame 80 on), the place entered (frame 290; the
// garden's map is up by frame 350). The test adds its own lines by frame.
#include <map>
#include <string>
#include <vector>

namespace player_login_walk
{
using ScriptLines = std::multimap<int, std::string>;

// A tap of finger 0 at (x, y) in window pixels, held for `hold` frames.
inline void ScriptTap(ScriptLines& lines, int frame, int x, int y, int hold = 2)
{
    const std::string point = " 0 " + std::to_string(x) + " " + std::to_string(y);
    lines.emplace(frame, "down" + point);
    lines.emplace(frame + hold, "up" + point);
}

// The login walk, the test's own lines and a screenshot at each of `shots`, as a script.
inline std::string LoginWalkScript(ScriptLines lines, const std::vector<int>& shots)
{
    for (const auto& [frame, line] : ScriptLines{{20, "text \"Mira\""}, {25, "key return down"}, {26, "key return up"},
                                                 {40, "text \"pw1\""}, {45, "key return down"}, {46, "key return up"}})
        lines.emplace(frame, line);
    ScriptTap(lines, 60, 480, 300);
    ScriptTap(lines, 140, 480, 600);
    ScriptTap(lines, 290, 720, 256);
    for (int shot : shots)
        lines.emplace(shot, "screenshot");
    std::string script;
    for (const auto& [frame, line] : lines)
        script += std::to_string(frame) + " " + line + "\n";
    return script;
}
}
