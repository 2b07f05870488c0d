/*
 * Pushes and pops by moving the depth, which the two refusals keep within 1 to 16.
 */
#include "Runtime/Filters/Mesh/MatrixStack.h"

bool MatrixStack::Push()
{
    if (m_Depth >= kCapacity)
        return false;
    m_Matrices[m_Depth] = m_Matrices[m_Depth - 1];
    ++m_Depth;
    return true;
}

bool MatrixStack::Pop()
{
    if (m_Depth <= 1)
        return false;
    --m_Depth;
    return true;
}
