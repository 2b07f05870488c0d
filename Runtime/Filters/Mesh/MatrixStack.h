#pragma once
// A fixed-capacity stack of 4x4 matrices for the script drawing calls (the script layer keeps
// three: model-view, projection and texture). A new stack holds the identity at depth 1.
#include "Runtime/Math/Matrix4x4.h"

class MatrixStack
{
public:
    static constexpr int kCapacity = 16;

    MatrixStack() { m_Matrices[0] = Matrix4x4f::identity; }

    // Copies the top into a new slot; false (nothing changes) when all 16 slots are in use.
    bool Push();
    // Drops the top; false (nothing changes) at depth 1, so the stack always has a top.
    bool Pop();
    Matrix4x4f& GetMatrix() { return m_Matrices[m_Depth - 1]; }
    const Matrix4x4f& GetMatrix() const { return m_Matrices[m_Depth - 1]; }
    void SetMatrix(const Matrix4x4f& matrix) { m_Matrices[m_Depth - 1] = matrix; }
    int GetDepth() const { return m_Depth; }

private:
    Matrix4x4f m_Matrices[kCapacity];
    int m_Depth = 1;
};
