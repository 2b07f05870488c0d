#pragma once
// The game's native plug-in entry points, called from its scripts through platform invoke under
// these exact names (registered by the start-up registration). C calling convention; strings
// are NUL-terminated UTF-8.
//
// The SMS entry points drive SMSView, "_purchaseItem" StoreView (main thread, like UIKit). A
// null string argument is taken as the text "nil".

extern "C" {
void _SMSsend(const char* number, const char* text, int mode);
int _unpause();
int _checkRotation();
void _back();
void _Send();
void _purchaseItem(const char* product, const char* user, const char* gameID);
int _getProvider();
// A new copy of the bundle's agent text each call ("0" without an agent resource), which the
// caller owns (standard allocator).
char* _getAgent();
}
