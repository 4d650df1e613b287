#include "Zorvane/Haulage/ZorvHangingStage.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(AZorvHangingStage)

AZorvHangingStage::AZorvHangingStage() = default;
