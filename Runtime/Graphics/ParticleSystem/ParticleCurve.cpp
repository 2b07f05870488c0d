/*
 * Turns animation curves into cubic pieces whose integrals can be evaluated directly, and finds
 * the ranges of curve values and integrals. TwoPieceCubic serves short curves spanning 0 to 1,
 * PiecewiseCubic the general case, merging pieces when its arrays are too small. Fit writes plain
 * coefficients; Integrate or DoubleIntegrate then rewrites them in place, once, before the
 * matching evaluation or range call. ParticleCurve's integral ranges choose between the two forms
 * by its fitted flag and work on temporary pieces. Coefficients run from the cubic term to the
 * constant, in time since the piece's start.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleCurve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The cubic of the segment from key lhs to key rhs, in time since key lhs.
void SegmentCoefficients(const AnimationCurve& curve, int lhs, int rhs, float out[4])
{
    CurveSegmentCache<float> cache;
    curve.ComputeSegmentCache(cache, lhs, rhs, 0.0f);
    for (int i = 0; i < 4; ++i)
        out[i] = cache.coeff[i];
}

// The highest power comes first: {0, 2, 0, 1} at u = 3 gives 2 * 9 + 1 = 19.
float Horner(const float c[4], float u)
{
    return ((c[0] * u + c[1]) * u + c[2]) * u + c[3];
}
}

// ---- TwoPieceCubic ------------------------------------------------------------------------

bool IsCurveFittable(const AnimationCurve& curve)
{
    const int keys = curve.GetKeyCount();
    if (keys > 3)
        return false;
    // An empty or single-key curve is constant, so the key's time does not matter.
    if (keys < 2)
        return true;
    // The end keys must sit at 0 and 1 because the two pieces leave no room for a held stretch
    // before the first key or after the last.
    return std::fabs(curve.GetKey(0).time) < 1e-4f && std::fabs(curve.GetKey(keys - 1).time - 1.0f) < 1e-4f;
}

// On false the cubic is left untouched. On true integralAtSplit still has its old value;
// DoubleIntegrate computes it.
bool TwoPieceCubic::Fit(TwoPieceCubic& cubic, const AnimationCurve& curve, float s)
{
    if (!IsCurveFittable(curve))
        return false;
    // With the split at 1, piece 0 covers the whole life.
    cubic.split = 1.0f;
    std::memset(cubic.coeff, 0, sizeof(cubic.coeff));
    const int keys = curve.GetKeyCount();
    if (keys == 0)
        return true;
    if (keys == 1)
    {
        cubic.coeff[0][3] = cubic.coeff[1][3] = s * curve.GetKey(0).value;
        return true;
    }
    // Piece 0 is the segment from key 0 (two keys at least); piece 1 the segment from key 1,
    // or a copy of piece 0 with two keys.
    SegmentCoefficients(curve, 0, 1, cubic.coeff[0]);
    float split = 1.0f;
    if (keys > 2)
    {
        SegmentCoefficients(curve, 1, 2, cubic.coeff[1]);
        // Keys at 0, 0.4 and 1 give split 0.4: piece 0 runs over 0 to 0.4, and piece 1 counts its
        // time from 0.4.
        split = curve.GetKey(1).time;
    }
    else
        std::memcpy(cubic.coeff[1], cubic.coeff[0], sizeof(cubic.coeff[1]));
    // The scale goes into the coefficients, so integrals taken later are scaled already.
    for (auto& piece : cubic.coeff)
        for (float& c : piece)
            c *= s;
    cubic.split = split;
    return true;
}

// Dividing by 4, 3 and 2 integrates each power; the missing factor u is multiplied in by
// EvaluateIntegral, so the constant stays as it is. A second call would divide again, so refit
// first.
void TwoPieceCubic::Integrate(TwoPieceCubic& cubic)
{
    for (auto& piece : cubic.coeff)
    {
        piece[0] /= 4.0f;
        piece[1] /= 3.0f;
        piece[2] /= 2.0f;
    }
}

void TwoPieceCubic::DoubleIntegrate(TwoPieceCubic& cubic)
{
    const float s = cubic.split;
    const float* p = cubic.coeff[0];
    // Must be computed before the divisions below, since it reads the plain coefficients of piece
    // 0.
    cubic.integralAtSplit = s * (p[3] + s * (p[2] / 2.0f + s * (p[1] / 3.0f + s * p[0] / 4.0f)));
    for (auto& piece : cubic.coeff)
    {
        // Integrating twice turns u^3 into u^5 / 20, u^2 into u^4 / 12, u into u^3 / 6 and 1 into
        // u^2 / 2. The evaluation supplies the common factor u^2.
        piece[0] /= 20.0f;
        piece[1] /= 12.0f;
        piece[2] /= 6.0f;
        piece[3] /= 2.0f;
    }
}

float TwoPieceCubic::EvaluateIntegral(float x) const
{
    // Splits x into the time spent in each piece: x = 0.7 with split 0.4 gives p = 0.4 and q =
    // 0.3, and x = 0.3 gives p = 0.3 and q = 0.
    const float p = std::min(x, split), q = std::max(x - split, 0.0f);
    const float* a = coeff[0];
    const float* b = coeff[1];
    return p * (a[3] + p * (a[2] + p * (a[1] + p * a[0]))) + q * (b[3] + q * (b[2] + q * (b[1] + q * b[0])));
}

float TwoPieceCubic::EvaluateDoubleIntegral(float x) const
{
    const float p = std::min(x, split), q = std::max(x - split, 0.0f);
    // Past the split, the area gathered in piece 0 keeps adding integralAtSplit per unit of time.
    // For a constant 1 with split 0.5, x = 1 gives 0.125 + 0.125 + 0.5 * 0.5 = 0.5, which is x * x
    // / 2.
    return p * p * Horner(coeff[0], p) + q * q * Horner(coeff[1], q) + integralAtSplit * q;
}

namespace
{
// Candidates where the curve of an integrated piece (4a, 3b, 2c, d) is zero, in [start, end).
template<class Eval>
void WidenByPieceExtremes(const float c[4], float start, float end, float& lo, float& hi, Eval eval)
{
    float roots[3];
    const int n = SolveCubic(4.0 * c[0], 3.0 * c[1], 2.0 * c[2], c[3], roots);
    for (int i = 0; i < n; ++i)
    {
        // The roots are in the piece's local time, so the start is added before the test against
        // its bounds.
        const float t = start + roots[i];
        if (start <= t && t < end)
            ExpandRange(lo, hi, eval(t));
    }
    // The end is tested too, because an integral that keeps rising or falling has its extreme
    // there.
    ExpandRange(lo, hi, eval(end));
}
}

void TwoPieceCubic::FindIntegralRange(const TwoPieceCubic& cubic, float& outMin, float& outMax)
{
    // The integral at age 0 is 0, so the range includes 0 from the outset.
    outMin = outMax = 0.0f;
    auto eval = [&cubic](float t) { return cubic.EvaluateIntegral(t); };
    WidenByPieceExtremes(cubic.coeff[0], 0.0f, cubic.split, outMin, outMax, eval);
    WidenByPieceExtremes(cubic.coeff[1], cubic.split, 1.0f, outMin, outMax, eval);
}

void TwoPieceCubic::FindDoubleIntegralRange(const TwoPieceCubic& cubic, float& outMin, float& outMax)
{
    outMin = outMax = 0.0f;
    // Takes 20 samples from 0.05 to 1 instead of solving for extremes: the slope here is the
    // single integral, a quartic, which SolveCubic cannot take. The result is an approximation
    // between samples.
    for (int i = 1; i <= 20; ++i)
        ExpandRange(outMin, outMax, cubic.EvaluateDoubleIntegral(static_cast<float>(i) * 0.05f));
}

// ---- PiecewiseCubic -------------------------------------------------------------------------

namespace
{
constexpr float kPiecewiseLastEnd = 1.01f;

// The curve's value at t, held at the first and last key's value outside the keys.
float HeldValue(const AnimationCurve& curve, float t)
{
    // Needs at least one key; Fit handles curves of zero or one key before it gets here.
    const int keys = curve.GetKeyCount();
    if (t <= curve.GetKey(0).time)
        return curve.GetKey(0).value;
    if (t >= curve.GetKey(keys - 1).time)
        return curve.GetKey(keys - 1).value;
    return curve.EvaluateUncached(t);
}

// The Hermite cubic through the held curve's values and one-sided slopes at t0 and t1, in
// u = t - t0.
struct HermitePiece
{
    float coeff[4];
    float length;
    float v1;

    float At(float u) const { return Horner(coeff, u); }
    float Integral() const
    {
        const float L = length;
        return L * (coeff[3] + L * (coeff[2] / 2.0f + L * (coeff[1] / 3.0f + L * coeff[0] / 4.0f)));
    }
};

HermitePiece MakeHermite(const AnimationCurve& curve, float t0, float t1)
{
    HermitePiece piece;
    const float length = t1 - t0;
    // The probe step is at most a quarter of the piece, so both slope probes stay inside it
    // however short it is. The length must be above zero.
    const float h = std::min(1e-4f, length * 0.25f);
    const float v0 = HeldValue(curve, t0), v1 = HeldValue(curve, t1);
    // Slopes are taken per piece length, as the Hermite form over 0 to 1 expects; the divisions
    // below convert back to u. Values 0 to 1 in a straight line over length 0.5 give m0 = m1 = dy
    // = 1, hence coefficients 0, 0, 2, 0.
    const float m0 = (HeldValue(curve, t0 + h) - v0) / h * length;
    const float m1 = (v1 - HeldValue(curve, t1 - h)) / h * length;
    const float dy = v1 - v0;
    piece.coeff[0] = (m0 + m1 - 2.0f * dy) / (length * length * length);
    piece.coeff[1] = (3.0f * dy - 2.0f * m0 - m1) / (length * length);
    piece.coeff[2] = m0 / length;
    piece.coeff[3] = v0;
    piece.length = length;
    piece.v1 = v1;
    return piece;
}

// For a curve needing more pieces than there is room for: piece boundaries at 0, at the key
// times inside (0, 1) and at 1; while there are more than eight pieces, the two neighbouring
// pieces that one cubic replaces best are merged (a curve of very many keys first loses the
// shortest pairs). Each piece is the Hermite cubic through the held
// curve's values and one-sided slopes at its ends, so a piece that is still one key segment
// matches it, and a merged piece approximates the two.
void MergePieces(PiecewiseCubic& cubic, const AnimationCurve& curve)
{
    constexpr int kMaxBoundaries = 64;
    float bounds[kMaxBoundaries];
    int n = 0;
    bounds[n++] = 0.0f;
    for (int k = 0; k < curve.GetKeyCount(); ++k)
    {
        const float t = curve.GetKey(k).time;
        // The strict comparison drops keys at or before 0 and repeated times, so no piece gets
        // zero length.
        if (t > bounds[n - 1] && t < 1.0f)
        {
            // One slot stays reserved for the closing boundary at 1.
            if (n == kMaxBoundaries - 1)
            {
                // Too many keys to keep: merge first, then go on.
                int best = 1;
                for (int i = 2; i < n - 1; ++i)
                    if (bounds[i + 1] - bounds[i - 1] < bounds[best + 1] - bounds[best - 1])
                        best = i;
                for (int i = best; i + 1 < n; ++i)
                    bounds[i] = bounds[i + 1];
                --n;
            }
            bounds[n++] = t;
        }
    }
    bounds[n++] = 1.0f;
    // n boundaries make n - 1 pieces. Merging drops the boundary whose two pieces one cubic
    // replaces best: the least change of their integral plus of the value at the dropped time
    // (times the merged length).
    while (n - 1 > PiecewiseCubic::kMaxPieces)
    {
        // Starting at 1 means a boundary is dropped even if no cost compares below infinity, as
        // with NaN keys, so the loop still ends.
        int best = 1;
        float bestCost = std::numeric_limits<float>::infinity();
        // The first and last boundaries are not candidates, so the pieces keep covering 0 to 1.
        for (int i = 1; i < n - 1; ++i)
        {
            const HermitePiece merged = MakeHermite(curve, bounds[i - 1], bounds[i + 1]);
            const HermitePiece left = MakeHermite(curve, bounds[i - 1], bounds[i]);
            const HermitePiece right = MakeHermite(curve, bounds[i], bounds[i + 1]);
            const float length = bounds[i + 1] - bounds[i - 1];
            const float cost = std::fabs(merged.Integral() - left.Integral() - right.Integral()) +
                               std::fabs(merged.At(bounds[i] - bounds[i - 1]) - left.v1) * length;
            if (cost < bestCost)
            {
                bestCost = cost;
                best = i;
            }
        }
        for (int i = best; i + 1 < n; ++i)
            bounds[i] = bounds[i + 1];
        --n;
    }
    const int pieces = n - 1;
    for (int i = 0; i < pieces; ++i)
    {
        // Coefficients stay unscaled here; Fit applies the scale afterwards to both kinds of
        // piece.
        const HermitePiece piece = MakeHermite(curve, bounds[i], bounds[i + 1]);
        for (int k = 0; k < 4; ++k)
            cubic.coeff[i][k] = piece.coeff[k];
        cubic.endTime[i] = bounds[i + 1];
    }
    cubic.count = pieces;
}
}

bool PiecewiseCubic::Fit(PiecewiseCubic& cubic, const AnimationCurve& curve, float s)
{
    cubic.count = 1;
    std::memset(cubic.coeff, 0, sizeof(cubic.coeff));
    std::memset(cubic.integral, 0, sizeof(cubic.integral));
    std::memset(cubic.doubleIntegral, 0, sizeof(cubic.doubleIntegral));
    std::memset(cubic.endTime, 0, sizeof(cubic.endTime));
    // A constant curve uses this single piece, zero if there are no keys.
    cubic.endTime[0] = kPiecewiseLastEnd;
    const int keys = curve.GetKeyCount();
    if (keys == 0)
        return true;
    if (keys == 1)
    {
        cubic.coeff[0][3] = s * curve.GetKey(0).value;
        return true;
    }
    const int offset = curve.GetKey(0).time != 0.0f ? 1 : 0;
    const int tail = curve.GetKey(keys - 1).time != 1.0f ? 1 : 0;
    // One piece per key pair, plus a held one before the first key and after the last where
    // needed. Keys at 0.2, 0.5 and 0.8 give 2 + 1 + 1 = 4 pieces.
    int count = keys - 1 + offset + tail;
    if (count > kMaxPieces)
    {
        // One piece per pair of keys would write past the arrays.
        MergePieces(cubic, curve);
        count = cubic.count;
    }
    else
    {
        if (offset)
        {
            cubic.coeff[0][3] = curve.GetKey(0).value;
            cubic.endTime[0] = curve.GetKey(0).time;
        }
        for (int i = 0; i + 1 < keys; ++i)
        {
            SegmentCoefficients(curve, i, i + 1, cubic.coeff[offset + i]);
            cubic.endTime[offset + i] = curve.GetKey(i + 1).time;
        }
        if (tail)
            cubic.coeff[count - 1][3] = curve.GetKey(keys - 1).value;
    }
    cubic.count = count;
    // The last piece reaches slightly past 1, so an age that rounding pushes just over 1 still
    // finds a piece.
    cubic.endTime[count - 1] = kPiecewiseLastEnd;
    for (int i = 0; i < count; ++i)
        for (float& c : cubic.coeff[i])
            c *= s;
    return true;
}

// Stores in integral[i] the area gathered before piece i starts. It reads plain coefficients, so
// it has to run before they are divided. With a constant 2 and a first piece ending at 0.3,
// integral[1] is 0.6.
void PiecewiseCubic::ComputeIntegrals(PiecewiseCubic& cubic)
{
    cubic.integral[0] = 0.0f;
    for (int i = 1; i < cubic.count; ++i)
    {
        const float start = i >= 2 ? cubic.endTime[i - 2] : 0.0f;
        const float L = cubic.endTime[i - 1] - start;
        const float* p = cubic.coeff[i - 1];
        cubic.integral[i] = cubic.integral[i - 1] + L * (p[3] + L * (p[2] / 2.0f + L * (p[1] / 3.0f + L * p[0] / 4.0f)));
    }
}

void PiecewiseCubic::ComputeDoubleIntegrals(PiecewiseCubic& cubic)
{
    cubic.doubleIntegral[0] = 0.0f;
    for (int i = 0; i + 1 < cubic.count; ++i)
    {
        const float start = i >= 1 ? cubic.endTime[i - 1] : 0.0f;
        const float L = std::max(0.0f, cubic.endTime[i] - start);
        // Across a piece the double integral grows by the area brought in times L, plus the
        // piece's own part, for which the coefficients must already be divided.
        cubic.doubleIntegral[i + 1] = cubic.doubleIntegral[i] + cubic.integral[i] * L + L * L * Horner(cubic.coeff[i], L);
    }
}

void PiecewiseCubic::Integrate(PiecewiseCubic& cubic)
{
    ComputeIntegrals(cubic);
    for (int i = 0; i < cubic.count; ++i)
    {
        cubic.coeff[i][0] /= 4.0f;
        cubic.coeff[i][1] /= 3.0f;
        cubic.coeff[i][2] /= 2.0f;
    }
}

void PiecewiseCubic::DoubleIntegrate(PiecewiseCubic& cubic)
{
    // The order matters: the single integrals need plain coefficients, the double integrals need
    // both those results and the divided coefficients.
    ComputeIntegrals(cubic);
    for (int i = 0; i < cubic.count; ++i)
    {
        cubic.coeff[i][0] /= 20.0f;
        cubic.coeff[i][1] /= 12.0f;
        cubic.coeff[i][2] /= 6.0f;
        cubic.coeff[i][3] /= 2.0f;
    }
    ComputeDoubleIntegrals(cubic);
}

namespace
{
// The piece holding x and x's local time in it; -1 beyond the last piece (or for NaN).
int FindPiece(const PiecewiseCubic& cubic, float x, float& u)
{
    for (int i = 0; i < cubic.count; ++i)
    {
        // A time exactly on a boundary belongs to the earlier piece, with u equal to that piece's
        // full length.
        if (x <= cubic.endTime[i])
        {
            u = x - (i > 0 ? cubic.endTime[i - 1] : 0.0f);
            return i;
        }
    }
    return -1;
}
}

float PiecewiseCubic::EvaluateIntegral(float x) const
{
    float u;
    const int i = FindPiece(*this, x, u);
    if (i < 0)
        return 1.0f;
    const float* p = coeff[i];
    return integral[i] + u * (p[3] + u * (p[2] + u * (p[1] + u * p[0])));
}

float PiecewiseCubic::EvaluateDoubleIntegral(float x) const
{
    float u;
    const int i = FindPiece(*this, x, u);
    if (i < 0)
        return 1.0f;
    const float* p = coeff[i];
    return doubleIntegral[i] + integral[i] * u + u * u * (p[3] + u * (p[2] + u * (p[1] + u * p[0])));
}

void PiecewiseCubic::FindIntegralRange(const PiecewiseCubic& cubic, float& outMin, float& outMax)
{
    outMin = outMax = 0.0f;
    auto eval = [&cubic](float t) { return cubic.EvaluateIntegral(t); };
    float start = 0.0f;
    for (int i = 0; i < cubic.count && start < 1.0f; ++i)
    {
        // The last piece is stored as ending past 1, so its end is held to 1 to keep the range
        // within a particle's life.
        const float end = std::min(cubic.endTime[i], 1.0f);
        float roots[3];
        const float* c = cubic.coeff[i];
        // The factors 4, 3 and 2 undo Integrate's divisions: the integral can turn where the
        // original curve is zero.
        const int n = SolveCubic(4.0 * c[0], 3.0 * c[1], 2.0 * c[2], c[3], roots);
        for (int k = 0; k < n; ++k)
        {
            const float t = start + roots[k];
            if (start <= t && t < end)
                ExpandRange(outMin, outMax, eval(t));
        }
        ExpandRange(outMin, outMax, eval(end));
        start = cubic.endTime[i];
    }
}

void PiecewiseCubic::FindDoubleIntegralRange(const PiecewiseCubic& cubic, float& outMin, float& outMax)
{
    outMin = outMax = 0.0f;
    for (int i = 1; i <= 20; ++i)
        ExpandRange(outMin, outMax, cubic.EvaluateDoubleIntegral(static_cast<float>(i) * 0.05f));
}

// ---- SolveCubic -----------------------------------------------------------------------------

int SolveCubic(double a, double b, double c, double d, float roots[3])
{
    // Returns how many roots were written, with repeated roots possibly listed twice. A tiny
    // leading coefficient drops to the quadratic, and a tiny b then to the linear case, so neither
    // is used as a divisor; a constant reports no roots.
    if (std::fabs(a) < 1e-4)
    {
        // Quadratic, in single precision.
        const float fb = static_cast<float>(b), fc = static_cast<float>(c), fd = static_cast<float>(d);
        if (std::fabs(fb) < 1e-5f)
        {
            if (std::fabs(fc) > 1e-5f)
            {
                roots[0] = -fd / fc;
                return 1;
            }
            return 0;
        }
        const float D = fc * fc - 4.0f * fb * fd;
        if (D < 0.0f)
            return 0;
        const float sq = std::sqrt(D);
        roots[0] = (sq - fc) / (2.0f * fb);
        roots[1] = (-fc - sq) / (2.0f * fb);
        return 2;
    }
    // Substituting x = y - f removes the square term and leaves y^3 + 3 * g * y + 2 * h = 0. The
    // sign of D tells whether there are three distinct real roots (negative) or not.
    const double e = c / a, f = b / (3.0 * a);
    const double g = e / 3.0 - f * f;
    const double h = f * f * f - e * f / 2.0 + d / (2.0 * a);
    const double D = g * g * g + h * h;
    double root0;
    if (D >= 0.0)
    {
        const double k = std::sqrt(D) - h;
        const double w = std::cbrt(k);
        // w = 0 only when g = h = 0: the triple root -f (g / w would be 0 / 0).
        root0 = w != 0.0 ? -f - g / w + w : -f;
    }
    else
    {
        // D below zero implies g below zero, so m is positive. The clamp keeps rounding from
        // pushing the ratio outside acos's domain, which would give NaN.
        const double m = std::sqrt(-g * g * g);
        const double theta = std::acos(std::clamp(-h / m, -1.0, 1.0));
        const double n = std::cbrt(m);
        root0 = (n - g / n) * std::cos(theta / 3.0) - f;
    }
    if (!std::isfinite(root0))
        return 0;
    // Deflation by root0 in single precision.
    const float x0 = static_cast<float>(root0);
    const float fa = static_cast<float>(a), fb = static_cast<float>(b), fc = static_cast<float>(c);
    // Dividing out root0 leaves fa * x^2 + o * x + p. For x^3 - 7x + 6, root0 is 2, o = 2 and p =
    // -3, so Dq = 16 and the other roots are 1 and -3.
    const float o = fa * x0 + fb;
    const float p = x0 * fb + fc + fa * x0 * x0;
    roots[0] = x0;
    if (std::fabs(fa) < 1e-5f)
    {
        if (std::fabs(o) > 1e-5f)
        {
            roots[1] = -p / o;
            return 2;
        }
        return 1;
    }
    const float Dq = o * o - 4.0f * fa * p;
    if (Dq < 0.0f)
        return 1;
    const float sq = std::sqrt(Dq);
    roots[1] = (sq - o) / (2.0f * fa);
    roots[2] = (-o - sq) / (2.0f * fa);
    return 3;
}

// ---- Ranges -----------------------------------------------------------------------------------

void GetCurveValueRange(float& minimum, float& maximum, const AnimationCurve& curve)
{
    const int keys = curve.GetKeyCount();
    // Without keys the caller's range stays as it was. Otherwise the range is widened, not reset,
    // so several curves can share one pair.
    if (keys == 0)
        return;
    ExpandRange(minimum, maximum, curve.GetKey(0).value);
    for (int i = 0; i + 1 < keys; ++i)
    {
        float c[4];
        SegmentCoefficients(curve, i, i + 1, c);
        // The derivative is a3 * u^2 + b2 * u + c[2]; its roots are the segment's possible peaks
        // and dips. For 4u - 4u^2 over 0 to 1, a3 = 0 and b2 = -8 give the root 0.5 and the value
        // 1.
        const float a3 = 3.0f * c[0], b2 = 2.0f * c[1];
        float roots[2];
        int n = 0;
        if (std::fabs(a3) < 1e-5f)
        {
            if (std::fabs(b2) > 1e-5f)
                roots[n++] = -c[2] / b2;
        }
        else
        {
            const float D = b2 * b2 - 4.0f * a3 * c[2];
            if (D >= 0.0f)
            {
                const float sq = std::sqrt(D);
                roots[n++] = (sq - b2) / (2.0f * a3);
                roots[n++] = (-b2 - sq) / (2.0f * a3);
            }
        }
        const float start = curve.GetKey(i).time, end = curve.GetKey(i + 1).time;
        for (int k = 0; k < n; ++k)
            if (roots[k] >= 0.0f && start + roots[k] < end)
                ExpandRange(minimum, maximum, Horner(c, roots[k]));
        // The segment's start needs no test: it is the first key or the end of the segment before.
        ExpandRange(minimum, maximum, Horner(c, end - start));
    }
}

// ---- ParticleCurve --------------------------------------------------------------------------

ParticleCurve::ParticleCurve() : scale(1.0f), mode(kParticleCurveConstant), fitted(0)
{
    SetConstantCurve(maxCurve, fittedMax, 1.0f);
    SetConstantCurve(minCurve, fittedMin, 0.0f);
}

void ParticleCurve::SetConstantCurve(AnimationCurve& curve, TwoPieceCubic& cubic, float v)
{
    const Keyframe keys[2] = {Keyframe(0.0f, v), Keyframe(1.0f, v)};
    curve.Assign(keys, keys + 2);
    curve.InvalidateCache();
    // Fit does not touch this field, so it is given a defined value here.
    cubic.integralAtSplit = 0.0f;
    TwoPieceCubic::Fit(cubic, curve, 1.0f);
}

void ParticleCurve::GetValueRange(float& outMin, float& outMax) const
{
    // The reversed infinite range lets the first value set both ends.
    outMin = std::numeric_limits<float>::infinity();
    outMax = -std::numeric_limits<float>::infinity();
    GetCurveValueRange(outMin, outMax, maxCurve);
    if (mode == kParticleCurveRandomBetweenCurves || mode == kParticleCurveRandomBetweenConstants)
        GetCurveValueRange(outMin, outMax, minCurve);
    outMin *= scale;
    outMax *= scale;
}

void ParticleCurve::BuildPiecewisePair(PiecewiseCubic& first, PiecewiseCubic& second, float s, int curveMode) const
{
    PiecewiseCubic::Fit(first, maxCurve, s);
    const bool twoCurves = curveMode == kParticleCurveRandomBetweenCurves || curveMode == kParticleCurveRandomBetweenConstants;
    // Modes without a second curve get the maximum curve twice, so code that handles pairs needs
    // no special case and the unused minimum curve has no effect.
    PiecewiseCubic::Fit(second, twoCurves ? minCurve : maxCurve, s);
}

namespace
{
template<bool Twice>
void IntegralRange(const ParticleCurve& curve, float& outMin, float& outMax)
{
    float lo[2], hi[2];
    if (curve.fitted)
    {
        // Works on copies, since integrating overwrites coefficients that evaluation still needs.
        TwoPieceCubic pieces[2] = {curve.fittedMax, curve.fittedMin};
        for (int i = 0; i < 2; ++i)
        {
            if (Twice)
            {
                TwoPieceCubic::DoubleIntegrate(pieces[i]);
                TwoPieceCubic::FindDoubleIntegralRange(pieces[i], lo[i], hi[i]);
            }
            else
            {
                TwoPieceCubic::Integrate(pieces[i]);
                TwoPieceCubic::FindIntegralRange(pieces[i], lo[i], hi[i]);
            }
        }
    }
    else
    {
        PiecewiseCubic pieces[2];
        curve.BuildPiecewisePair(pieces[0], pieces[1], curve.scale, curve.mode);
        for (int i = 0; i < 2; ++i)
        {
            if (Twice)
            {
                PiecewiseCubic::DoubleIntegrate(pieces[i]);
                PiecewiseCubic::FindDoubleIntegralRange(pieces[i], lo[i], hi[i]);
            }
            else
            {
                PiecewiseCubic::Integrate(pieces[i]);
                PiecewiseCubic::FindIntegralRange(pieces[i], lo[i], hi[i]);
            }
        }
    }
    // A blend of both curves with r in 0 to 1 has an integral between theirs at each time, so the
    // union of the two ranges covers it.
    outMin = std::min(lo[0], lo[1]);
    outMax = std::max(hi[0], hi[1]);
}
}

void ParticleCurve::GetIntegralRange(float& outMin, float& outMax) const
{
    IntegralRange<false>(*this, outMin, outMax);
}

void ParticleCurve::GetDoubleIntegralRange(float& outMin, float& outMax) const
{
    IntegralRange<true>(*this, outMin, outMax);
}
