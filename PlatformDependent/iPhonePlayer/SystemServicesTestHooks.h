#pragma once
// What tests set and read of SystemServices beyond its product interface; only tests and the
// implementation include this.
#include "PlatformDependent/iPhonePlayer/SystemServices.h"

// Every text OpenURL was given, oldest first; ClearOpenedURLsForTests forgets them.
std::vector<std::string> GetOpenedURLsForTests();
void ClearOpenedURLsForTests();
