#pragma once
// The particle commands of the player's test build (PlayerScriptDouble.cpp). A level cannot hold
// a particle system, so these make one in code:
//   particle-system <object> <vx> <vy> <distance> <rate> <lifetime>
//                              a new game object of that name in front of the first on-screen
//                              camera (at the viewport point vx, vy, distance units deep), with a
//                              playing ParticleSystem (cone, rate per second, lifetime, start
//                              speed 1, emitting along the camera's up, colour and size over
//                              lifetime on) and a ParticleSystemRenderer with a vertex-colour
//                              material: "particle-system <object> ok" or "... failed <why>"
//   particle-watch <object>    from this frame on, "particles <object> <count> screen <x0> <y0>
//                              <x1> <y1>" every frame: the live particles and the renderer's
//                              world bounds on screen (pixels from the bottom left)
//   world-particles <floor>    over the floor, a particle system shooting down in world
//                              collision mode and a legacy emitter with an animator (gravity)
//                              and a world collider; from this frame on "world-particles lowest
//                              <y> sparks <n> drops <m>" every frame
#include <string>
#include <vector>

// True when name is a particle command; reply (may be empty) is what to print.
bool RunParticleCommand(const std::string& name, const std::string& argument, std::string& reply);
// The lines to print for this frame.
std::vector<std::string> ParticleFrameLines();
