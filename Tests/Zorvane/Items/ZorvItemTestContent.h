/*
 * Each FZorvItemTestContent creates its own definitions through its member initialisers, which
 * call the static factories, and Pack and Filled wrap a definition in an item. Two instances share
 * no definitions, so a pointer comparison holds only against the instance the item was made from.
 */
#pragma once
// Definitions made in code for the item tests: a few tools and resources with the figures the
// tests name.

#include "Engine/Object/Object.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvItemInstance.h"

struct FZorvItemTestContent
{
    UZorvToolDef* Shovel = MakeTool("Shovel", "Shovel", EZorvToolClass::Shovel);
    UZorvToolDef* Pick = MakeTool("Pick", "Pickaxe", EZorvToolClass::Pickaxe);
    UZorvToolDef* Bucket = MakeTool("Bucket", "Bucket", EZorvToolClass::Container, 40.f);
    UZorvToolDef* Dynamite = MakeTool("Dynamite", "Dynamite", EZorvToolClass::Explosive);
    UZorvResourceDef* Soil = MakeResource("Soil", "Soil", 10);
    UZorvResourceDef* Clay = MakeResource("Clay", "Clay", 100);
    UZorvResourceDef* Gem = MakeResource("Gem", "Gem", 20);

    // The bucket is the only tool here that passes a capacity, 40 litres; the others keep 0.
    static UZorvToolDef* MakeTool(const char* Id, const char* Name, EZorvToolClass Class, float CapacityLitres = 0.f)
    {
        UZorvToolDef* Tool = NewObject<UZorvToolDef>();
        Tool->ToolId = FName(Id);
        Tool->DisplayName = FText::FromString(Name);
        Tool->ToolClass = Class;
        Tool->CapacityLitres = CapacityLitres;
        return Tool;
    }
    static UZorvResourceDef* MakeResource(const char* Id, const char* Name, int32 StackSize)
    {
        UZorvResourceDef* Resource = NewObject<UZorvResourceDef>();
        Resource->ResourceId = FName(Id);
        Resource->DisplayName = FText::FromString(Name);
        Resource->StackSize = StackSize;
        return Resource;
    }
    static FZorvItemInstance Pack(UZorvToolDef* Tool, int32 Charges)
    {
        // The qualified name matters: plain MakeTool would find this struct's own factory, which
        // returns a definition instead of an item.
        FZorvItemInstance Item = FZorvItemInstance::MakeTool(Tool);
        // An item has its charges counted in Durability.
        Item.Durability = Charges;
        return Item;
    }
    // Litres is stored as given, with no check against the container's CapacityLitres.
    static FZorvItemInstance Filled(UZorvToolDef* Container, UZorvResourceDef* Resource, float Litres)
    {
        FZorvItemInstance Item = FZorvItemInstance::MakeTool(Container);
        Item.Resource = Resource;
        Item.Amount = Litres;
        return Item;
    }
};
