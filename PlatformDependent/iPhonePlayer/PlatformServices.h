#pragma once
// What the shell and the player use of the platform services, in one include: the touch input
// (iPhoneInputImpl.h), the on-screen keyboard (TouchScreenKeyboard.h), the queue of messages
// native code sends to named game objects (SendMessageQueue.h), the received notifications
// (Notifications.h).
#include "Platform/UIKit/UIApplication.h"
#include "PlatformDependent/iPhonePlayer/Notifications.h"
#include "PlatformDependent/iPhonePlayer/Input/SendMessageQueue.h"
#include "PlatformDependent/iPhonePlayer/Input/TouchScreenKeyboard.h"
#include "PlatformDependent/iPhonePlayer/Input/iPhoneInputImpl.h"

