#pragma once
// What tests set and read of UIKeyboard beyond its product interface; only tests and the
// implementation include this.
#include "Platform/UIKit/UIKeyboard.h"

// Tests: hidden, empty, not done, default configuration, input shown, no first responder.
void UIKeyboardResetForTests();
