#pragma once
// How an engine class implements the four transfer operations of Object with one routine.
//
// In the class body (public section):
//     DECLARE_OBJECT_SERIALIZE()
// In the class's .cpp, after including "Runtime/Serialize/TransferFunctions.h":
//     template<class TransferFunction>
//     void MyClass::Transfer(TransferFunction& transfer)
//     {
//         BaseClass::Transfer(transfer);                    // the base class's fields first
//         transfer.Transfer(m_Speed, "m_Speed");
//         ...
//     }
//     IMPLEMENT_OBJECT_SERIALIZE(MyClass)
//
// IMPLEMENT_OBJECT_SERIALIZE instantiates the routine for the four kinds (so derived classes in
// other files can call it) and defines the four operations; the type-tree operation roots the
// tree at "Base" with the class name as its type. Needs only the forward declarations of the
// transfer kinds (Object.h has them).

#define DECLARE_OBJECT_SERIALIZE() \
    void TransferWrite(BinaryWriteTransfer& transfer) override; \
    void TransferRead(BinaryReadTransfer& transfer) override; \
    void TransferRemapPPtr(RemapTransfer& transfer) override; \
    void TransferTypeTree(TypeTreeTransfer& transfer) override; \
    template<class TransferFunction> \
    void Transfer(TransferFunction& transfer);

#define IMPLEMENT_OBJECT_SERIALIZE(ClassName) \
    template void ClassName::Transfer(BinaryWriteTransfer& transfer); \
    template void ClassName::Transfer(BinaryReadTransfer& transfer); \
    template void ClassName::Transfer(RemapTransfer& transfer); \
    template void ClassName::Transfer(TypeTreeTransfer& transfer); \
    void ClassName::TransferWrite(BinaryWriteTransfer& transfer) { Transfer(transfer); } \
    void ClassName::TransferRead(BinaryReadTransfer& transfer) { Transfer(transfer); } \
    void ClassName::TransferRemapPPtr(RemapTransfer& transfer) { Transfer(transfer); } \
    void ClassName::TransferTypeTree(TypeTreeTransfer& transfer) \
    { \
        transfer.BeginTransfer("Base", GetClassName().c_str(), this, 0); \
        Transfer(transfer); \
        transfer.EndTransfer(); \
    }
