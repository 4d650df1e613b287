#pragma once
// Delegates: a callable bound to a function, a lambda or an object's member, called later by
// whoever holds the delegate. Single-cast TDelegate holds one binding; TMulticastDelegate holds
// many and calls them all. Bindings to a shared object hold it weakly: once the object is gone
// the binding is no longer bound and is skipped. Not thread-safe: keep a delegate on one thread
// (the game thread, unless its owner says otherwise).

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Log.h"

#include <cstdlib>
#include <type_traits>

/// Identifies one binding of a multicast delegate, for removal. 0 is "no binding".
class FDelegateHandle
{
public:
    FDelegateHandle() = default;

    bool IsValid() const { return Id != 0; }
    void Reset() { Id = 0; }
    bool operator==(const FDelegateHandle& Other) const = default;

    /// A new handle, unique in the process. Any thread.
    static FDelegateHandle Generate();

private:
    explicit FDelegateHandle(uint64 InId) : Id(InId) {}
    uint64 Id = 0;
};

template <typename Signature> class TDelegate;

/// A single-cast delegate: at most one binding.
template <typename R, typename... Args> class TDelegate<R(Args...)>
{
public:
    TDelegate() = default;

    /// A delegate bound to any callable (lambda, function object, free function).
    template <typename F> static TDelegate CreateLambda(F&& Function)
    {
        TDelegate Delegate;
        Delegate.BindLambda(std::forward<F>(Function));
        return Delegate;
    }
    static TDelegate CreateStatic(R (*Function)(Args...))
    {
        TDelegate Delegate;
        Delegate.BindStatic(Function);
        return Delegate;
    }
    /// Bound to Object's member without lifetime tracking: the object must outlive the binding
    /// or be unbound (RemoveAll(Object) on multicast delegates) before it dies.
    template <typename T, typename M> static TDelegate CreateRaw(T* Object, M Method)
    {
        TDelegate Delegate;
        Delegate.BindRaw(Object, Method);
        return Delegate;
    }
    /// Bound weakly to a shared object's member: unbound once the object is destroyed.
    template <typename T, typename M> static TDelegate CreateSP(const TSharedPtr<T>& Object, M Method)
    {
        TDelegate Delegate;
        Delegate.BindSP(Object, Method);
        return Delegate;
    }
    /// A lambda that counts as bound only while the shared Owner lives.
    template <typename T, typename F> static TDelegate CreateWeakLambda(const TSharedPtr<T>& Owner, F&& Function)
    {
        TDelegate Delegate;
        Delegate.BindWeakLambda(Owner, std::forward<F>(Function));
        return Delegate;
    }

    template <typename F> void BindLambda(F&& Function)
    {
        Reset();
        Callable = TFunction<R(Args...)>(std::forward<F>(Function));
    }
    void BindStatic(R (*Function)(Args...))
    {
        Reset();
        if (Function)
        {
            Callable = Function;
        }
    }
    template <typename T, typename M> void BindRaw(T* Object, M Method)
    {
        Reset();
        if (Object)
        {
            Callable = [Object, Method](Args... InArgs) -> R { return (Object->*Method)(std::forward<Args>(InArgs)...); };
            Owner = Object;
        }
    }
    template <typename T, typename M> void BindSP(const TSharedPtr<T>& Object, M Method)
    {
        Reset();
        if (Object)
        {
            TWeakPtr<T> Weak = Object;
            // The object is kept alive for the length of each call.
            Callable = [Weak, Method](Args... InArgs) -> R {
                if (TSharedPtr<T> Strong = Weak.lock())
                {
                    return (Strong.get()->*Method)(std::forward<Args>(InArgs)...);
                }
                return DefaultResult();
            };
            Owner = Object.get();
            AliveCheck = [Weak] { return !Weak.expired(); };
        }
    }
    template <typename T, typename F> void BindWeakLambda(const TSharedPtr<T>& InOwner, F&& Function)
    {
        Reset();
        if (InOwner)
        {
            TWeakPtr<T> Weak = InOwner;
            Callable = TFunction<R(Args...)>(std::forward<F>(Function));
            Owner = InOwner.get();
            AliveCheck = [Weak] { return !Weak.expired(); };
        }
    }
    /// For engine layers with their own lifetime tracking (object handles): Function counts as
    /// bound while IsAlive() holds; InOwner is what RemoveAll matches.
    void BindWithLiveness(const void* InOwner, TFunction<bool()> IsAlive, TFunction<R(Args...)> Function)
    {
        Reset();
        Callable = std::move(Function);
        Owner = InOwner;
        AliveCheck = std::move(IsAlive);
    }

    void Unbind() { Reset(); }

    /// True when a binding exists and its object (if tracked) still lives.
    bool IsBound() const { return Callable && (!AliveCheck || AliveCheck()); }

    /// True when the binding belongs to Object (bound with BindRaw, BindSP, BindWeakLambda).
    bool IsBoundToObject(const void* Object) const { return Object && Owner == Object; }

    /// Calls the binding. Calling an unbound delegate is a programming error: it is logged and
    /// a value-initialised result is returned.
    R Execute(Args... InArgs) const
    {
        if (!IsBound())
        {
            UE_LOG(LogCore, Error, "Execute called on an unbound delegate.");
            return DefaultResult();
        }
        return Callable(std::forward<Args>(InArgs)...);
    }

    /// Calls the binding when bound; returns whether it did. Only for delegates returning void.
    template <typename Q = R>
        requires std::is_void_v<Q>
    bool ExecuteIfBound(Args... InArgs) const
    {
        if (!IsBound())
        {
            return false;
        }
        Callable(std::forward<Args>(InArgs)...);
        return true;
    }

    const void* GetOwner() const { return Owner; }

private:
    static R DefaultResult()
    {
        if constexpr (std::is_void_v<R>)
        {
            return;
        }
        else if constexpr (std::is_default_constructible_v<R>)
        {
            return R{};
        }
        else
        {
            std::abort();
        }
    }

    void Reset()
    {
        Callable = nullptr;
        AliveCheck = nullptr;
        Owner = nullptr;
    }

    TFunction<R(Args...)> Callable;
    TFunction<bool()> AliveCheck;
    const void* Owner = nullptr;
};

template <typename Signature> class TMulticastDelegate;

/// A multicast delegate: any number of bindings, all called by Broadcast in the order they were
/// added. Bindings may be added or removed while a broadcast runs: a removed binding is not
/// called any more, and one added during a broadcast is first called by the next broadcast.
template <typename... Args> class TMulticastDelegate<void(Args...)>
{
public:
    using FDelegate = TDelegate<void(Args...)>;

    constexpr TMulticastDelegate() = default;
    TMulticastDelegate(const TMulticastDelegate&) = delete;
    TMulticastDelegate& operator=(const TMulticastDelegate&) = delete;

    FDelegateHandle Add(FDelegate Delegate)
    {
        if (!Delegate.IsBound())
        {
            return FDelegateHandle();
        }
        auto Entry = std::make_shared<FEntry>();
        Entry->Handle = FDelegateHandle::Generate();
        Entry->Delegate = std::move(Delegate);
        Entries.push_back(Entry);
        return Entry->Handle;
    }
    template <typename F> FDelegateHandle AddLambda(F&& Function) { return Add(FDelegate::CreateLambda(std::forward<F>(Function))); }
    FDelegateHandle AddStatic(void (*Function)(Args...)) { return Add(FDelegate::CreateStatic(Function)); }
    template <typename T, typename M> FDelegateHandle AddRaw(T* Object, M Method) { return Add(FDelegate::CreateRaw(Object, Method)); }
    template <typename T, typename M> FDelegateHandle AddSP(const TSharedPtr<T>& Object, M Method)
    {
        return Add(FDelegate::CreateSP(Object, Method));
    }
    template <typename T, typename F> FDelegateHandle AddWeakLambda(const TSharedPtr<T>& Owner, F&& Function)
    {
        return Add(FDelegate::CreateWeakLambda(Owner, std::forward<F>(Function)));
    }

    /// Removes one binding; returns whether it was there. Safe during a broadcast.
    bool Remove(FDelegateHandle Handle)
    {
        if (!Handle.IsValid())
        {
            return false;
        }
        for (const TSharedPtr<FEntry>& Entry : Entries)
        {
            if (!Entry->bRemoved && Entry->Handle == Handle)
            {
                MarkRemoved(*Entry);
                Compact();
                return true;
            }
        }
        return false;
    }

    /// Removes every binding owned by Object (see TDelegate::IsBoundToObject); returns how many.
    int32 RemoveAll(const void* Object)
    {
        int32 Removed = 0;
        for (const TSharedPtr<FEntry>& Entry : Entries)
        {
            if (!Entry->bRemoved && Entry->Delegate.IsBoundToObject(Object))
            {
                MarkRemoved(*Entry);
                ++Removed;
            }
        }
        Compact();
        return Removed;
    }

    /// Removes every binding.
    void Clear()
    {
        for (const TSharedPtr<FEntry>& Entry : Entries)
        {
            MarkRemoved(*Entry);
        }
        Compact();
    }

    /// True when at least one binding is live.
    bool IsBound() const
    {
        for (const TSharedPtr<FEntry>& Entry : Entries)
        {
            if (!Entry->bRemoved && Entry->Delegate.IsBound())
            {
                return true;
            }
        }
        return false;
    }

    /// True when a live binding belongs to Object.
    bool IsBoundToObject(const void* Object) const
    {
        for (const TSharedPtr<FEntry>& Entry : Entries)
        {
            if (!Entry->bRemoved && Entry->Delegate.IsBoundToObject(Object))
            {
                return true;
            }
        }
        return false;
    }

    /// Calls every live binding in the order added. Bindings whose object died are dropped.
    void Broadcast(Args... InArgs)
    {
        ++BroadcastDepth;
        const size_t Count = Entries.size();
        for (size_t Index = 0; Index < Count; ++Index)
        {
            // Hold the entry: the call may add bindings (moving the array) or remove this one.
            const TSharedPtr<FEntry> Entry = Entries[Index];
            if (Entry->bRemoved)
            {
                continue;
            }
            if (!Entry->Delegate.IsBound())
            {
                MarkRemoved(*Entry);
                continue;
            }
            Entry->Delegate.Execute(InArgs...);
        }
        --BroadcastDepth;
        Compact();
    }

private:
    struct FEntry
    {
        FDelegateHandle Handle;
        FDelegate Delegate;
        bool bRemoved = false;
    };

    void MarkRemoved(FEntry& Entry)
    {
        Entry.bRemoved = true;
        bNeedsCompact = true;
    }

    // Removed entries leave the array only when no broadcast is walking it.
    void Compact()
    {
        if (BroadcastDepth > 0 || !bNeedsCompact)
        {
            return;
        }
        std::erase_if(Entries, [](const TSharedPtr<FEntry>& Entry) { return Entry->bRemoved; });
        bNeedsCompact = false;
    }

    TArray<TSharedPtr<FEntry>> Entries;
    int32 BroadcastDepth = 0;
    bool bNeedsCompact = false;
};

using FSimpleDelegate = TDelegate<void()>;
using FSimpleMulticastDelegate = TMulticastDelegate<void()>;

// Declaration helpers, so that a delegate type is named once where it is owned.
#define DECLARE_DELEGATE(Name) using Name = TDelegate<void()>;
#define DECLARE_DELEGATE_OneParam(Name, P1) using Name = TDelegate<void(P1)>;
#define DECLARE_DELEGATE_TwoParams(Name, P1, P2) using Name = TDelegate<void(P1, P2)>;
#define DECLARE_DELEGATE_ThreeParams(Name, P1, P2, P3) using Name = TDelegate<void(P1, P2, P3)>;
#define DECLARE_DELEGATE_RetVal(R, Name) using Name = TDelegate<R()>;
#define DECLARE_DELEGATE_RetVal_OneParam(R, Name, P1) using Name = TDelegate<R(P1)>;
#define DECLARE_DELEGATE_RetVal_TwoParams(R, Name, P1, P2) using Name = TDelegate<R(P1, P2)>;
#define DECLARE_MULTICAST_DELEGATE(Name) using Name = TMulticastDelegate<void()>;
#define DECLARE_MULTICAST_DELEGATE_OneParam(Name, P1) using Name = TMulticastDelegate<void(P1)>;
#define DECLARE_MULTICAST_DELEGATE_TwoParams(Name, P1, P2) using Name = TMulticastDelegate<void(P1, P2)>;
#define DECLARE_MULTICAST_DELEGATE_ThreeParams(Name, P1, P2, P3) using Name = TMulticastDelegate<void(P1, P2, P3)>;
#define DECLARE_MULTICAST_DELEGATE_FourParams(Name, P1, P2, P3, P4) using Name = TMulticastDelegate<void(P1, P2, P3, P4)>;
