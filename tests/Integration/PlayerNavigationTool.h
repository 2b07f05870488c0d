#pragma once
// The navigation commands of the player's test build (PlayerScriptDouble.cpp). A level cannot
// hold a navigation mesh or agent, so these make them in code:
//   nav-mesh <tile file>       reads baked Detour tile bytes (a path relative to the Data folder),
//                              makes a NavMesh of them and installs it through the level's
//                              NavMeshSettings: "nav-mesh loaded" or "nav-mesh failed <why>"
//   nav-agent <object> <x> <y> <z> <stopping distance>
//                              adds a NavMeshAgent to the named game object and sets the
//                              destination: "nav-agent <object> handle <h> destination <x> <y> <z>
//                              ok <0|1>"
//   nav-watch <object>         from this frame on, "nav-position <x> <y> <z>" every frame (the
//                              object's position after the frame's navigation step)
#include <string>
#include <vector>

// True when name is a navigation command; reply (may be empty) is what to print.
bool RunNavigationCommand(const std::string& name, const std::string& argument, std::string& reply);
// The lines to print for this frame.
std::vector<std::string> NavigationFrameLines();
