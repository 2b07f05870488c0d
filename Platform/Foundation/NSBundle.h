#pragma once
// Stand-in for the one service of the platform's bundle class the shell uses: the folder of the
// application bundle. On this system the bundle is the folder that holds the executable.
#include <string>

// Absolute path of the main bundle's folder, without a trailing slash; "." when unknown.
std::string GetMainBundlePath();
