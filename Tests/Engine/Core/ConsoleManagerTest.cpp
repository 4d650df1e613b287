/*
 * Checks how a console manager turns text into variable changes and command calls. Managers made
 * with Create are private to their test, so names can be reused from test to test; the last test
 * uses the process-wide manager from Get, where static auto objects register themselves.
 * ProcessConsoleCommand finds the first word as a name, then sets or shows a variable, or calls a
 * command with the remaining words. Its result says whether the name was known, not whether a set
 * succeeded, so the tests read the variable afterwards.
 */
#include "Engine/Core/ConsoleManager.h"

#include <gtest/gtest.h>

namespace
{
// One row of the table: the type to register, the text to set and the outcome. A refused Bool row
// reads 1, because that variable starts as true.
struct FSetCase
{
    EConsoleVariableType Type;
    const char* Text;
    bool bAccepted;
    const char* Expected; // GetString after the set (the default "5" when refused)
};
} // namespace

TEST(ConsoleManager, SetsValuesFromTextOrRefusesThem)
{
    // An Int cuts 1.7 down to 1 and takes true as 1, but refuses text left over after the number
    // (3x), empty text and a number beyond 32 bits (99999999999). A Float takes off as 0 and
    // refuses nan, and 1e999 because it is too large for the type. Bool words are read without
    // regard to case.
    const FSetCase Cases[] = {
        {EConsoleVariableType::Int, "3", true, "3"},
        {EConsoleVariableType::Int, "-12", true, "-12"},
        {EConsoleVariableType::Int, "1.7", true, "1"},
        {EConsoleVariableType::Int, "true", true, "1"},
        {EConsoleVariableType::Int, "abc", false, "5"},
        {EConsoleVariableType::Int, "3x", false, "5"},
        {EConsoleVariableType::Int, "", false, "5"},
        {EConsoleVariableType::Int, "99999999999", false, "5"},
        {EConsoleVariableType::Float, "0.25", true, "0.25"},
        {EConsoleVariableType::Float, "off", true, "0"},
        {EConsoleVariableType::Float, "nan", false, "5"},
        {EConsoleVariableType::Float, "1e999", false, "5"},
        {EConsoleVariableType::Bool, "off", true, "0"},
        {EConsoleVariableType::Bool, "YES", true, "1"},
        {EConsoleVariableType::Bool, "0", true, "0"},
        {EConsoleVariableType::Bool, "maybe", false, "1"},
        {EConsoleVariableType::String, "hello", true, "hello"},
    };
    for (const FSetCase& Case : Cases)
    {
        // A new manager for each row, since t.Var changes type between rows and a taken name
        // cannot be registered again under another type.
        TUniquePtr<IConsoleManager> Console = IConsoleManager::Create();
        IConsoleVariable* Variable = nullptr;
        switch (Case.Type)
        {
        // The C++ type of the default picks the overload and with it the variable's type, so the
        // literals 5, 5.0f, true and "5" are not interchangeable.
        case EConsoleVariableType::Int: Variable = Console->RegisterConsoleVariable("t.Var", 5, "help"); break;
        case EConsoleVariableType::Float: Variable = Console->RegisterConsoleVariable("t.Var", 5.0f, "help"); break;
        case EConsoleVariableType::Bool: Variable = Console->RegisterConsoleVariable("t.Var", true, "help"); break;
        case EConsoleVariableType::String: Variable = Console->RegisterConsoleVariable("t.Var", "5", "help"); break;
        }
        ASSERT_NE(Variable, nullptr);
        // A refusal has to show in the result and also leave the old value in place. The streamed
        // text names the failing row.
        EXPECT_EQ(Variable->Set(Case.Text), Case.bAccepted) << Case.Text;
        EXPECT_EQ(Variable->GetString(), Case.Expected) << Case.Text;
    }
}

TEST(ConsoleManager, ConsoleTextSetsVariablesCaseInsensitively)
{
    TUniquePtr<IConsoleManager> Console = IConsoleManager::Create();
    IConsoleVariable* Grab = Console->RegisterConsoleVariable("zorv.Grab", 1, "Hold V to grab and carry (0 = off: no input, no prompt).");
    ASSERT_NE(Grab, nullptr);
    EXPECT_EQ(Console->FindConsoleVariable("ZORV.GRAB"), Grab);
    // Spaces before, between and after the words do not count.
    EXPECT_TRUE(Console->ProcessConsoleCommand("  zorv.grab   0 "));
    EXPECT_EQ(Grab->GetInt(), 0);
    EXPECT_FALSE(Grab->GetBool());
    // A set typed as console text carries the console's priority, against which later sets are
    // measured.
    EXPECT_EQ(Grab->GetSetBy(), static_cast<uint32>(ECVF_SetByConsole));
    EXPECT_TRUE(Console->ProcessConsoleCommand("zorv.Grab"));      // shows the value
    EXPECT_TRUE(Console->ProcessConsoleCommand("zorv.Grab ?"));    // shows the help
    EXPECT_TRUE(Console->ProcessConsoleCommand("zorv.Grab lots")); // refused, but handled
    // Still 0: showing the value, asking for help and the refused word all left it alone.
    EXPECT_EQ(Grab->GetInt(), 0);
    EXPECT_EQ(Grab->GetDefaultString(), "1");
    // False means that no object was named, either because the name is unknown or because the text
    // is blank.
    EXPECT_FALSE(Console->ProcessConsoleCommand("zorv.Nothing 1"));
    EXPECT_FALSE(Console->ProcessConsoleCommand("   "));
}

TEST(ConsoleManager, ControlCharactersReachCommandsAndAreNeverSetIntoVariables)
{
    TUniquePtr<IConsoleManager> Console = IConsoleManager::Create();
    IConsoleVariable* Name = Console->RegisterConsoleVariable("t.Name", "kept", "help");
    TArray<FString> Heard;
    Console->RegisterConsoleCommand("t.Echo", "help", [&Heard](const TArray<FString>& Args) { Heard = Args; });

    // The words arrive as typed (tabs still part them): the command's own check decides.
    EXPECT_TRUE(Console->ProcessConsoleCommand("t.Echo a\x01" "b\tc"));
    EXPECT_EQ(Heard, (TArray<FString>{"a\x01" "b", "c"}));

    // A value with a control character is refused, not set without it.
    struct FCase
    {
        const char* Command;
        const char* Expected;
    };
    // 0x7f is a control character too, and quotes do not let the escape character in the second
    // row through. The rows share one variable and run in order, so the two refusals come while it
    // still holds kept; the last row shows that plain quoted words are set.
    const FCase Cases[] = {
        {"t.Name ab\x7f", "kept"},
        {"t.Name \"a\x1b[2Jb\"", "kept"},
        {"t.Name \"a b\"", "a b"},
    };
    for (const FCase& Case : Cases)
    {
        // True for the refused rows as well, since the variable was found.
        EXPECT_TRUE(Console->ProcessConsoleCommand(Case.Command)) << Case.Command;
        EXPECT_EQ(Name->GetString(), Case.Expected) << Case.Command;
    }
    // A name with a control character names nothing.
    EXPECT_FALSE(Console->ProcessConsoleCommand("t.Na\x01me x"));
}

TEST(ConsoleManager, ChangeCallbackRunsOnlyWhenTheValueChanges)
{
    TUniquePtr<IConsoleManager> Console = IConsoleManager::Create();
    IConsoleVariable* Capes = Console->RegisterConsoleVariable("zorv.ClothCapes", 1, "help");
    TArray<int32> Seen;
    // The callback reads the variable it is given, so the new value must be in place before it
    // runs.
    Capes->SetOnChangedCallback(FConsoleVariableDelegate::CreateLambda([&](IConsoleVariable* Variable) { Seen.push_back(Variable->GetInt()); }));
    // Two of the four sets change something: 1 to 0, and 0 back to 1. The repeated 0 and the
    // refused text must not call back, hence 0, 1.
    Capes->Set("0");
    Capes->Set("0");
    Capes->Set("bad");
    Capes->Set(1);
    EXPECT_EQ(Seen, (TArray<int32>{0, 1}));
}

TEST(ConsoleManager, LowerPrioritySetIsRefused)
{
    TUniquePtr<IConsoleManager> Console = IConsoleManager::Create();
    IConsoleVariable* Variable = Console->RegisterConsoleVariable("t.Priority", 1, "help");
    // An equal priority may set again, a lower one may not: an ini value cannot undo what was
    // typed. The 3 is refused and 2 stays, then 4 goes in at the same priority.
    EXPECT_TRUE(Variable->Set("2", ECVF_SetByConsole));
    EXPECT_FALSE(Variable->Set("3", ECVF_SetByConsoleVariablesIni));
    EXPECT_EQ(Variable->GetInt(), 2);
    EXPECT_TRUE(Variable->Set("4", ECVF_SetByConsole));
    EXPECT_EQ(Variable->GetInt(), 4);
}

TEST(ConsoleManager, ReadOnlyVariablesRefuseTheConsoleButNotCode)
{
    TUniquePtr<IConsoleManager> Console = IConsoleManager::Create();
    IConsoleVariable* Variable = Console->RegisterConsoleVariable("t.Fixed", 1, "help", ECVF_ReadOnly);
    // Handled, therefore true, although the value stays 1. The flag holds back the console alone;
    // the set by code below goes through.
    EXPECT_TRUE(Console->ProcessConsoleCommand("t.Fixed 7"));
    EXPECT_EQ(Variable->GetInt(), 1);
    EXPECT_TRUE(Variable->Set("7", ECVF_SetByCode));
    EXPECT_EQ(Variable->GetInt(), 7);
}

TEST(ConsoleManager, CommandsReceiveTheirArgumentsAndWorld)
{
    TUniquePtr<IConsoleManager> Console = IConsoleManager::Create();
    TArray<FString> Received;
    UWorld* ReceivedWorld = nullptr;
    // A handler may take the world as well as the words, or the words alone like the second one
    // below. Both capture locals by reference, so they may only run while this test does.
    IConsoleCommand* Command = Console->RegisterConsoleCommand(
        "Zorv.StrataSection", "Render strata cross-sections.", [&](const TArray<FString>& Args, UWorld* World) {
            Received = Args;
            ReceivedWorld = World;
        });
    ASSERT_NE(Command, nullptr);
    // The handler stores this address for comparison and does not follow it, so no real world is
    // needed.
    UWorld* FakeWorld = reinterpret_cast<UWorld*>(0x1000);
    EXPECT_TRUE(Console->ProcessConsoleCommand("zorv.stratasection 42 \"two words\" 7", FakeWorld));
    EXPECT_EQ(Received, (TArray<FString>{"42", "two words", "7"}));
    EXPECT_EQ(ReceivedWorld, FakeWorld);

    int32 Calls = 0;
    // Adds one for the call and one for each argument, so a total of 1 proves both a single call
    // and an empty list.
    Console->RegisterConsoleCommand("ZorvTestCrash", "help", [&](const TArray<FString>& Args) { Calls += 1 + static_cast<int32>(Args.size()); });
    EXPECT_TRUE(Console->ProcessConsoleCommand("ZORVTESTCRASH"));
    EXPECT_EQ(Calls, 1);
}

TEST(ConsoleManager, TakenAndMalformedNamesAreRefused)
{
    TUniquePtr<IConsoleManager> Console = IConsoleManager::Create();
    IConsoleVariable* First = Console->RegisterConsoleVariable("t.Name", 1, "help");
    // The same name and type again gives back the first object and drops the new default, so the
    // value is 1 and not 2. Another type, or a command under a variable's name, gives null.
    EXPECT_EQ(Console->RegisterConsoleVariable("T.NAME", 2, "again"), First);
    EXPECT_EQ(First->GetInt(), 1);
    EXPECT_EQ(Console->RegisterConsoleVariable("t.Name", 2.0f, "other type"), nullptr);
    EXPECT_EQ(Console->RegisterConsoleCommand("t.name", "help", [](const TArray<FString>&) {}), nullptr);
    // A space would split the name when typed, so such a name could not be reached from the
    // console.
    EXPECT_EQ(Console->RegisterConsoleVariable("bad name", 1, "help"), nullptr);
    EXPECT_EQ(Console->RegisterConsoleVariable("", 1, "help"), nullptr);
}

TEST(ConsoleManager, UnregisteredObjectsAreGoneAndPrefixListingIsOrdered)
{
    TUniquePtr<IConsoleManager> Console = IConsoleManager::Create();
    Console->RegisterConsoleVariable("zorv.Ragdoll.NetSync", 1, "");
    Console->RegisterConsoleVariable("zorv.Grab", 1, "");
    IConsoleVariable* Flail = Console->RegisterConsoleVariable("zorv.Ragdoll.Flail", 1, "");
    Console->RegisterConsoleVariable("r.VSync", 0, "");
    TArray<FString> Names;
    // The prefix ignores case, and the walk follows the names, not the order of registration:
    // NetSync was registered first yet comes last. r.VSync falls outside the prefix.
    Console->ForEachConsoleObjectThatStartsWith("ZORV.", [&](IConsoleObject* Object) { Names.push_back(Object->GetName()); });
    EXPECT_EQ(Names, (TArray<FString>{"zorv.Grab", "zorv.Ragdoll.Flail", "zorv.Ragdoll.NetSync"}));
    Console->UnregisterConsoleObject(Flail);
    EXPECT_EQ(Console->FindConsoleObject("zorv.Ragdoll.Flail"), nullptr);
}

TEST(ConsoleManager, SplitArgumentsKeepsQuotedWords)
{
    // Runs of spaces and tabs make one break, quotes keep the space in c d, and an empty pair of
    // quotes still counts as a word.
    EXPECT_EQ(IConsoleManager::SplitArguments("a  b\t\"c d\" \"\" e"), (TArray<FString>{"a", "b", "c d", "", "e"}));
    // A quote left open runs to the end of the text and is no error.
    EXPECT_EQ(IConsoleManager::SplitArguments("say \"unclosed quote"), (TArray<FString>{"say", "unclosed quote"}));
    EXPECT_TRUE(IConsoleManager::SplitArguments("").empty());
}

namespace
{
// Registered during static initialisation, so the name is known before the test runs. Nothing here
// puts 3 back after the test sets 9, which therefore stays for the rest of the process.
TAutoConsoleVariable<int32> CVarTestAuto(TEXT("zorvtest.AutoVariable"), 3, TEXT("A variable owned by a static object."));
}

TEST(ConsoleManager, AutoVariablesLiveInTheProcessManager)
{
    IConsoleVariable* Found = IConsoleManager::Get().FindConsoleVariable("zorvtest.autovariable");
    ASSERT_EQ(Found, CVarTestAuto.AsVariable());
    EXPECT_EQ(Found->GetDefaultString(), "3");
    EXPECT_TRUE(IConsoleManager::Get().ProcessConsoleCommand("zorvtest.AutoVariable 9"));
    EXPECT_EQ(CVarTestAuto.GetValueOnAnyThread(), 9);
    {
        // Registers the command when built and takes it out when destroyed, so the name is known
        // inside this block only.
        FAutoConsoleCommand Scoped("zorvtest.Scoped", "help", [](const TArray<FString>&) {});
        EXPECT_NE(IConsoleManager::Get().FindConsoleCommand("zorvtest.scoped"), nullptr);
    }
    EXPECT_EQ(IConsoleManager::Get().FindConsoleCommand("zorvtest.scoped"), nullptr);
}
