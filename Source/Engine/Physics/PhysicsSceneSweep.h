#pragma once
// The scene's convex sweep through its collision world. Private to the physics sources:
// include only from Engine/Physics/*.cpp.
//
// It finds the same contacts as the library's own sweep, but before the library runs its exact
// time-of-impact test on a triangle of a mesh collider it first asks whether the swept shape can
// come near that triangle at all, and how soon. A walker's floor search sweeps over two dozen
// terrain triangles and touches one to three; the exact test costs about a microsecond a
// triangle, the question a few tens of nanoseconds.

#include <btBulletCollisionCommon.h>

namespace PhysicsSweep
{
/// Sweeps Shape from From to To (world transforms) through World and reports to Callback the
/// contacts btCollisionWorld::convexSweepTest would report, with the same values, so that the
/// nearest one kept is the same.
void ConvexSweep(const btCollisionWorld& World, const btConvexShape& Shape, const btTransform& From, const btTransform& To,
                 btCollisionWorld::ConvexResultCallback& Callback);
} // namespace PhysicsSweep
