#pragma once
// FZorvItemInstance: one item stack a worker can hold: a tool (possibly a container with
// material in it, or a pack of explosive charges) or an amount of one resource. A plain value,
// copied member-wise; saved and replicated through its property list. Any thread may read it,
// but its definitions are engine objects, so game thread in practice.

#include "Engine/Core/Text.h"
#include "Engine/Object/ScriptStruct.h"

class UZorvResourceDef;
class UZorvToolDef;

struct FZorvItemInstance
{
    ZSTRUCT(FZorvItemInstance)

    /// The tool; none for a resource stack.
    TObjectPtr<UZorvToolDef> Tool;
    /// The resource of a resource stack, or the material inside a container tool.
    TObjectPtr<UZorvResourceDef> Resource;
    /// Litres of a bulk resource or pieces of a discrete one; for a container, the litres in it.
    float Amount = 0.f;
    /// Remaining durability of the tool; for explosives the number of charges.
    int32 Durability = 0;
    /// Battery charge, watt-hours.
    float ChargeWh = 0.f;
    /// This very item was already counted as built once (placed kits), so placing it again
    /// after a pick-up never counts twice.
    bool bBuildCounted = false;

    /// A new item of the tool: full durability and battery, nothing inside. Empty for null.
    static FZorvItemInstance MakeTool(UZorvToolDef* ToolDef);
    /// Amount of the resource, without a tool.
    static FZorvItemInstance MakeResource(UZorvResourceDef* ResourceDef, float InAmount);

    /// Neither a tool nor a resource; the other fields then mean nothing.
    bool IsEmpty() const { return !Tool && !Resource; }
    /// A tool of class Container.
    bool IsContainer() const;
    /// A resource stack: a resource and no tool.
    bool IsResourceStack() const { return !Tool && Resource; }
    /// The tool's name, else the resource's, else empty.
    FText DisplayName() const;
    /// Shovels, pickaxes, drills, jackhammers, explosives and excavators.
    bool IsDiggingTool() const;
    /// floor(BaseValueCents x Amount x Quality) of the resource, in double precision; 0 without
    /// a resource. A tool adds nothing.
    int64 ValueCents() const;
    /// Carried weight: 2 for a tool, plus WeightPerUnit x Amount of the resource (x 0.22 inside
    /// a container).
    float Weight() const;
    /// Room left in a container tool, litres (never below 0); 0 for anything else.
    float GetFreeLitres() const;

    static void DeclareProperties(TPropertyBuilder<FZorvItemInstance>& P);
};
