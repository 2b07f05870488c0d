/*
 * Builds small rigs for the pose tests and checks float results against expected values or the
 * double-precision reference. Skeleton and Pose keep their data in vectors and hand the addresses
 * to the library's SkeletonDefinition and RigPose, so those addresses must be set again whenever a
 * vector may have moved. The comparisons use EXPECT macros, so one failing component does not end
 * the test, and their text argument names the part that failed. Random starts from a fixed state,
 * which lets its draws repeat from run to run.
 */
#pragma once
// Fixtures of the pose tests: a skeleton that owns its nodes, IDs and axes records, a pose that
// owns its transforms, and comparisons of transforms and quaternions at a tolerance.
#include "Runtime/torvane/Records.h"
#include "tests/Runtime/torvane/PoseReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace TorvaneTest
{
    // With w left at 0 the result suits positions and muscle values; a rotation has to pass its w.
    inline torvane::float4 F4(float x, float y, float z, float w = 0.0f) { return {x, y, z, w}; }

    // At the default limit of 1 a muscle value equals its angle in radians, so 0.5 turns by 0.5
    // rad. The limits are symmetric; tests that need uneven ones overwrite the fields.
    inline torvane::NodeAxes IdentityAxes(uint32_t type, float limit = 1.0f)
    {
        torvane::NodeAxes axes = {};
        axes.m_PreQ = F4(0, 0, 0, 1);
        axes.m_PostQ = F4(0, 0, 0, 1);
        axes.m_Sgn = F4(1, 1, 1, 1);
        axes.m_LimitMin = F4(-limit, -limit, -limit);
        axes.m_LimitMax = F4(limit, limit, limit);
        axes.m_Length = 0.0f;
        axes.m_Type = type;
        return axes;
    }

    // Parents by node; axes indices -1 unless set.
    struct Skeleton
    {
        // A parent of -1 marks a root. When ids are given there must be one per node, as the sizes
        // are not compared; without them the nodes get 1000, 1001 and so on.
        explicit Skeleton(std::vector<int32_t> parents, std::vector<uint32_t> ids = {})
        {
            for (int32_t parent : parents)
                nodes.push_back({parent, -1});
            this->ids = ids.empty() ? std::vector<uint32_t>(parents.size()) : ids;
            // Here ids is the parameter, which hides the member of the same name. The member has
            // already been sized above, so testing it instead would skip the default numbering.
            if (ids.empty())
                for (size_t i = 0; i < parents.size(); ++i)
                    this->ids[i] = static_cast<uint32_t>(1000 + i);
            Link();
        }
        // A copied definition would still point into the source's vectors.
        Skeleton(const Skeleton&) = delete;

        // Gives node its own axes record.
        void SetAxes(int32_t node, const torvane::NodeAxes& record)
        {
            // The size before push_back is the index of the record about to be added. Setting axes
            // twice on a node appends a second record and moves the node to it.
            nodes[node].m_AxesId = static_cast<int32_t>(axes.size());
            axes.push_back(record);
            // push_back can reallocate the vector, so the definition needs the new address and
            // count. References obtained from AxesOf earlier may dangle after this.
            Link();
        }
        // Only valid after SetAxes for this node; before that the index is -1.
        torvane::NodeAxes& AxesOf(int32_t node) { return axes[nodes[node].m_AxesId]; }

        void Link()
        {
            definition.m_Count = static_cast<uint32_t>(nodes.size());
            definition.m_Node.Set(nodes.data());
            definition.m_ID.Set(ids.data());
            definition.m_AxesCount = static_cast<uint32_t>(axes.size());
            definition.m_AxesArray.Set(axes.empty() ? nullptr : axes.data());
        }

        std::vector<torvane::SkeletonNode> nodes;
        std::vector<uint32_t> ids;
        std::vector<torvane::NodeAxes> axes;
        torvane::SkeletonDefinition definition;
    };

    struct Pose
    {
        // Every node starts at the identity, so a test sets only the transforms it cares about.
        explicit Pose(size_t count) : x(count, torvane::kIdentityXform) { pose.m_Count = static_cast<uint32_t>(count); pose.m_X.Set(x.data()); }
        // Copying the RigPose as it stands would leave this one reading the other pose's storage,
        // so it is pointed at the new vector.
        Pose(const Pose& other) : x(other.x) { pose.m_Count = other.pose.m_Count; pose.m_X.Set(x.data()); }
        Pose& operator=(const Pose& other)
        {
            x = other.x;
            pose.m_X.Set(x.data());
            return *this;
        }
        torvane::xform& operator[](size_t i) { return x[i]; }
        const torvane::xform& operator[](size_t i) const { return x[i]; }

        std::vector<torvane::xform> x;
        torvane::RigPose pose;
    };

    // Needs a non-zero input: a zero quaternion divides 0 by 0 and gives NaN, unlike the
    // reference's Normalize, which returns the identity.
    inline torvane::float4 Normalized(torvane::float4 q)
    {
        const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        return {q.x / l, q.y / l, q.z / l, q.w / l};
    }

    inline torvane::xform MakeXform(torvane::float4 t, torvane::float4 q, torvane::float4 s)
    {
        return {t, Normalized(q), s};
    }

    // All four lanes count, including the w of translations and scales, so a NaN there fails as
    // well.
    inline bool Finite(const torvane::float4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w); }
    inline bool Finite(const torvane::xform& x) { return Finite(x.t) && Finite(x.q) && Finite(x.s); }

    // Sensitive to sign: q and -q count as different here, so rotations whose sign is free belong
    // in ExpectSameRotation.
    inline void ExpectNear4(const torvane::float4& expected, const torvane::float4& actual, double tolerance, const char* what = "")
    {
        EXPECT_NEAR(expected.x, actual.x, tolerance) << what << " x";
        EXPECT_NEAR(expected.y, actual.y, tolerance) << what << " y";
        EXPECT_NEAR(expected.z, actual.z, tolerance) << what << " z";
        EXPECT_NEAR(expected.w, actual.w, tolerance) << what << " w";
    }
    inline void ExpectNearVec(const TorvaneReference::Vec& expected, const torvane::float4& actual, double tolerance, const char* what = "")
    {
        EXPECT_NEAR(expected.x, actual.x, tolerance) << what << " x";
        EXPECT_NEAR(expected.y, actual.y, tolerance) << what << " y";
        EXPECT_NEAR(expected.z, actual.z, tolerance) << what << " z";
    }
    // Rotations equal up to sign.
    inline void ExpectSameRotation(const TorvaneReference::Quat& expected, const torvane::float4& actual, double tolerance, const char* what = "")
    {
        // A negative dot product means the two quaternions lie on opposite sides, so the expected
        // one is flipped before the components are compared.
        const double sign = TorvaneReference::Dot(expected, TorvaneReference::ToQuat(actual)) < 0 ? -1.0 : 1.0;
        EXPECT_NEAR(expected.x * sign, actual.x, tolerance) << what << " q.x";
        EXPECT_NEAR(expected.y * sign, actual.y, tolerance) << what << " q.y";
        EXPECT_NEAR(expected.z * sign, actual.z, tolerance) << what << " q.z";
        EXPECT_NEAR(expected.w * sign, actual.w, tolerance) << what << " q.w";
    }
    inline void ExpectNearXform(const TorvaneReference::Xf& expected, const torvane::xform& actual, double tolerance, const char* what = "")
    {
        ExpectNearVec(expected.t, actual.t, tolerance, what);
        ExpectSameRotation(expected.q, actual.q, tolerance, what);
        ExpectNearVec(expected.s, actual.s, tolerance, what);
    }

    // Deterministic pseudo-random transforms: a small linear congruential generator.
    struct Random
    {
        uint32_t state = 12345;
        float Next(float lo, float hi)
        {
            // Unsigned arithmetic wraps modulo 2^32, which serves as the generator's modulus.
            state = state * 1664525u + 1013904223u;
            // The upper 24 bits divided by 2^24 give a fraction in [0, 1) that a float holds
            // exactly.
            return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
        }
        torvane::xform Xform()
        {
            // Scales stay within 0.5 to 2, hence positive, as the powers in the reference blends
            // require. The four rotation draws are made unit length by MakeXform.
            return MakeXform(F4(Next(-2, 2), Next(-2, 2), Next(-2, 2)), F4(Next(-1, 1), Next(-1, 1), Next(-1, 1), Next(-1, 1)),
                             F4(Next(0.5f, 2), Next(0.5f, 2), Next(0.5f, 2), 1));
        }
    };
}
