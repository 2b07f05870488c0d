// The kit's ray casts: one shape against a ray (boxes and spheres exactly, other shapes through
// Bullet's single-object ray test), closest and any hits over the broad phase, and the shapes
// whose bounds meet a box.
#include "Platform/PhysX/PhysicsKitSceneLocal.h"

#include <cfloat>

namespace PhysicsKitBullet
{
// Ray queries narrow from coarse to fine: CastRay clips the ray to the broad phase's bounds,
// BroadphaseRay takes the bodies found there, and BulletShape::Raycast decides the hit for each
// shape that ShapeMatches lets through. Distances count along ray.direction from ray.origin at
// every stage, so results from different shapes compare directly. Nothing here normalizes the
// direction, and the sphere formula and the broad phase length hold only for a unit one.
// OverlapAABBShapes takes a similar path with a box, but compares bounds only and never the exact
// geometry.
bool FiniteRay(const PhysicsRay& ray)
{
    return Finite(ray.origin) && Finite(ray.direction);
}

// The stretch [near, far] of the ray (t from its origin) inside the box; false when it misses.
bool ClipToBox(const PhysicsRay& ray, const btVector3& min, const btVector3& max, float maxDistance, float& nearT, float& farT)
{
    // Starting at 0 and maxDistance keeps the stretch in front of the origin and within reach.
    // From x = -5 along +x, a box from -1 to 1 gives near 4 and far 6.
    nearT = 0.0f;
    farT = maxDistance;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float o = ray.origin[axis], d = ray.direction[axis];
        // A ray parallel to this pair of faces never crosses them, so the axis either rules the
        // box out or sets no limit. Dividing by zero here could give NaN for an origin on a face.
        if (std::fabs(d) < 1e-20f)
        {
            if (o < min[axis] || o > max[axis])
                return false;
            continue;
        }
        float t0 = (min[axis] - o) / d, t1 = (max[axis] - o) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        nearT = std::max(nearT, t0);
        farT = std::min(farT, t1);
        if (nearT > farT)
            return false;
    }
    return true;
}

// The local pose applies first and the body's current pose second, so the result is only good
// until the body moves.
btTransform BulletShape::WorldTransform() const
{
    return m_Actor.m_Body->getWorldTransform() * m_LocalPose;
}

// Keeps the nearest hit of one shape and the triangle it lies in.
struct ShapeRayResult : btCollisionWorld::RayResultCallback
{
    btVector3 normal;
    int triangle = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        // The returned fraction is the limit Bullet uses for what follows, so farther hits drop
        // out. A hit at an equal fraction replaces the earlier one.
        if (result.m_hitFraction > m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        normal = normalInWorldSpace ? result.m_hitNormalLocal : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // Without shape information the triangle stays -1, and Raycast then leaves the face and
        // its coordinates at their defaults.
        triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        return result.m_hitFraction;
    }
};

// Boxes and spheres are cast exactly (Bullet's convex cast may report a grazing hit a few
// millimetres off the shape); a ray that starts inside one does not hit it.
bool AnalyticRaycast(const BulletShape& shape, const btTransform& world, const PhysicsRay& ray, float maxDistance, float& distance, btVector3& normal)
{
    const btVector3 origin = ToBt(ray.origin), direction = ToBt(ray.direction);
    if (shape.m_Type == kPhysicsShapeSphere)
    {
        const btScalar radius = static_cast<const btSphereShape&>(*shape.m_Shape).getRadius();
        const btVector3 offset = origin - world.getOrigin();
        // With a unit direction the hit solves t² + 2bt + c = 0. From (-5, 0, 0) along +x at a
        // unit sphere in the origin, b = -5, c = 24 and the discriminant is 1, so the distance is
        // 4 and the normal (-1, 0, 0).
        const btScalar b = offset.dot(direction), c = offset.dot(offset) - radius * radius;
        const btScalar discriminant = b * b - c;
        // In turn: the origin is inside or on the sphere, the ray heads away from its centre, or
        // the line misses. Past these checks the smaller root is positive.
        if (c <= 0.0f || b > 0.0f || discriminant < 0.0f)
            return false;
        distance = -b - std::sqrt(discriminant);
        normal = (offset + direction * distance) / radius;
        return distance <= maxDistance;
    }
    const btVector3 half = static_cast<const btBoxShape&>(*shape.m_Shape).getHalfExtentsWithMargin();
    // The transpose of a rotation is its inverse. Working in the box's own axes keeps lengths, so
    // the distance found there needs no conversion.
    const btMatrix3x3 toLocal = world.getBasis().transpose();
    const btVector3 o = toLocal * (origin - world.getOrigin()), d = toLocal * direction;
    // Unlike ClipToBox, enter may go negative: that is how a start inside the box shows itself and
    // is refused after the loop.
    btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int enterAxis = -1;
    btScalar enterSign = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (std::fabs(d[axis]) < btScalar(1e-12))
        {
            if (o[axis] < -half[axis] || o[axis] > half[axis])
                return false;
            continue;
        }
        btScalar t0 = (-half[axis] - o[axis]) / d[axis], t1 = (half[axis] - o[axis]) / d[axis];
        // Moving along +axis the ray enters through the negative face, so the normal points to
        // -axis. A swap means it moves the other way and enters through the positive face.
        btScalar sign = -1.0f;
        if (t0 > t1)
        {
            std::swap(t0, t1);
            sign = 1.0f;
        }
        if (t0 > enter)
        {
            enter = t0;
            enterAxis = axis;
            enterSign = sign;
        }
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    // No axis is set when the direction is almost zero on all three. An enter of exactly 0, a
    // start on a face heading inwards, still counts as a hit.
    if (enterAxis < 0 || enter < 0.0f || enter > maxDistance)
        return false;
    btVector3 local(0.0f, 0.0f, 0.0f);
    local[enterAxis] = enterSign;
    distance = enter;
    normal = world.getBasis() * local;
    return true;
}

// Writes hit only when it returns true. The distance is always filled in then, while the point and
// the normal depend on hintFlags.
bool BulletShape::Raycast(const PhysicsRay& ray, float maxDistance, uint32_t hintFlags, PhysicsRaycastHit& hit) const
{
    // NaN needs its own test because it compares false with everything. An infinite maxDistance is
    // allowed and is cut to FLT_MAX where a finite number is needed.
    if (!FiniteRay(ray) || std::isnan(maxDistance) || maxDistance < 0.0f)
        return false;
    m_Actor.m_Scene.m_ShapeRaycasts.fetch_add(1, std::memory_order_relaxed);
    const btTransform world = WorldTransform();
    if (m_Type == kPhysicsShapeBox || m_Type == kPhysicsShapeSphere)
    {
        float distance;
        btVector3 normal;
        if (!AnalyticRaycast(*this, world, ray, std::min(maxDistance, FLT_MAX), distance, normal))
            return false;
        hit = PhysicsRaycastHit();
        hit.shape = const_cast<BulletShape*>(this);
        hit.distance = distance;
        if ((hintFlags & kPhysicsRaycastImpact) != 0)
            hit.point = ray.origin + ray.direction * distance;
        if ((hintFlags & kPhysicsRaycastNormal) != 0)
            hit.normal = FromBt(normal);
        return true;
    }
    btVector3 min, max;
    m_Shape->getAabb(world, min, max);
    // The padding gives thickness to the bounds of a flat shape, so rounding does not lose a ray
    // that grazes them.
    const btVector3 pad(0.01f, 0.01f, 0.01f);
    float nearT, farT;
    if (!ClipToBox(ray, min - pad, max + pad, std::min(maxDistance, FLT_MAX), nearT, farT))
        return false;
    // Cast over the stretch inside the shape's bounds only (a ray of any length stays finite),
    // begun a little before them: far from the origin a float step is larger than a centimetre.
    const float margin = 0.01f + 1e-5f * std::max(std::fabs(nearT), std::fabs(farT));
    const float startT = std::max(0.0f, nearT - margin);
    const float endT = std::min(maxDistance, farT + margin);
    // Written as a negation so that NaN fails too. A maxDistance of 0 also ends here, since the
    // segment would have no length.
    if (!(endT > startT))
        return false;
    const btVector3 origin = ToBt(ray.origin), direction = ToBt(ray.direction);
    const btTransform from(btQuaternion::getIdentity(), origin + direction * startT);
    const btTransform to(btQuaternion::getIdentity(), origin + direction * endT);
    ShapeRayResult result;
    btCollisionWorld::rayTestSingle(from, to, m_Actor.m_Body.get(), m_Shape.get(), world, result);
    if (!result.hasHit())
        return false;
    // Bullet's fraction is relative to the shortened segment: with start 4, end 6 and fraction
    // 0.25 the distance from the ray's origin is 4.5.
    const float distance = startT + result.m_closestHitFraction * (endT - startT);
    if (distance > maxDistance)
        return false;
    hit = PhysicsRaycastHit();
    hit.shape = const_cast<BulletShape*>(this);
    hit.distance = distance;
    if ((hintFlags & kPhysicsRaycastImpact) != 0)
        hit.point = ray.origin + ray.direction * distance;
    if ((hintFlags & kPhysicsRaycastNormal) != 0)
        hit.normal = FromBt(result.normal.safeNormalize());
    // The last of the triangle's three indices must exist: triangle 2 uses entries 6 to 8, so at
    // least 9 are needed.
    if (m_Type == kPhysicsShapeTriangleMesh && result.triangle >= 0 && 3 * static_cast<size_t>(result.triangle) + 2 < m_Indices.size())
    {
        hit.faceID = result.triangle;
        btVector3 corner[3];
        for (int k = 0; k < 3; ++k)
        {
            const size_t index = static_cast<size_t>(m_Indices[3 * result.triangle + k]);
            // The scale acts on the raw mesh points, before the pose turns and moves them; the
            // other order would stretch along the world's axes.
            corner[k] = world * (btVector3(m_Points[3 * index], m_Points[3 * index + 1], m_Points[3 * index + 2]) * ToBt(m_MeshScale));
        }
        // point = (1 - u - v) corner0 + u corner1 + v corner2
        const btVector3 e1 = corner[1] - corner[0], e2 = corner[2] - corner[0], p = (origin + direction * distance) - corner[0];
        // Dotting p = u e1 + v e2 with each edge gives two equations, solved by determinants. For
        // e1 = (1, 0, 0), e2 = (0, 2, 0) and p = (0.25, 1, 0), det is 4, u 0.25 and v 0.5.
        const btScalar d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2), p1 = p.dot(e1), p2 = p.dot(e2);
        const btScalar det = d11 * d22 - d12 * d12;
        // A triangle with practically no area has no unique u and v, so both keep their defaults.
        if (std::fabs(det) > 1e-20f)
        {
            hit.u = (d22 * p1 - d12 * p2) / det;
            hit.v = (d11 * p2 - d12 * p1) / det;
        }
    }
    return true;
}

// Bit m_Group of the mask admits the shape: mask 5 lets groups 0 and 2 through. Only
// kPhysicsStaticShapes filters by actor, and any other kind takes dynamic and static ones alike.
bool ShapeMatches(const BulletShape& shape, int kind, uint32_t groupMask)
{
    return (groupMask >> shape.m_Group & 1u) != 0 && (kind != kPhysicsStaticShapes || !shape.m_Actor.m_Dynamic);
}

// Bodies the broad phase finds along the ray; each of their shapes is cast on its own.
struct BroadphaseRay : btBroadphaseRayCallback
{
    // Borrowed from the caller, so the ray must outlive the broad phase walk.
    const PhysicsRay* ray;
    int kind;
    uint32_t groupMask;
    float maxDistance;
    bool any;
    bool found = false;
    PhysicsRaycastHit best;

    bool process(const btBroadphaseProxy* proxy) override
    {
        // Returning false need not end the walk, so this check keeps later bodies from being cast
        // once any hit will do.
        if (any && found)
            return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* actor = static_cast<const BulletActor*>(object->getUserPointer());
        if (actor == nullptr)
            return true;
        for (const auto& shape : actor->m_Shapes)
        {
            if (!ShapeMatches(*shape, kind, groupMask))
                continue;
            PhysicsRaycastHit hit;
            // Each hit shortens the reach for the shapes after it. The strict comparison below
            // keeps the first of two equally distant hits.
            const float limit = found ? best.distance : maxDistance;
            if (shape->Raycast(*ray, limit, kPhysicsRaycastImpact | kPhysicsRaycastNormal, hit) && (!found || hit.distance < best.distance))
            {
                best = hit;
                found = true;
                if (any)
                    return false;
            }
        }
        return true;
    }
};

// False means either a miss or bad input, and only bad input is reported. The hit may be null and
// is left untouched unless something is found.
bool BulletScene::CastRay(const PhysicsRay& ray, int kind, uint32_t groupMask, float maxDistance, bool any, PhysicsRaycastHit* hit) const
{
    if (!FiniteRay(ray) || std::isnan(maxDistance) || maxDistance < 0.0f)
    {
        Report(kPhysicsErrorInvalidParameter, "PhysicsScene::Raycast: the ray or the distance is not a number");
        return false;
    }
    // The broad phase walks a finite segment: the ray clipped to the bounds of everything in it.
    btVector3 worldMin, worldMax;
    m_Broadphase.getBroadphaseAabb(worldMin, worldMax);
    float nearT, farT;
    if (!ClipToBox(ray, worldMin - btVector3(1, 1, 1), worldMax + btVector3(1, 1, 1), std::min(maxDistance, FLT_MAX), nearT, farT))
        return false;
    BroadphaseRay callback;
    callback.ray = &ray;
    callback.kind = kind;
    callback.groupMask = groupMask;
    // The full distance, not the clipped one, because each shape is cast from ray.origin and not
    // from the clipped start.
    callback.maxDistance = maxDistance;
    callback.any = any;
    const btVector3 origin = ToBt(ray.origin), direction = ToBt(ray.direction);
    const btVector3 from = origin + direction * nearT, to = origin + direction * farT;
    // As Bullet's own ray test: the inverse of the unit direction, the length as the limit.
    const btVector3 delta = to - from;
    // A zero component gets a huge inverse in place of a division by zero.
    for (int axis = 0; axis < 3; ++axis)
        callback.m_rayDirectionInverse[axis] = direction[axis] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / direction[axis];
    callback.m_signs[0] = callback.m_rayDirectionInverse[0] < 0.0;
    callback.m_signs[1] = callback.m_rayDirectionInverse[1] < 0.0;
    callback.m_signs[2] = callback.m_rayDirectionInverse[2] < 0.0;
    // For a unit direction this is farT - nearT: a stretch from 4 to 10 gives 6.
    callback.m_lambda_max = direction.dot(delta);
    const_cast<btDbvtBroadphase&>(m_Broadphase).rayTest(from, to, callback);
    if (callback.found && hit != nullptr)
        *hit = callback.best;
    return callback.found;
}

bool BulletScene::RaycastClosestShape(const PhysicsRay& ray, int kind, uint32_t groupMask, float maxDistance, PhysicsRaycastHit& hit) const
{
    return CastRay(ray, kind, groupMask, maxDistance, false, &hit);
}

// The walk settles for the first hit accepted, which need not be the nearest, so no hit details
// are handed out.
bool BulletScene::RaycastAnyShape(const PhysicsRay& ray, int kind, uint32_t groupMask, float maxDistance) const
{
    return CastRay(ray, kind, groupMask, maxDistance, true, nullptr);
}

// The broad phase works with the bounds of whole bodies, so each shape's own bounds are tested
// again before it is listed.
struct BroadphaseBox : btBroadphaseAabbCallback
{
    btVector3 min, max;
    int kind;
    uint32_t groupMask;
    PhysicsShape** shapes;
    int capacity;
    int count = 0;

    bool process(const btBroadphaseProxy* proxy) override
    {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* actor = static_cast<const BulletActor*>(object->getUserPointer());
        if (actor == nullptr)
            return true;
        for (const auto& shape : actor->m_Shapes)
        {
            // Checked before every write, so the caller's array is never overrun even when one
            // actor has many shapes.
            if (count >= capacity)
                return false;
            if (!ShapeMatches(*shape, kind, groupMask))
                continue;
            btVector3 shapeMin, shapeMax;
            shape->m_Shape->getAabb(shape->WorldTransform(), shapeMin, shapeMax);
            if (TestAabbAgainstAabb2(min, max, shapeMin, shapeMax))
                shapes[count++] = shape.get();
        }
        return count < capacity;
    }
};

// Returns how many entries were written, in no particular order. A result equal to capacity may
// mean that more shapes matched. The shapes still belong to their actors.
int BulletScene::OverlapAABBShapes(const PhysicsBounds& bounds, int kind, uint32_t groupMask, PhysicsShape** shapes, int capacity) const
{
    if (!Finite(bounds.min) || !Finite(bounds.max) || shapes == nullptr || capacity <= 0)
        return 0;
    BroadphaseBox callback;
    callback.min = ToBt(bounds.min);
    callback.max = ToBt(bounds.max);
    callback.kind = kind;
    callback.groupMask = groupMask;
    callback.shapes = shapes;
    callback.capacity = capacity;
    const_cast<btDbvtBroadphase&>(m_Broadphase).aabbTest(callback.min, callback.max, callback);
    return callback.count;
}
} // namespace PhysicsKitBullet
