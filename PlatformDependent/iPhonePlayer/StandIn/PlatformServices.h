#pragma once
// Stand-in for what the player uses of the platform services: the touch input (iPhoneInput.h),
// the on-screen keyboard (TouchScreenKeyboard.h), the queue of messages native code sends to named
// game objects (SendMessageQueue.h), the received notifications (Notifications.h).
// The platform-services area replaces this file.
#include "Platform/UIKit/UIApplication.h"
#include "PlatformDependent/iPhonePlayer/Notifications.h"
#include "PlatformDependent/iPhonePlayer/SendMessageQueue.h"
#include "PlatformDependent/iPhonePlayer/TouchScreenKeyboard.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

