#pragma once
// The user's permission for access modes (one bit per mode) and the request for more. While a
// request is pending, a hidden game object with the engine's authorization dialog script exists
// so that the dialog gets GUI events; the dialog's answer grants the requested modes and
// completes the request's operation. On this platform both mode bits start granted. Main thread
// only.
#include "Runtime/Misc/AsyncOperation.h"

#include <cstdint>

class Component;
class UserAuthorizationManagerOperation;

class UserAuthorizationManager
{
public:
    // An operation the caller owns one reference of: done when no dialog is needed, when a
    // request was already pending (logged), or once the dialog answered.
    AsyncOperation* RequestUserAuthorization(uint32_t modes);
    // Every bit of modes is granted.
    bool HasUserAuthorization(uint32_t modes) const { return (m_GrantedModes & modes) == modes; }
    // The dialog's answer: allowed grants the requested modes; the request ends either way.
    void ReplyToUserAuthorizationRequest(bool allowed);
    // The modes of the pending request; 0 without one.
    uint32_t GetRequestedModes() const { return m_RequestedModes; }
    bool IsRequestPending() const { return m_RequestedModes != 0; }

    // Before GUI events are delivered: makes the dialog object while a request is pending and
    // answers its script component (or null); destroys it once no request is pending.
    Component* Update();

private:
    uint32_t m_GrantedModes = 3;
    uint32_t m_RequestedModes = 0;
    UserAuthorizationManagerOperation* m_PendingOperation = nullptr;
    int32_t m_DialogInstanceID = 0;
};

UserAuthorizationManager& GetUserAuthorizationManager();
