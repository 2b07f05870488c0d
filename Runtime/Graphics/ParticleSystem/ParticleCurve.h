#pragma once
// ParticleCurve: every scalar a particle module varies over a particle's life or the system's
// cycle. A constant, a keyframe curve, a random blend of two curves or of two constants, each
// times a scale. Curves over [0, 1] with at most three keys can also be held as two fitted cubic
// pieces (TwoPieceCubic) for fast evaluation and closed-form integrals; PiecewiseCubic (up to
// eight pieces) integrates any curve for the bounds prediction.
//
// Evaluation of a keyframe curve writes the curve's segment cache, so a ParticleCurve is used by
// one thread at a time (its system's update job, otherwise the main thread).
#include "Runtime/Animation/Curves/AnimationCurve.h"

#include <cstdint>

// Two cubic pieces over [0, 1]: piece 0 in x up to the split, piece 1 in u = x - split beyond.
// 40 bytes.
struct TwoPieceCubic
{
    float coeff[2][4];          // a, b, c, d of each piece: ((a*u + b)*u + c)*u + d
    float split;                // 1.0 with fewer than three keys
    float integralAtSplit;      // only the double-integral form uses it

    // Piece 0 up to the split, piece 1 beyond. Both are computed and one is selected: ages
    // arrive in no order, and a mispredicted branch costs more than the second polynomial.
    float Evaluate(float x) const
    {
        const float u = x - split;
        const float p0 = ((coeff[0][0] * x + coeff[0][1]) * x + coeff[0][2]) * x + coeff[0][3];
        const float p1 = coeff[1][3] + u * (coeff[1][2] + u * (coeff[1][1] + u * coeff[1][0]));
        return x <= split ? p0 : p1;
    }
    // Forms after Integrate / DoubleIntegrate: the integral (double integral) from 0 to x.
    float EvaluateIntegral(float x) const;
    float EvaluateDoubleIntegral(float x) const;

    // False (nothing written) when the curve is not fittable (IsCurveFittable).
    static bool Fit(TwoPieceCubic& cubic, const AnimationCurve& curve, float scale);
    static void Integrate(TwoPieceCubic& cubic);
    static void DoubleIntegrate(TwoPieceCubic& cubic);
    // On the integral form: the (min, max) of the integral over [0, 1], starting from (0, 0).
    static void FindIntegralRange(const TwoPieceCubic& cubic, float& outMin, float& outMax);
    // On the double-integral form: sampled at 0.05, 0.10 .. 1.00, starting from (0, 0).
    static void FindDoubleIntegralRange(const TwoPieceCubic& cubic, float& outMin, float& outMax);
};

// Up to eight cubic pieces, each in its own local time u = x - start of the piece. Piece i runs
// from T[i-1] (0 for the first) to T[i]; the last piece ends at 1.01.
struct PiecewiseCubic
{
    enum { kMaxPieces = 8 };

    float coeff[kMaxPieces][4];     // a, b, c, d
    float integral[kMaxPieces];     // A[i]: integral from 0 to the start of piece i
    float doubleIntegral[kMaxPieces]; // B[i]: double integral from 0 to the start of piece i
    float endTime[kMaxPieces];      // T[i]
    int32_t count;                  // 1..8

    // A curve needing more than eight pieces (more than seven keys, or eight keys not spanning
    // [0, 1]) gets eight pieces instead: its key segments over [0, 1], with the neighbours that
    // are shortest together merged into one cubic through the curve's values and slopes at the
    // merged ends (held constant outside the keys). Always true.
    static bool Fit(PiecewiseCubic& cubic, const AnimationCurve& curve, float scale);
    static void ComputeIntegrals(PiecewiseCubic& cubic);
    static void ComputeDoubleIntegrals(PiecewiseCubic& cubic);
    static void Integrate(PiecewiseCubic& cubic);
    static void DoubleIntegrate(PiecewiseCubic& cubic);
    // The forms after Integrate / DoubleIntegrate; 1.0 beyond the last piece's end.
    float EvaluateIntegral(float x) const;
    float EvaluateDoubleIntegral(float x) const;
    // (min, max) over the normalized age [0, 1], starting from (0, 0). The last piece's search
    // stops at 1.0, not at its end 1.01.
    static void FindIntegralRange(const PiecewiseCubic& cubic, float& outMin, float& outMax);
    static void FindDoubleIntegralRange(const PiecewiseCubic& cubic, float& outMin, float& outMax);
};

// More than three keys: false; fewer than two: true; otherwise the keys must span [0, 1]
// (within 1e-4).
bool IsCurveFittable(const AnimationCurve& curve);

// Real roots of a*x^3 + b*x^2 + c*x + d = 0 into roots (0..3 of them); their count.
int SolveCubic(double a, double b, double c, double d, float roots[3]);

inline void ExpandRange(float& minimum, float& maximum, float v)
{
    minimum = v < minimum ? v : minimum;
    maximum = v > maximum ? v : maximum;
}

// Widens (minimum, maximum) by every value the curve takes between its first and last key.
void GetCurveValueRange(float& minimum, float& maximum, const AnimationCurve& curve);

enum ParticleCurveMode : int16_t
{
    kParticleCurveConstant = 0,
    kParticleCurveCurve = 1,
    kParticleCurveRandomBetweenCurves = 2,
    kParticleCurveRandomBetweenConstants = 3,
};

class ParticleCurve
{
public:
    // Scale 1, mode 0, not fitted; the maximum curve the constant 1, the minimum curve the
    // constant 0 (keys at 0 and 1, clamped at both ends), both fitted.
    ParticleCurve();
    // Copies take the keys into new storage (AnimationCurve's own copy).
    ParticleCurve(const ParticleCurve&) = default;
    ParticleCurve& operator=(const ParticleCurve&) = default;

    // The value at normalized time x for the random factor r in [0, 1). A mode outside 0..3
    // gives the scale.
    float Evaluate(float x, float r)
    {
        // The fitted curve modes first, with one test of the mode: the path a module's pass
        // takes per particle.
        if (fitted && static_cast<uint32_t>(mode - kParticleCurveCurve) <= 1u)
            return r * fittedMax.Evaluate(x) + (1.0f - r) * fittedMin.Evaluate(x);
        switch (mode)
        {
        case kParticleCurveRandomBetweenConstants:
            return r * scale * FirstValue(maxCurve) + (1.0f - r) * scale * FirstValue(minCurve);
        case kParticleCurveCurve:
        case kParticleCurveRandomBetweenCurves:
            if (mode == kParticleCurveCurve)
                return scale * maxCurve.Evaluate(x);
            return r * scale * maxCurve.Evaluate(x) + (1.0f - r) * scale * minCurve.Evaluate(x);
        default:
            return scale;
        }
    }

    // The curve gets exactly the keys (0, v) and (1, v), and cubic is refitted with scale 1.
    static void SetConstantCurve(AnimationCurve& curve, TwoPieceCubic& cubic, float v);

    // From (+inf, -inf): the maximum curve's range, the minimum curve's too in modes 2 and 3,
    // both ends times the scale (not reordered for a negative scale).
    void GetValueRange(float& outMin, float& outMax) const;
    // (min, max) of the first and second integral over the normalized age [0, 1].
    void GetIntegralRange(float& outMin, float& outMax) const;
    void GetDoubleIntegralRange(float& outMin, float& outMax) const;
    // The maximum curve fitted into first, the minimum curve (modes 2 and 3) or the maximum
    // curve again into second, both with scale s.
    void BuildPiecewisePair(PiecewiseCubic& first, PiecewiseCubic& second, float s, int curveMode) const;

    TwoPieceCubic fittedMax;
    TwoPieceCubic fittedMin;
    float scale;
    int16_t mode;
    uint8_t fitted;             // modes 1 and 2 evaluate the fitted pieces (scale included)
    AnimationCurve maxCurve;
    AnimationCurve minCurve;

private:
    static float FirstValue(const AnimationCurve& curve) { return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f; }
};
