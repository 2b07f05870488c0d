#pragma once
// What the WWW bindings make of a script's header array: names at even indices, each followed by
// its value; a later pair with the same name replaces an earlier one and a last unpaired element
// is ignored.
#include "Runtime/Network/WWW.h"

#include <string>
#include <vector>

WWWHeaders PairRequestHeaders(const std::vector<std::string>& texts);
