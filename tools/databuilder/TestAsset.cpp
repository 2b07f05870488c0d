/*
 * Implements a small serialised asset whose loads can be counted, and its entry into the class
 * tables. RegisterTestAssetClass puts RegisterClass into the callback table; NewTestAsset creates
 * an object by class ID and passes on null if creation fails.
 */
#include "tools/databuilder/TestAsset.h"

#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"

std::atomic<int> TestAsset::s_AfterLoadCount { 0 };
std::atomic<int> TestAsset::s_LoadingThreadCount { 0 };

TestAsset::TestAsset(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
    , m_Numbers(kMemBaseObject)
{
}

void TestAsset::AfterLoad(AfterLoadMode mode)
{
    // A mode outside 0 to 8 has no slot in m_AfterLoadCalls, yet the shared count still rises.
    if (mode >= 0 && mode < 9)
        ++m_AfterLoadCalls[mode];
    ++s_AfterLoadCount;
}

template<class TransferFunction>
void TestAsset::Transfer(TransferFunction& transfer)
{
    // The base fields come first; this order is the order of the fields in the serialised data.
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_Other, "m_Other");
    transfer.Transfer(m_Numbers, "m_Numbers");
}

IMPLEMENT_OBJECT_SERIALIZE(TestAsset)

void TestAsset::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(NamedObject)) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(NamedObject), "TestAsset", sizeof(TestAsset), &ProduceObject<TestAsset>, false);
}

void RegisterTestAssetClass()
{
    ::RegisterClass(kTestAssetClassID, &TestAsset::RegisterClass, nullptr, nullptr, nullptr);
}

TestAsset* NewTestAsset(int32_t value)
{
    TestAsset* asset = static_cast<TestAsset*>(CreateObjectOfClass(kTestAssetClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (asset != nullptr)
        asset->m_Value = value;
    return asset;
}
