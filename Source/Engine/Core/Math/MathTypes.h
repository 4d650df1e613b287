#pragma once
// All of the engine's math types in one include, for sources that use many of them.
// Headers should include only the type headers they need.

#include "Engine/Core/Math/Box.h"
#include "Engine/Core/Math/Box2D.h"
#include "Engine/Core/Math/Color.h"
#include "Engine/Core/Math/IntPoint.h"
#include "Engine/Core/Math/IntVector.h"
#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Math.h"
#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/Math/Rotator.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Math/Vector2D.h"
