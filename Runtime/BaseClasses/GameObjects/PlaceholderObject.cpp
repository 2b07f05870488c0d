/*
 * Stores the two script placeholders: each transfers its base class part first, then its own
 * fields in a fixed order. Remap passes over object references get the base part and the script
 * reference, while the plain value fields are compiled out for them.
 */
#include "Runtime/BaseClasses/GameObjects/PlaceholderObject.h"

#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"

template<class TransferFunction>
void PlaceholderScriptComponent::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    // Stays outside the remap check below because it is an object reference: a remap pass that
    // skipped it would leave it unmapped.
    transfer.Transfer(m_Script, "m_Script");
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
        transfer.Transfer(m_Name, "m_Name");
}

IMPLEMENT_OBJECT_SERIALIZE(PlaceholderScriptComponent)

template<class TransferFunction>
void PlaceholderScript::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        const uint32_t kNotEditable = 16;
        transfer.TransferWithTypeString(m_ExecutionOrder, "m_ExecutionOrder", "SInt32", kNotEditable);
        transfer.TransferWithTypeString(m_PropertiesHash, "m_PropertiesHash", "UInt32", kNotEditable);
        transfer.Transfer(m_ClassName, "m_ClassName", kNotEditable);
        transfer.Transfer(m_Namespace, "m_Namespace", kNotEditable);
        transfer.Transfer(m_AssemblyName, "m_AssemblyName", kNotEditable);
        transfer.Transfer(m_IsEditorScript, "m_IsEditorScript");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(PlaceholderScript)
