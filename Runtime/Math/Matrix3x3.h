#pragma once
// 3x3 matrix, column-major: element (row r, column c) is m_Data[3c + r].
#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

class Matrix3x3f
{
public:
    float m_Data[9];

    Matrix3x3f() = default; // uninitialised
    constexpr explicit Matrix3x3f(const float data[9]) : m_Data{}
    {
        for (int i = 0; i < 9; ++i)
            m_Data[i] = data[i];
    }
    explicit Matrix3x3f(const Matrix4x4f& m); // the upper-left 3x3 part

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int i) { return m_Data[i]; }
    const float& operator[](int i) const { return m_Data[i]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetScale(const Vector3f& s);
    // this = this * other
    Matrix3x3f& MultiplyInPlace(const Matrix3x3f& other);
    Matrix3x3f& Transpose();
    // Inverts in place through the 4x4 Gauss-Jordan inverse; a singular matrix becomes all zeros
    // and false is returned.
    bool Invert();
    // Invert, then transpose: the matrix that transforms normals.
    bool InvertTranspose();

    static const Matrix3x3f identity;
};

inline constexpr float kIdentityMatrix3x3Data[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
inline constexpr Matrix3x3f Matrix3x3f::identity(kIdentityMatrix3x3Data); // constant-initialised

void Matrix3x3FromMatrix4x4(Matrix3x3f& out, const Matrix4x4f& m);
// Upper-left 3x3 from m, zero translation, bottom row (0, 0, 0, 1).
void Matrix4x4FromMatrix3x3(const Matrix3x3f& m, Matrix4x4f& out);

// Rotation whose columns are (x, y, z) with z = viewDir normalised, x = up × z, y = z × x.
// A zero direction or an up parallel to it writes the identity and returns false; when the
// axes fail the orthonormality check out is left untouched and false is returned.
bool LookRotationToMatrix(const Vector3f& viewDir, const Vector3f& up, Matrix3x3f& out);
// Rotation turning the unit vector from into the unit vector to (Möller and Hughes), with a
// half turn about a perpendicular axis when they are opposite.
void FromToRotationMatrix(Matrix3x3f& out, const Vector3f& from, const Vector3f& to);
// Euler angles (radians, each in [0, 2π) up to 1e-4) of a rotation qY * qX * qZ. Returns false
// near the poles (x = ±90 degrees), where z is set to 0 and y takes the whole turn.
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& out);
