#pragma once
// The process command line, and the parsing of options and switches out of it.
//
// Forms, all matched without regard to case:
//   option  "Name=Value" or "-Name=Value"; a value with spaces is quoted: -saved="/tmp/my dir"
//   switch  "-Name"
//   free argument: the first word that is neither (the map or travel URL, "L_Site?listen").
// Everything here is outside input. It is only ever read as data: nothing of it is handed to
// a shell, and paths taken from it go through FPaths.
//
// FCommandLine::Set is called once by the launcher before other threads start; after that any
// thread may read.

#include "Engine/Core/CoreTypes.h"

class FCommandLine
{
public:
    /// Takes argv[1..argc-1] (argv[0], the program, is kept apart).
    static void Set(int32 Argc, const char* const* Argv);
    /// Sets the whole line as one string (tests, and tools that build a line).
    static void Set(FStringView Line);

    /// The line: the arguments joined by spaces, values with spaces re-quoted.
    static const FString& Get();
    /// The arguments as given (without the program).
    static const TArray<FString>& GetArgs();
    static const FString& GetProgram();

    /// Splits a line into words: spaces separate, double quotes group (quotes are kept in the
    /// word, so Name="a b" stays one word Name="a b").
    static TArray<FString> Tokenize(FStringView Line);
};

/// Reading options and switches out of a command line (or any line of the same form).
namespace FParse
{
/// The value of option Match (a name ending in '=', such as "ZorvAutoTest="), with surrounding
/// quotes removed. The first occurrence counts. False (Out unchanged) when absent.
bool Value(FStringView Line, FStringView Match, FString& Out);
/// Numeric forms: false, Out unchanged and a warning logged when the value is not a number.
bool Value(FStringView Line, FStringView Match, int32& Out);
bool Value(FStringView Line, FStringView Match, int64& Out);
bool Value(FStringView Line, FStringView Match, float& Out);
bool Value(FStringView Line, FStringView Match, double& Out);
/// Whether the switch "-Param" is present ("ZorvAutoQuit" matches "-zorvautoquit").
bool Param(FStringView Line, FStringView Param);
/// The first free argument (not starting with '-' and not an option), or empty.
FString FirstFreeArgument(FStringView Line);
} // namespace FParse
