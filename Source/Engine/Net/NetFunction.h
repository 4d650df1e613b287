#pragma once
// Remote calls. A class declares, next to each remote call, the function game code calls and
// its body with the suffix _Implementation (and, for validated server calls, _Validate):
//
//     // header
//     void ServerReportHash(uint32 Seq, uint32 Hash);
//     void ServerReportHash_Implementation(uint32 Seq, uint32 Hash);
//
//     // source: defines ServerReportHash and registers the call
//     ZNET_FUNCTION(UZorvTerrainSyncComponent, ServerReportHash, Server, Reliable, (uint32 Seq, uint32 Hash), Seq, Hash)
//
// Kinds: Server (the owning client asks the server; on the server it runs at once), Client (the
// server asks the owning client; runs at once where the owner is local) and Multicast (the
// server runs it and sends it to every client that knows the object). Reliable calls arrive once
// and in order per connection; Unreliable ones may be lost. Arguments are written and read by
// the property value types of the object model (numbers, strings, names, texts, math types,
// reflected structs, arrays, maps, object references), so any type a property can have can
// travel. Object references travel by net id (see the driver), so a host resolves a client's
// with one lookup among the objects that client was sent and refuses anything else.
//
// ZNET_FUNCTION_VALIDATED also registers Name_Validate (same arguments, returns bool): the
// server runs it first and drops the call, with a log line, when it returns false.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Name.h"
#include "Engine/Object/Archive.h"
#include "Engine/Object/ObjectReferenceMap.h"
#include "Engine/Object/Property.h"

#include <tuple>
#include <type_traits>

class UClass;
class UObject;

enum class ENetFunctionKind : uint8
{
    Server,
    Client,
    Multicast,
};

enum class ENetReliability : uint8
{
    Reliable,
    Unreliable,
};

/// The description of one remote call. Made by ZNET_FUNCTION; read by the net driver.
struct FNetFunction
{
    FName Name;
    UClass* (*GetClass)() = nullptr;
    ENetFunctionKind Kind = ENetFunctionKind::Server;
    ENetReliability Reliability = ENetReliability::Reliable;
    /// Reads the arguments from Ar and runs the body on Object. False when the arguments are
    /// malformed or validation refused them (the body did not run then).
    bool (*ReceiveAndCall)(UObject* Object, FArchiveReader& Ar, bool bValidate) = nullptr;
};

/// Every registered remote call. Registration happens before main; lookups on the game thread.
class FNetFunctionRegistry
{
public:
    static void Register(const FNetFunction* Function);
    /// The remote call Name of Class or of one of its bases; null when there is none.
    static const FNetFunction* Find(const UClass* Class, FName Name);
};

/// Where a remote call goes. The net driver installs the router of a networked world; without
/// one (a standalone game) every call runs at once on this machine.
class INetCallRouter
{
public:
    virtual ~INetCallRouter() = default;
    /// Returns true when the call was sent (or refused) by the net layer, false when it is to
    /// run locally right now.
    virtual bool RouteCall(UObject* Object, const FNetFunction& Function, const TArray<uint8>& Arguments) = 0;
    /// How object references in the arguments are written for this router (null: as paths).
    virtual const IObjectReferenceMap* GetCallReferenceMap() const { return nullptr; }
};

namespace NetPrivate
{
/// The router responsible for Object (found through the object's world), or null.
INetCallRouter* FindRouter(UObject* Object);
/// Installs the router of Root (a world) and every object inside it; null removes it.
void SetRouter(const UObject* Root, INetCallRouter* Router);

template <typename... Args> void WriteArguments(FArchiveWriter& Ar, const Args&... Values)
{
    (TPropertyTypeOf<std::decay_t<Args>>::Get()->Write(Ar, &Values), ...);
}

template <typename Tuple, size_t... I> bool ReadArguments(FArchiveReader& Ar, Tuple& Values, std::index_sequence<I...>)
{
    bool bOk = true;
    ((bOk = bOk && TPropertyTypeOf<std::tuple_element_t<I, Tuple>>::Get()->Read(Ar, &std::get<I>(Values))), ...);
    return bOk && !Ar.IsError() && Ar.Remaining() == 0;
}

template <typename T> struct TMemberFunction;
template <typename C, typename... A> struct TMemberFunction<void (C::*)(A...)>
{
    using Class = C;
    using Tuple = std::tuple<std::decay_t<A>...>;
};

template <auto Body, auto Validate>
bool ReceiveAndCall(UObject* Object, FArchiveReader& Ar, bool bValidate)
{
    using Info = TMemberFunction<decltype(Body)>;
    typename Info::Tuple Values;
    if (!ReadArguments(Ar, Values, std::make_index_sequence<std::tuple_size_v<typename Info::Tuple>>()))
    {
        return false;
    }
    auto* Target = static_cast<typename Info::Class*>(Object);
    if constexpr (!std::is_same_v<decltype(Validate), std::nullptr_t>)
    {
        if (bValidate && !std::apply([Target](auto&... V) { return (Target->*Validate)(V...); }, Values))
        {
            return false;
        }
    }
    std::apply([Target](auto&... V) { (Target->*Body)(V...); }, Values);
    return true;
}

/// Validation of a call that runs locally on the server (a listen server's own player).
template <auto Validate, typename T, typename... Args> bool ValidateLocal(T* Object, const Args&... Values)
{
    if constexpr (std::is_same_v<decltype(Validate), std::nullptr_t>)
    {
        (void)Object;
        ((void)Values, ...);
        return true;
    }
    else
    {
        return (Object->*Validate)(Values...);
    }
}

void LogRefusedLocalCall(const UObject* Object, const FNetFunction& Function);

/// The body of every generated caller: hands the call to the router, or runs it here.
template <auto Body, auto Validate, typename T, typename... Args>
void Call(T* Object, const FNetFunction& Function, const Args&... Values)
{
    if (INetCallRouter* Router = FindRouter(Object))
    {
        TArray<uint8> Bytes;
        FArchiveWriter Ar(Bytes);
        {
            const FScopedObjectReferenceMap References(Router->GetCallReferenceMap());
            WriteArguments(Ar, Values...);
        }
        if (Router->RouteCall(Object, Function, Bytes))
        {
            return;
        }
    }
    if (Function.Kind == ENetFunctionKind::Server && !ValidateLocal<Validate>(Object, Values...))
    {
        LogRefusedLocalCall(Object, Function);
        return;
    }
    (Object->*Body)(Values...);
}

struct FNetFunctionRegistrar
{
    explicit FNetFunctionRegistrar(const FNetFunction* Function) { FNetFunctionRegistry::Register(Function); }
};
} // namespace NetPrivate

#define ZORV_NET_FUNCTION_IMPL(ClassName, FunctionName, KindName, ReliabilityName, ValidateFn, Params, ...)                  \
    static const FNetFunction& ZorvNetFunction_##ClassName##_##FunctionName()                                           \
    {                                                                                                                    \
        static const FNetFunction Function{FName(#FunctionName), &ClassName::StaticClass, ENetFunctionKind::KindName,    \
                                           ENetReliability::ReliabilityName,                                            \
                                           &NetPrivate::ReceiveAndCall<&ClassName::FunctionName##_Implementation, ValidateFn>}; \
        return Function;                                                                                                 \
    }                                                                                                                    \
    static const NetPrivate::FNetFunctionRegistrar ZorvNetFunctionRegistrar_##ClassName##_##FunctionName(             \
        &ZorvNetFunction_##ClassName##_##FunctionName());                                                                \
    void ClassName::FunctionName Params                                                                                  \
    {                                                                                                                    \
        NetPrivate::Call<&ClassName::FunctionName##_Implementation, ValidateFn>(                                         \
            this, ZorvNetFunction_##ClassName##_##FunctionName() __VA_OPT__(, ) __VA_ARGS__);                           \
    }

/// Defines the caller of a remote call and registers it (see the top of this file).
#define ZNET_FUNCTION(ClassName, FunctionName, Kind, Reliability, Params, ...)                                             \
    ZORV_NET_FUNCTION_IMPL(ClassName, FunctionName, Kind, Reliability, nullptr, Params __VA_OPT__(, ) __VA_ARGS__)
/// Same, with the server-side check Name_Validate.
#define ZNET_FUNCTION_VALIDATED(ClassName, FunctionName, Kind, Reliability, Params, ...)                                   \
    ZORV_NET_FUNCTION_IMPL(ClassName, FunctionName, Kind, Reliability, &ClassName::FunctionName##_Validate,             \
                           Params __VA_OPT__(, ) __VA_ARGS__)
