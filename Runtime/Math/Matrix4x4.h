#pragma once
// 4x4 matrix, column-major: element (row r, column c) is m_Data[4c + r]. Columns 0..2 are the
// basis axes, column 3 the translation; points transform as column vectors and products
// compose right to left (a * b applies b first).
#include "Runtime/Math/Vector3.h"

#include <cstddef>

struct Quaternionf;
class Matrix3x3f;

class Matrix4x4f
{
public:
    float m_Data[16];

    Matrix4x4f() = default; // uninitialised
    constexpr explicit Matrix4x4f(const float data[16]) : m_Data{}
    {
        for (int i = 0; i < 16; ++i)
            m_Data[i] = data[i];
    }
    explicit Matrix4x4f(const Matrix3x3f& m); // as SetFromMatrix3x3

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int i) { return m_Data[i]; }
    const float& operator[](int i) const { return m_Data[i]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    // M * (p, 1), xyz.
    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                        m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                        m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
    }
    // 3x3 part * d.
    Vector3f MultiplyVector3(const Vector3f& d) const
    {
        return Vector3f(m_Data[0] * d.x + m_Data[4] * d.y + m_Data[8] * d.z,
                        m_Data[1] * d.x + m_Data[5] * d.y + m_Data[9] * d.z,
                        m_Data[2] * d.x + m_Data[6] * d.y + m_Data[10] * d.z);
    }

    // Construction: each writes the whole matrix.
    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetScale(const Vector3f& s);
    Matrix4x4f& SetTranslate(const Vector3f& t);
    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // Inverse of SetTR for a unit quaternion: R(conjugate), translation R(conjugate) * -position.
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetPositionAndAxes(const Vector3f& position, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
    // Rows 0..2 of the 3x3 part are a, b, c (the transpose of a basis); zero translation.
    Matrix4x4f& SetBasisRows(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    Matrix4x4f& SetFromMatrix3x3(const Matrix3x3f& m);
    // OpenGL-style projections (clip z from -1 to 1). fovy in degrees.
    Matrix4x4f& SetPerspective(float fovy, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    // this = this * other.
    Matrix4x4f& MultiplyInPlace(const Matrix4x4f& other);
    // this = this * scale(s): columns 0..2 times s.x, s.y, s.z.
    Matrix4x4f& Scale(const Vector3f& s);
    // this = this * translation(t).
    Matrix4x4f& Translate(const Vector3f& t);
    Matrix4x4f& Transpose();
    // Full expansion with every element widened to double.
    double GetDeterminant() const;

    static const Matrix4x4f identity;
};

inline constexpr float kIdentityMatrix4x4Data[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
inline constexpr Matrix4x4f Matrix4x4f::identity(kIdentityMatrix4x4Data); // constant-initialised

// Affine product: 3x3 parts multiplied, out column 3 = a3x3 * b column 3 + a column 3, bottom
// row (0, 0, 0, 1). out may be a or b.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
// Copies 16 floats; destination first (unlike the CopyMatrix4x4 kernel).
void CopyMatrix4x4Scalar(float* destination, const float* source);
// True when every element differs by less than epsilon (so false for any NaN).
bool CompareMatricesApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon);

// General inverse by Gauss-Jordan elimination with partial pivoting. A zero pivot sets
// destination to all zeros and returns false. destination may be source.
bool InvertMatrix4x4Full(const float* source, float* destination);
// Inverse of an affine matrix (bottom row 0, 0, 0, 1 assumed) through the 3x3 adjugate. Fails
// (all zeros, false) when det² of the 3x3 part is below 1e-25. destination must not be source.
bool InvertMatrix4x4Affine(const float* source, float* destination);

enum TransformScaleType
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
};
// Classifies the scale in the 3x3 part by the lengths of columns 0..2. uniformScale is 1, or the
// smallest column length for a uniform scale.
TransformScaleType ComputeTransformScaleType(const Matrix4x4f& m, float& uniformScale, float epsilon);

// Strides in bytes; in and out may be the same array.
void TransformPointsStrided(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count);
void TransformDirectionsStrided(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count);
void TransformDirections(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
