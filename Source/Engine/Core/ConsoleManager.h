#pragma once
// Console variables and console commands: named settings and actions that a player, a config
// file, the command line or code can reach by name ("zorv.Grab 0", "ZorvTestCrash").
// Names are compared without regard to case. Console text may come from a player, so it is
// only ever matched against registered names and parsed as values: it never reaches a shell.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Delegate.h"

class UWorld;
class IConsoleVariable;
class IConsoleCommand;

/// Flags of a console object, and in the top byte who set a variable last. A set with a lower
/// priority than the last one is refused, so a value typed at the console is not overwritten
/// by a config file read later.
enum EConsoleVariableFlags : uint32
{
    ECVF_Default = 0,
    ECVF_Cheat = 1u << 0,    ///< a cheat (listed as such in help)
    ECVF_ReadOnly = 1u << 2, ///< code may set it; the console may not
    ECVF_RenderThreadSafe = 1u << 5,

    ECVF_SetByMask = 0xff000000u,
    // Priorities, lowest first.
    ECVF_SetByConstructor = 0x00000000u,
    ECVF_SetByScalability = 0x01000000u,
    ECVF_SetByGameSetting = 0x02000000u,
    ECVF_SetByProjectSetting = 0x03000000u,
    ECVF_SetByConsoleVariablesIni = 0x04000000u,
    ECVF_SetByCommandline = 0x05000000u,
    ECVF_SetByCode = 0x06000000u,
    ECVF_SetByConsole = 0x07000000u,
};

enum class EConsoleVariableType : uint8
{
    Int,
    Float,
    Bool,
    String,
};

using FConsoleVariableDelegate = TDelegate<void(IConsoleVariable*)>;
using FConsoleCommandWithArgsDelegate = TDelegate<void(const TArray<FString>&)>;
using FConsoleCommandWithWorldAndArgsDelegate = TDelegate<void(const TArray<FString>&, UWorld*)>;

/// What every console variable and command has.
class IConsoleObject
{
public:
    virtual ~IConsoleObject() = default;
    virtual const FString& GetName() const = 0;
    virtual const FString& GetHelp() const = 0;
    /// The flags without the set-by byte.
    virtual uint32 GetFlags() const = 0;
    virtual IConsoleVariable* AsVariable() { return nullptr; }
    virtual IConsoleCommand* AsCommand() { return nullptr; }
};

/// A named value. Any thread may read; setting is for the game thread (or start-up).
class IConsoleVariable : public IConsoleObject
{
public:
    virtual EConsoleVariableType GetType() const = 0;

    /// Sets the value from text: integers ("3"), decimals ("0.5"), and for numbers and switches
    /// also "true"/"false", "on"/"off", "yes"/"no". Returns false (value unchanged, a warning
    /// logged) when the text is not a value of this type or SetBy ranks below the last setter.
    virtual bool Set(const char* Value, uint32 SetBy = ECVF_SetByCode) = 0;
    bool Set(int32 Value, uint32 SetBy = ECVF_SetByCode);
    bool Set(float Value, uint32 SetBy = ECVF_SetByCode);
    bool Set(bool Value, uint32 SetBy = ECVF_SetByCode);

    virtual int32 GetInt() const = 0;
    virtual float GetFloat() const = 0;
    virtual bool GetBool() const = 0;
    /// The value as text ("1", "0.5", "hello"); switches read "1" or "0".
    virtual FString GetString() const = 0;
    /// The value it was registered with, as text.
    virtual const FString& GetDefaultString() const = 0;
    /// Who set it last (one of the ECVF_SetBy values).
    virtual uint32 GetSetBy() const = 0;

    /// Called on the setting thread after each set that changed the value. One callback; a new
    /// one replaces the old.
    virtual void SetOnChangedCallback(FConsoleVariableDelegate Callback) = 0;
};

/// A named action.
class IConsoleCommand : public IConsoleObject
{
public:
    /// Runs the command with its arguments and the world it was typed in (may be null).
    virtual void Execute(const TArray<FString>& Args, UWorld* World) = 0;
};

/// The registry of console objects. The process has one (Get); tests may create their own.
/// Registering and finding may happen from any thread, static initialisers included.
class IConsoleManager
{
public:
    virtual ~IConsoleManager() = default;

    /// The process-wide manager.
    static IConsoleManager& Get();
    /// A separate, empty manager (for tests).
    static TUniquePtr<IConsoleManager> Create();

    /// Registers a variable. A name that already names a variable of the same type returns
    /// that variable (its value is kept); a name taken by anything else, or an empty name or
    /// one with spaces, gives an error and null.
    virtual IConsoleVariable* RegisterConsoleVariable(const char* Name, int32 DefaultValue, const char* Help, uint32 Flags = ECVF_Default) = 0;
    virtual IConsoleVariable* RegisterConsoleVariable(const char* Name, float DefaultValue, const char* Help, uint32 Flags = ECVF_Default) = 0;
    virtual IConsoleVariable* RegisterConsoleVariable(const char* Name, bool DefaultValue, const char* Help, uint32 Flags = ECVF_Default) = 0;
    virtual IConsoleVariable* RegisterConsoleVariable(const char* Name, const FString& DefaultValue, const char* Help, uint32 Flags = ECVF_Default) = 0;
    IConsoleVariable* RegisterConsoleVariable(const char* Name, double DefaultValue, const char* Help, uint32 Flags = ECVF_Default)
    {
        return RegisterConsoleVariable(Name, static_cast<float>(DefaultValue), Help, Flags);
    }
    IConsoleVariable* RegisterConsoleVariable(const char* Name, const char* DefaultValue, const char* Help, uint32 Flags = ECVF_Default)
    {
        return RegisterConsoleVariable(Name, FString(DefaultValue ? DefaultValue : ""), Help, Flags);
    }

    /// Registers a command. A taken or malformed name gives an error and null.
    virtual IConsoleCommand* RegisterConsoleCommand(const char* Name, const char* Help, TFunction<void(const TArray<FString>&, UWorld*)> Handler, uint32 Flags = ECVF_Default) = 0;
    IConsoleCommand* RegisterConsoleCommand(const char* Name, const char* Help, TFunction<void(const TArray<FString>&)> Handler, uint32 Flags = ECVF_Default);
    IConsoleCommand* RegisterConsoleCommand(const char* Name, const char* Help, const FConsoleCommandWithArgsDelegate& Handler, uint32 Flags = ECVF_Default);
    IConsoleCommand* RegisterConsoleCommand(const char* Name, const char* Help, const FConsoleCommandWithWorldAndArgsDelegate& Handler, uint32 Flags = ECVF_Default);

    /// Removes and destroys the object; pointers to it become invalid.
    virtual void UnregisterConsoleObject(IConsoleObject* Object) = 0;

    virtual IConsoleObject* FindConsoleObject(FStringView Name) const = 0;
    IConsoleVariable* FindConsoleVariable(FStringView Name) const;
    IConsoleCommand* FindConsoleCommand(FStringView Name) const;

    /// Visits, in name order, every object whose name starts with Prefix (case-insensitive).
    virtual void ForEachConsoleObjectThatStartsWith(FStringView Prefix, const TFunction<void(IConsoleObject*)>& Visitor) const = 0;

    /// Runs one line of console text: "name" shows a variable, "name ?" its help, "name value"
    /// sets it (with SetBy), and "name args..." runs a command. Arguments are separated by
    /// spaces; double quotes keep spaces in one argument. Returns true when the name was a
    /// registered object (even when the value was refused), false otherwise.
    virtual bool ProcessConsoleCommand(FStringView Text, UWorld* World = nullptr, uint32 SetBy = ECVF_SetByConsole) = 0;

    /// Splits console text into words as ProcessConsoleCommand does.
    static TArray<FString> SplitArguments(FStringView Text);
};

/// A variable registered for the life of this object with the process-wide manager; declare
/// one at namespace scope where the value is read. T: int32, float, bool or FString.
template <typename T> class TAutoConsoleVariable
{
public:
    TAutoConsoleVariable(const char* Name, const T& DefaultValue, const char* Help, uint32 Flags = ECVF_Default)
        : Variable(IConsoleManager::Get().RegisterConsoleVariable(Name, DefaultValue, Help, Flags))
    {
    }
    ~TAutoConsoleVariable()
    {
        if (Variable)
        {
            IConsoleManager::Get().UnregisterConsoleObject(Variable);
        }
    }
    TAutoConsoleVariable(const TAutoConsoleVariable&) = delete;
    TAutoConsoleVariable& operator=(const TAutoConsoleVariable&) = delete;

    T GetValueOnGameThread() const { return Read(); }
    T GetValueOnAnyThread() const { return Read(); }

    IConsoleVariable* AsVariable() const { return Variable; }
    IConsoleVariable* operator->() const { return Variable; }

private:
    T Read() const
    {
        if constexpr (std::is_same_v<T, int32>)
        {
            return Variable ? Variable->GetInt() : 0;
        }
        else if constexpr (std::is_same_v<T, float>)
        {
            return Variable ? Variable->GetFloat() : 0.0f;
        }
        else if constexpr (std::is_same_v<T, bool>)
        {
            return Variable && Variable->GetBool();
        }
        else
        {
            return Variable ? Variable->GetString() : FString();
        }
    }

    IConsoleVariable* Variable;
};

/// A command registered for the life of this object with the process-wide manager.
class FAutoConsoleCommand
{
public:
    FAutoConsoleCommand(const char* Name, const char* Help, TFunction<void(const TArray<FString>&)> Handler, uint32 Flags = ECVF_Default);
    FAutoConsoleCommand(const char* Name, const char* Help, TFunction<void(const TArray<FString>&, UWorld*)> Handler, uint32 Flags = ECVF_Default);
    FAutoConsoleCommand(const char* Name, const char* Help, const FConsoleCommandWithArgsDelegate& Handler, uint32 Flags = ECVF_Default);
    FAutoConsoleCommand(const char* Name, const char* Help, const FConsoleCommandWithWorldAndArgsDelegate& Handler, uint32 Flags = ECVF_Default);
    ~FAutoConsoleCommand();
    FAutoConsoleCommand(const FAutoConsoleCommand&) = delete;
    FAutoConsoleCommand& operator=(const FAutoConsoleCommand&) = delete;

    IConsoleCommand* AsCommand() const { return Command; }

private:
    IConsoleCommand* Command;
};
