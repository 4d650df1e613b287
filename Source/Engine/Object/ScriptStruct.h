#pragma once
// UScriptStruct: the property list of a plain reflected structure. Declare one with ZSTRUCT:
//
//     struct FZorvSavedItem
//     {
//         ZSTRUCT(FZorvSavedItem)
//         FName ToolId;
//         float Amount = 0.f;
//         static void DeclareProperties(TPropertyBuilder<FZorvSavedItem>& P)
//         {
//             ZPROP(P, ToolId);
//             ZPROP(P, Amount);
//         }
//     };
//
// The struct must be default-constructible and copyable. Its list is built on first use.

#include "Engine/Object/Property.h"

class UScriptStruct
{
public:
    struct FOps
    {
        void (*Copy)(void* Dest, const void* Src);
        /// Null when the struct has no operator==: comparison then goes property by property.
        bool (*Equals)(const void* A, const void* B);
    };

    UScriptStruct(const char* InCppName, FOps InOps) : CppName(InCppName), Ops(InOps) {}

    const FString& GetName() const { return CppName; }
    const FPropertyList& GetPropertyList() const { return List; }
    const TArray<const FProperty*>& GetProperties() const { return List.GetProperties(); }
    const FProperty* FindProperty(FName Name) const { return List.FindProperty(Name); }

    bool CompareValues(const void* A, const void* B) const;
    void CopyValue(void* Dest, const void* Src) const { Ops.Copy(Dest, Src); }

    // Building (engine use).
    FPropertyList& GetMutablePropertyList() { return List; }

private:
    FString CppName;
    FOps Ops;
    FPropertyList List;
};

template <typename S> struct TStructRegistrar
{
    static const UScriptStruct* Get()
    {
        static const UScriptStruct* Struct = Make();
        return Struct;
    }

private:
    static const UScriptStruct* Make()
    {
        UScriptStruct::FOps Ops{};
        Ops.Copy = [](void* D, const void* Src) { *static_cast<S*>(D) = *static_cast<const S*>(Src); };
        if constexpr (requires(const S& A, const S& B) { { A == B } -> std::convertible_to<bool>; })
        {
            Ops.Equals = [](const void* A, const void* B) { return *static_cast<const S*>(A) == *static_cast<const S*>(B); };
        }
        static UScriptStruct Struct(S::StaticStructName(), Ops);
        TPropertyBuilder<S> Builder(Struct.GetMutablePropertyList());
        S::DeclareProperties(Builder);
        Struct.GetMutablePropertyList().Finish(nullptr);
        return &Struct;
    }
};

#define ZSTRUCT(ThisStructName)                                                                           \
public:                                                                                                   \
    using ThisClass = ThisStructName;                                                                     \
    static const UScriptStruct* StaticStruct() { return TStructRegistrar<ThisStructName>::Get(); }        \
    static constexpr const char* StaticStructName() { return #ThisStructName; }
