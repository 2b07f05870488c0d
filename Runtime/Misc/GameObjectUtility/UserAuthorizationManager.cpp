/*
 * Runs one permission request at a time. A request records its modes and an operation, Update
 * keeps the dialog object in step with that pending state, and the reply grants or drops the modes
 * and wakes the waiting coroutine. Pending means that the requested modes are not zero, so
 * clearing them is what finishes the operation.
 */
#include "Runtime/Misc/GameObjectUtility/UserAuthorizationManager.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Utilities/Logging/Logging.h"

// Done once no request is pending.
class UserAuthorizationManagerOperation : public AsyncOperation
{
public:
    explicit UserAuthorizationManagerOperation(const UserAuthorizationManager& manager) : m_Manager(manager) {}
    bool IsFinished() override { return !m_Manager.IsRequestPending(); }
    float GetProgress() override { return 0.0f; }

private:
    const UserAuthorizationManager& m_Manager;
};

namespace
{
    // Done from the start.
    class UserAuthorizationManagerErrorOperation : public AsyncOperation
    {
    public:
        bool IsFinished() override { return true; }
        float GetProgress() override { return 0.0f; }
    };

    // Hide flag of an object that is not shown to the user.
    constexpr uint32_t kHideInHierarchy = 1;
}

AsyncOperation* UserAuthorizationManager::RequestUserAuthorization(uint32_t modes)
{
    if (IsRequestPending())
    {
        ErrorString("A RequestUserAuthorization is already pending.");
        return new UserAuthorizationManagerErrorOperation();
    }
    // Granted starts at 3, so modes 1, 2 or 3 finish at once, while 4 fails the test (3 & 4 is 0)
    // and becomes pending; an allowed reply then makes granted 7. Modes 0 always pass, so a
    // pending request is never zero.
    if (HasUserAuthorization(modes))
        return new UserAuthorizationManagerErrorOperation();

    m_RequestedModes = modes;
    m_PendingOperation = new UserAuthorizationManagerOperation(*this);
    // The manager's own reference beside the caller's, released after the reply; the operation
    // survives a caller that lets go early.
    m_PendingOperation->Retain();
    return m_PendingOperation;
}

void UserAuthorizationManager::ReplyToUserAuthorizationRequest(bool allowed)
{
    if (allowed)
        m_GrantedModes |= m_RequestedModes;
    // Cleared before the coroutine runs, so that it sees a finished operation and may request
    // again.
    m_RequestedModes = 0;
    if (m_PendingOperation != nullptr)
    {
        UserAuthorizationManagerOperation* operation = m_PendingOperation;
        // Detached first: a new request made inside the coroutine stores its own operation in the
        // member, which must not be overwritten or released here.
        m_PendingOperation = nullptr;
        operation->InvokeCoroutine();
        operation->Release();
    }
}

Component* UserAuthorizationManager::Update()
{
    // Looked up again each time: something else may have destroyed it.
    Object* found = m_DialogInstanceID != 0 ? Object::FindByInstanceID(m_DialogInstanceID) : nullptr;
    GameObject* dialog = found != nullptr && found->IsDerivedFrom(ClassID(GameObject)) ? static_cast<GameObject*>(found) : nullptr;
    if (IsRequestPending())
    {
        if (dialog == nullptr)
        {
            dialog = &CreateGameObject("", "Transform", "UserAuthorizationDialog", nullptr);
            dialog->SetHideFlags(kHideInHierarchy);
            m_DialogInstanceID = dialog->GetInstanceID();
        }
        return dialog->FindComponentOfClass(ClassID(MonoBehaviour));
    }
    if (dialog != nullptr)
    {
        // Forgotten before the destruction, so callbacks that reach Update again do not destroy
        // the same object twice.
        m_DialogInstanceID = 0;
        DestroyObjectWithChecks(dialog);
    }
    return nullptr;
}

UserAuthorizationManager& GetUserAuthorizationManager()
{
    static UserAuthorizationManager manager;
    return manager;
}
