#pragma once
// MemoryStream: the kit's byte stream over memory. Mesh cooking writes into an owned stream that
// grows (by 4096 bytes, or twice the write when it is larger); mesh creation reads cooked bytes
// from a stream that borrows the caller's bytes, never writes into them and never releases them. Reads are bounded by the
// capacity (not the written length) and leave the position where it was when they do not fit.
// One thread at a time (the loading thread cooks into its own streams).
#include "Platform/PhysX/PhysicsKit.h"

#include <cstddef>
#include <cstdint>

class MemoryStream final : public PhysicsStream
{
public:
    // With data: borrows size bytes (not owned, the capacity is size). Without: owns a new
    // buffer of size bytes (engine memory, label "File", 16-byte aligned). Position and
    // length start at 0.
    explicit MemoryStream(const void* data = nullptr, int size = 0);
    ~MemoryStream() override;
    MemoryStream(MemoryStream&& other) noexcept;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    MemoryStream& operator=(MemoryStream&&) = delete;

    uint8_t ReadByte() override;
    uint16_t ReadWord() override;
    uint32_t ReadDword() override;
    float ReadFloat() override;
    double ReadDouble() override;
    bool ReadBytes(void* out, size_t count) override;
    MemoryStream& StoreByte(uint8_t value) override;
    MemoryStream& StoreWord(uint16_t value) override;
    MemoryStream& StoreDword(uint32_t value) override;
    MemoryStream& StoreFloat(float value) override;
    MemoryStream& StoreDouble(double value) override;
    // A write past what an int length can hold is refused (logged, nothing changes).
    MemoryStream& StoreBytes(const void* data, size_t count) override;

    bool OwnsBuffer() const { return m_OwnsBuffer; }
    int GetPosition() const { return m_Position; }
    int GetLength() const { return m_Length; }
    int GetCapacity() const { return m_Capacity; }
    const uint8_t* GetBuffer() const { return m_Buffer; }

private:
    template<class T>
    T ReadValue();
    template<class T>
    MemoryStream& StoreValue(T value);

    bool m_OwnsBuffer;
    int m_Position = 0;
    int m_Length = 0;
    int m_Capacity = 0;
    uint8_t* m_Buffer = nullptr;
};

// An empty owned stream; deleted through its virtual destructor.
PhysicsStream* ConstructMemoryStream();

// The kit's SDK object that makes meshes from cooked streams, made on first use and kept for the
// whole process (meshes destroyed during exit still release into it). Main thread only.
PhysicsSDK* GetPhysicsSDK();
