/*
 * Keeps the registry of console variables and commands and runs text lines against it. Objects sit
 * in one map under their lower-case name, so a variable and a command cannot share a name.
 * ProcessConsoleCommand splits a line into words, finds the object by the first, then runs the
 * command, or prints or sets the variable. After registration a variable's value changes only
 * through one text-based Set, which checks priority, parses, stores and then notifies. The map and
 * each variable have their own lock, and handlers, callbacks and visitors are called after these
 * are released.
 */
#include "Engine/Core/ConsoleManager.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <mutex>

DEFINE_LOG_CATEGORY_STATIC(LogConsoleManager, Log, All)
DEFINE_LOG_CATEGORY_STATIC(LogConsoleResponse, Log, All)

namespace
{
// Refuses null, empty text and names holding a space, quote or control character. The cast makes
// bytes from 0x80 up count as large values where char is signed, so UTF-8 names pass.
bool IsValidName(const char* Name)
{
    if (!Name || !*Name)
    {
        return false;
    }
    for (const char* C = Name; *C; ++C)
    {
        if (static_cast<unsigned char>(*C) <= ' ' || *C == '"' || *C == 0x7f)
        {
            return false;
        }
    }
    return true;
}

bool ParseSwitchWord(FStringView Text, bool& bOut)
{
    for (const char* Word : {"true", "on", "yes"})
    {
        if (Str::EqualsIgnoreCase(Text, Word))
        {
            bOut = true;
            return true;
        }
    }
    for (const char* Word : {"false", "off", "no"})
    {
        if (Str::EqualsIgnoreCase(Text, Word))
        {
            bOut = false;
            return true;
        }
    }
    return false;
}

// Whole-text number parsing: "12abc" is not a number.
bool ParseInteger(const FString& Text, int64& Out)
{
    if (Text.empty())
    {
        return false;
    }
    // strtoll sets errno on overflow but does not clear it on success, so a value left by earlier
    // code would look like a failure. End shows how far it read: still at the start means no
    // digits, short of the terminator means trailing text.
    errno = 0;
    char* End = nullptr;
    const long long Value = std::strtoll(Text.c_str(), &End, 10);
    if (errno != 0 || End == Text.c_str() || *End != '\0')
    {
        return false;
    }
    Out = Value;
    return true;
}

bool ParseDecimal(const FString& Text, double& Out)
{
    if (Text.empty())
    {
        return false;
    }
    errno = 0;
    char* End = nullptr;
    const double Value = std::strtod(Text.c_str(), &End);
    // The finite test is needed because strtod also accepts "inf" and "nan". A stored NaN would
    // compare unequal to itself, so Set would see a change each time.
    if (errno != 0 || End == Text.c_str() || *End != '\0' || !std::isfinite(Value))
    {
        return false;
    }
    Out = Value;
    return true;
}

// %g keeps six significant digits, so 0.1234567 shows as 0.123457. This affects the text form
// only; the stored float is not rounded.
FString FormatFloat(float Value)
{
    return Str::Printf("%g", static_cast<double>(Value));
}

// The value fields exist for every type, and Type decides which one the getters and the text form
// use. Name, help, flags and type are const, and the default text is set before the object is
// shared, so these are read without the lock.
class FConsoleVariable final : public IConsoleVariable
{
public:
    FConsoleVariable(FString InName, EConsoleVariableType InType, FString InHelp, uint32 InFlags)
        : Name(std::move(InName)), Help(std::move(InHelp)), Flags(InFlags & ~ECVF_SetByMask), Type(InType)
    {
    }

    // Runs before the variable enters the map, so it needs no lock. The default text is made from
    // the stored value and so has the same form as GetString: a float default of 1.50 reads "1.5".
    void InitDefault(int32 IntDefault, float FloatDefault, const FString& StringDefault)
    {
        IntValue = IntDefault;
        FloatValue = FloatDefault;
        StringValue = StringDefault;
        DefaultString = CurrentTextLocked();
    }

    const FString& GetName() const override { return Name; }
    const FString& GetHelp() const override { return Help; }
    uint32 GetFlags() const override { return Flags; }
    IConsoleVariable* AsVariable() override { return this; }
    EConsoleVariableType GetType() const override { return Type; }
    const FString& GetDefaultString() const override { return DefaultString; }

    using IConsoleVariable::Set;
    // Parses into copies and stores them only when the parse succeeded, so a refused text changes
    // neither value nor priority. Null counts as empty text, which a string variable accepts and
    // the other types refuse. The using line above keeps the int, float and bool overloads
    // visible, which this override would otherwise hide.
    bool Set(const char* Value, uint32 SetBy) override
    {
        const FString Text = Value ? FString(Value) : FString();
        const uint32 Priority = SetBy & ECVF_SetByMask;
        FConsoleVariableDelegate Callback;
        {
            std::lock_guard Lock(Mutex);
            // An equal priority passes, so the later of two changes from the same source wins.
            if (Priority < LastSetBy)
            {
                UE_LOG(LogConsoleManager, Verbose, "%s: not set to '%s', it was set with a higher priority before.",
                       Name.c_str(), Str::StripControlChars(Text).c_str());
                return false;
            }
            int32 NewInt = IntValue;
            float NewFloat = FloatValue;
            FString NewString = StringValue;
            if (!ParseValue(Text, NewInt, NewFloat, NewString))
            {
                UE_LOG(LogConsoleManager, Warning, "%s: '%s' is not a valid value; it stays %s.", Name.c_str(),
                       Str::StripControlChars(Text).c_str(), CurrentTextLocked().c_str());
                return false;
            }
            // Stored even when the value stays the same, so setting a variable to its current
            // value still shuts out lower priorities afterwards.
            LastSetBy = Priority;
            const bool bChanged = NewInt != IntValue || NewFloat != FloatValue || NewString != StringValue;
            IntValue = NewInt;
            FloatValue = NewFloat;
            StringValue = std::move(NewString);
            if (bChanged)
            {
                // Copied under the lock, as SetOnChangedCallback may replace it from another
                // thread. When nothing changed, Callback stays unbound and no call is made below.
                Callback = OnChanged;
            }
        }
        // Outside the lock, so the callback may read this variable.
        if (Callback.IsBound())
        {
            Callback.Execute(this);
        }
        return true;
    }

    int32 GetInt() const override
    {
        std::lock_guard Lock(Mutex);
        return Type == EConsoleVariableType::Float ? static_cast<int32>(FloatValue) : IntValue;
    }
    float GetFloat() const override
    {
        std::lock_guard Lock(Mutex);
        return Type == EConsoleVariableType::Float ? FloatValue : static_cast<float>(IntValue);
    }
    bool GetBool() const override
    {
        std::lock_guard Lock(Mutex);
        return Type == EConsoleVariableType::Float ? FloatValue != 0.0f : IntValue != 0;
    }
    FString GetString() const override
    {
        std::lock_guard Lock(Mutex);
        return CurrentTextLocked();
    }
    uint32 GetSetBy() const override
    {
        std::lock_guard Lock(Mutex);
        return LastSetBy;
    }
    void SetOnChangedCallback(FConsoleVariableDelegate Callback) override
    {
        std::lock_guard Lock(Mutex);
        OnChanged = std::move(Callback);
    }

private:
    // Strings keep the text; numbers and switches keep an int (a string variable also keeps
    // its numeric reading so GetInt works on "3").
    bool ParseValue(const FString& Text, int32& OutInt, float& OutFloat, FString& OutString) const
    {
        int64 Integer = 0;
        double Decimal = 0.0;
        bool bSwitch = false;
        switch (Type)
        {
        case EConsoleVariableType::String:
            OutString = Text;
            OutInt = ParseInteger(Text, Integer) ? static_cast<int32>(Integer) : 0;
            OutFloat = ParseDecimal(Text, Decimal) ? static_cast<float>(Decimal) : 0.0f;
            return true;
        case EConsoleVariableType::Int:
            // Tried as a whole number, then as a decimal, then as a switch word: "2.9" gives 2 and
            // "on" gives 1. A number too large for strtoll, such as 99999999999999999999, falls to
            // the decimal branch and is refused by the range test there.
            if (ParseInteger(Text, Integer))
            {
                if (Integer < INT32_MIN || Integer > INT32_MAX)
                {
                    return false;
                }
                OutInt = static_cast<int32>(Integer);
            }
            else if (ParseDecimal(Text, Decimal))
            {
                // Tested before the cast, because converting a double outside the int32 range is
                // undefined behaviour.
                if (Decimal < static_cast<double>(INT32_MIN) || Decimal > static_cast<double>(INT32_MAX))
                {
                    return false;
                }
                OutInt = static_cast<int32>(Decimal); // toward zero
            }
            else if (ParseSwitchWord(Text, bSwitch))
            {
                OutInt = bSwitch ? 1 : 0;
            }
            else
            {
                return false;
            }
            return true;
        case EConsoleVariableType::Float:
            if (ParseDecimal(Text, Decimal))
            {
                OutFloat = static_cast<float>(Decimal);
            }
            else if (ParseSwitchWord(Text, bSwitch))
            {
                OutFloat = bSwitch ? 1.0f : 0.0f;
            }
            else
            {
                return false;
            }
            return true;
        case EConsoleVariableType::Bool:
            // Words come first, then numbers, where anything but zero is true: "0.5" and "2" both
            // store 1, and GetString then gives "1".
            if (ParseSwitchWord(Text, bSwitch))
            {
                OutInt = bSwitch ? 1 : 0;
            }
            else if (ParseDecimal(Text, Decimal))
            {
                OutInt = Decimal != 0.0 ? 1 : 0;
            }
            else
            {
                return false;
            }
            return true;
        }
        return false;
    }

    // Does not lock. Once the variable is registered the caller must hold Mutex, and code that
    // holds it must use this instead of GetString, which would lock the same non-recursive mutex
    // again.
    FString CurrentTextLocked() const
    {
        switch (Type)
        {
        case EConsoleVariableType::Int: return Str::Printf("%d", static_cast<int>(IntValue));
        case EConsoleVariableType::Float: return FormatFloat(FloatValue);
        case EConsoleVariableType::Bool: return IntValue != 0 ? "1" : "0";
        case EConsoleVariableType::String: return StringValue;
        }
        return FString();
    }

    const FString Name;
    const FString Help;
    const uint32 Flags;
    const EConsoleVariableType Type;
    FString DefaultString;

    mutable std::mutex Mutex;
    int32 IntValue = 0;
    float FloatValue = 0.0f;
    FString StringValue;
    uint32 LastSetBy = ECVF_SetByConstructor;
    FConsoleVariableDelegate OnChanged;
};

// Its fields do not change after construction, so there is no lock. An empty handler is accepted,
// and Execute then does nothing.
class FConsoleCommand final : public IConsoleCommand
{
public:
    FConsoleCommand(FString InName, FString InHelp, uint32 InFlags, TFunction<void(const TArray<FString>&, UWorld*)> InHandler)
        : Name(std::move(InName)), Help(std::move(InHelp)), Flags(InFlags & ~ECVF_SetByMask), Handler(std::move(InHandler))
    {
    }
    const FString& GetName() const override { return Name; }
    const FString& GetHelp() const override { return Help; }
    uint32 GetFlags() const override { return Flags; }
    IConsoleCommand* AsCommand() override { return this; }
    void Execute(const TArray<FString>& Args, UWorld* World) override
    {
        if (Handler)
        {
            Handler(Args, World);
        }
    }

private:
    const FString Name;
    const FString Help;
    const uint32 Flags;
    TFunction<void(const TArray<FString>&, UWorld*)> Handler;
};

// Owns the registered objects. Callers get plain pointers, which stay valid until the object is
// unregistered or the manager is destroyed.
class FConsoleManager final : public IConsoleManager
{
public:
    IConsoleVariable* RegisterConsoleVariable(const char* Name, int32 DefaultValue, const char* Help, uint32 Flags) override
    {
        return AddVariable(Name, EConsoleVariableType::Int, Help, Flags, DefaultValue, 0.0f, FString());
    }
    IConsoleVariable* RegisterConsoleVariable(const char* Name, float DefaultValue, const char* Help, uint32 Flags) override
    {
        return AddVariable(Name, EConsoleVariableType::Float, Help, Flags, 0, DefaultValue, FString());
    }
    IConsoleVariable* RegisterConsoleVariable(const char* Name, bool DefaultValue, const char* Help, uint32 Flags) override
    {
        return AddVariable(Name, EConsoleVariableType::Bool, Help, Flags, DefaultValue ? 1 : 0, 0.0f, FString());
    }
    IConsoleVariable* RegisterConsoleVariable(const char* Name, const FString& DefaultValue, const char* Help, uint32 Flags) override
    {
        return AddVariable(Name, EConsoleVariableType::String, Help, Flags, 0, 0.0f, DefaultValue);
    }

    IConsoleCommand* RegisterConsoleCommand(const char* Name, const char* Help, TFunction<void(const TArray<FString>&, UWorld*)> Handler, uint32 Flags) override
    {
        if (!IsValidName(Name))
        {
            UE_LOG(LogConsoleManager, Error, "Console command name '%s' is not valid.", Name ? Name : "");
            return nullptr;
        }
        std::lock_guard Lock(Mutex);
        const FString Key = Str::ToLower(Name);
        // A second command of the same name is refused with null, unlike a second variable of the
        // same type, for which AddVariable returns the first.
        if (Objects.contains(Key))
        {
            UE_LOG(LogConsoleManager, Error, "Console command %s: the name is already registered.", Name);
            return nullptr;
        }
        auto Command = std::make_unique<FConsoleCommand>(Name, Help ? Help : "", Flags, std::move(Handler));
        IConsoleCommand* Result = Command.get();
        Objects.emplace(Key, std::move(Command));
        return Result;
    }

    // Object must still be alive, as its name is read to find the entry. Null is ignored.
    void UnregisterConsoleObject(IConsoleObject* Object) override
    {
        if (!Object)
        {
            return;
        }
        // Declared before Lock because locals are destroyed in reverse order: the mutex is
        // released first, and the object's destructor then runs with the map unlocked.
        TUniquePtr<IConsoleObject> Removed; // destroyed outside the lock
        std::lock_guard Lock(Mutex);
        const auto It = Objects.find(Str::ToLower(Object->GetName()));
        // The pointer is compared as well as the name, so an object of another manager with the
        // same name does not remove this manager's entry.
        if (It != Objects.end() && It->second.get() == Object)
        {
            Removed = std::move(It->second);
            Objects.erase(It);
        }
    }

    IConsoleObject* FindConsoleObject(FStringView Name) const override
    {
        std::lock_guard Lock(Mutex);
        const auto It = Objects.find(Str::ToLower(Name));
        return It != Objects.end() ? It->second.get() : nullptr;
    }

    // In a sorted map the names with a common prefix lie side by side, so the walk starts at the
    // first and stops at the first that differs. For "R." it visits r.fov, then r.vsync, and ends
    // at s.volume. An empty prefix visits every object.
    void ForEachConsoleObjectThatStartsWith(FStringView Prefix, const TFunction<void(IConsoleObject*)>& Visitor) const override
    {
        const FString LowerPrefix = Str::ToLower(Prefix);
        TArray<IConsoleObject*> Matches;
        {
            std::lock_guard Lock(Mutex);
            for (auto It = Objects.lower_bound(LowerPrefix); It != Objects.end() && It->first.starts_with(LowerPrefix); ++It)
            {
                Matches.push_back(It->second.get());
            }
        }
        // Runs after the lock is released, so a visitor may call back into the manager. The list
        // holds plain pointers, so an object still waiting for its visit must not be unregistered
        // meanwhile.
        for (IConsoleObject* Object : Matches)
        {
            Visitor(Object);
        }
    }

    // Returns whether the line named a registered object, not whether it had an effect: a refused
    // value also gives true, and only a blank line or an unknown name gives false. A variable uses
    // its first argument alone, so a value with spaces must be quoted.
    bool ProcessConsoleCommand(FStringView Text, UWorld* World, uint32 SetBy) override
    {
        // Words keep any control character they carry: a name with one matches nothing, and a
        // value with one is refused rather than set to the text without it.
        TArray<FString> Words = SplitArguments(Text);
        if (Words.empty())
        {
            return false;
        }
        IConsoleObject* Object = FindConsoleObject(Words[0]);
        if (!Object)
        {
            return false;
        }
        TArray<FString> Args(Words.begin() + 1, Words.end());
        if (IConsoleCommand* Command = Object->AsCommand())
        {
            Command->Execute(Args, World);
            return true;
        }
        IConsoleVariable* Variable = Object->AsVariable();
        if (Args.empty())
        {
            UE_LOG(LogConsoleResponse, Display, "%s = \"%s\"", Variable->GetName().c_str(), Variable->GetString().c_str());
            return true;
        }
        if (Args[0] == "?")
        {
            UE_LOG(LogConsoleResponse, Display, "%s: %s", Variable->GetName().c_str(), Variable->GetHelp().c_str());
            return true;
        }
        // The flag stops only changes made with console priority; another SetBy goes on to Set.
        // Both sides are compared after masking, because SetBy may carry other bits.
        if ((Variable->GetFlags() & ECVF_ReadOnly) != 0 && (SetBy & ECVF_SetByMask) == ECVF_SetByConsole)
        {
            UE_LOG(LogConsoleResponse, Warning, "%s is read-only.", Variable->GetName().c_str());
            return true;
        }
        if (Str::HasControlChars(Args[0]))
        {
            UE_LOG(LogConsoleResponse, Warning, "%s refused \"%s\": the value contains a control character.", Variable->GetName().c_str(),
                   Str::StripControlChars(Args[0]).c_str());
            return true;
        }
        if (Variable->Set(Args[0].c_str(), SetBy))
        {
            // Read back after setting, so the line shows what was stored: "on" for a bool variable
            // prints as "1".
            UE_LOG(LogConsoleResponse, Display, "%s = \"%s\"", Variable->GetName().c_str(), Variable->GetString().c_str());
        }
        return true;
    }

private:
    IConsoleVariable* AddVariable(const char* Name, EConsoleVariableType Type, const char* Help, uint32 Flags, int32 IntDefault,
                                  float FloatDefault, const FString& StringDefault)
    {
        if (!IsValidName(Name))
        {
            UE_LOG(LogConsoleManager, Error, "Console variable name '%s' is not valid.", Name ? Name : "");
            return nullptr;
        }
        std::lock_guard Lock(Mutex);
        const FString Key = Str::ToLower(Name);
        if (const auto It = Objects.find(Key); It != Objects.end())
        {
            IConsoleVariable* Existing = It->second->AsVariable();
            // The same name and type gives both callers the first object, and the second default,
            // help and flags are dropped. A name held by a command or by a variable of another
            // type gives null, so callers must be ready for that.
            if (Existing && Existing->GetType() == Type)
            {
                UE_LOG(LogConsoleManager, Warning, "Console variable %s is registered twice; keeping the first.", Name);
                return Existing;
            }
            UE_LOG(LogConsoleManager, Error, "Console variable %s: the name is already registered.", Name);
            return nullptr;
        }
        auto Variable = std::make_unique<FConsoleVariable>(Name, Type, Help ? Help : "", Flags);
        Variable->InitDefault(IntDefault, FloatDefault, StringDefault);
        IConsoleVariable* Result = Variable.get();
        Objects.emplace(Key, std::move(Variable));
        return Result;
    }

    mutable std::mutex Mutex;
    TSortedMap<FString, TUniquePtr<IConsoleObject>> Objects; // by lower-case name
};
} // namespace

// Goes through text, so the typed overloads share the priority check and parsing of the virtual
// Set and can be used on a variable of any type.
bool IConsoleVariable::Set(int32 Value, uint32 SetBy)
{
    return Set(Str::Printf("%d", static_cast<int>(Value)).c_str(), SetBy);
}

bool IConsoleVariable::Set(float Value, uint32 SetBy)
{
    // Nine significant digits are enough to bring back any float exactly; the six of FormatFloat
    // are not.
    return Set(Str::Printf("%.9g", static_cast<double>(Value)).c_str(), SetBy);
}

bool IConsoleVariable::Set(bool Value, uint32 SetBy)
{
    return Set(Value ? "1" : "0", SetBy);
}

IConsoleManager& IConsoleManager::Get()
{
    static FConsoleManager Manager;
    return Manager;
}

// Gives the caller a separate manager that shares no objects with the one from Get.
TUniquePtr<IConsoleManager> IConsoleManager::Create()
{
    return std::make_unique<FConsoleManager>();
}

// Adapts a handler that takes no world. The TFunction type is spelled out to pick the overload
// with UWorld*. The wrapper itself is never empty, so the inner handler has to be tested at call
// time.
IConsoleCommand* IConsoleManager::RegisterConsoleCommand(const char* Name, const char* Help, TFunction<void(const TArray<FString>&)> Handler, uint32 Flags)
{
    return RegisterConsoleCommand(
        Name, Help, TFunction<void(const TArray<FString>&, UWorld*)>([Handler = std::move(Handler)](const TArray<FString>& Args, UWorld*) {
            if (Handler)
            {
                Handler(Args);
            }
        }),
        Flags);
}

// The lambda captures its own copy of the delegate, so the caller's may go out of scope.
IConsoleCommand* IConsoleManager::RegisterConsoleCommand(const char* Name, const char* Help, const FConsoleCommandWithArgsDelegate& Handler, uint32 Flags)
{
    return RegisterConsoleCommand(Name, Help, TFunction<void(const TArray<FString>&)>([Handler](const TArray<FString>& Args) {
                                      Handler.ExecuteIfBound(Args);
                                  }),
                                  Flags);
}

IConsoleCommand* IConsoleManager::RegisterConsoleCommand(const char* Name, const char* Help, const FConsoleCommandWithWorldAndArgsDelegate& Handler, uint32 Flags)
{
    return RegisterConsoleCommand(Name, Help, TFunction<void(const TArray<FString>&, UWorld*)>([Handler](const TArray<FString>& Args, UWorld* World) {
                                      Handler.ExecuteIfBound(Args, World);
                                  }),
                                  Flags);
}

IConsoleVariable* IConsoleManager::FindConsoleVariable(FStringView Name) const
{
    IConsoleObject* Object = FindConsoleObject(Name);
    return Object ? Object->AsVariable() : nullptr;
}

IConsoleCommand* IConsoleManager::FindConsoleCommand(FStringView Name) const
{
    IConsoleObject* Object = FindConsoleObject(Name);
    return Object ? Object->AsCommand() : nullptr;
}

// Splits at spaces and tabs. A quote counts only at the start of a word, and there is no escape
// inside quotes: say "a b" c"d gives the words say, a b and c"d. Two quotes with nothing between
// give an empty word, which is how a string variable can be set to empty text.
TArray<FString> IConsoleManager::SplitArguments(FStringView Text)
{
    TArray<FString> Words;
    size_t Index = 0;
    while (Index < Text.size())
    {
        while (Index < Text.size() && (Text[Index] == ' ' || Text[Index] == '\t'))
        {
            ++Index;
        }
        if (Index >= Text.size())
        {
            break;
        }
        FString Word;
        if (Text[Index] == '"')
        {
            ++Index;
            while (Index < Text.size() && Text[Index] != '"')
            {
                Word.push_back(Text[Index++]);
            }
            // After an unclosed quote Index is one past the size, so the loop conditions must
            // compare with < and not with !=.
            ++Index; // closing quote (an unclosed quote runs to the end)
        }
        else
        {
            while (Index < Text.size() && Text[Index] != ' ' && Text[Index] != '\t')
            {
                Word.push_back(Text[Index++]);
            }
        }
        Words.push_back(std::move(Word));
    }
    return Words;
}

// Registers with the process-wide manager, so a static object of this class adds its command
// during start-up. Command is null when the name was refused.
FAutoConsoleCommand::FAutoConsoleCommand(const char* Name, const char* Help, TFunction<void(const TArray<FString>&)> Handler, uint32 Flags)
    : Command(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, std::move(Handler), Flags))
{
}

FAutoConsoleCommand::FAutoConsoleCommand(const char* Name, const char* Help, TFunction<void(const TArray<FString>&, UWorld*)> Handler, uint32 Flags)
    : Command(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, std::move(Handler), Flags))
{
}

FAutoConsoleCommand::FAutoConsoleCommand(const char* Name, const char* Help, const FConsoleCommandWithArgsDelegate& Handler, uint32 Flags)
    : Command(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, Handler, Flags))
{
}

FAutoConsoleCommand::FAutoConsoleCommand(const char* Name, const char* Help, const FConsoleCommandWithWorldAndArgsDelegate& Handler, uint32 Flags)
    : Command(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, Handler, Flags))
{
}

FAutoConsoleCommand::~FAutoConsoleCommand()
{
    // A refused name left Command null, and the object that does own the name stays registered.
    // For a static FAutoConsoleCommand the manager is still there: Get ran inside the constructor,
    // so the manager was complete before this object and is destroyed after it.
    if (Command)
    {
        IConsoleManager::Get().UnregisterConsoleObject(Command);
    }
}
