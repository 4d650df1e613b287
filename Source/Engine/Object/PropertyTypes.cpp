// The value types of property lists: their binary form, JSON form, comparison and copy.

#include "Engine/Core/Log.h"
#include "Engine/Core/Math/MathTypes.h"
#include "Engine/Core/ScopedKnownNames.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Text.h"
#include "Engine/Object/Archive.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/ObjectReferenceMap.h"
#include "Engine/Object/Property.h"
#include "Engine/Object/PropertyJson.h"
#include "Engine/Object/ScriptStruct.h"
#include "Engine/Object/TaggedArchive.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

using nlohmann::json;

namespace
{
// --- Leaf helpers -------------------------------------------------------------------------

template <typename T> bool ReadNumber(const json& In, T& Out, FString& OutError)
{
    // JSON true and false count as 1 and 0 for integer targets only; a float or double target
    // falls through to the next test and refuses them.
    if (In.is_boolean() && std::is_integral_v<T>)
    {
        Out = static_cast<T>(In.get<bool>() ? 1 : 0);
        return true;
    }
    if (!In.is_number())
    {
        OutError = "expected a number";
        return false;
    }
    if constexpr (std::is_integral_v<T>)
    {
        // A number written with a point or exponent is stored as a float even when it is whole.
        // 3.0 and 1e2 are taken as 3 and 100, while 3.5 is refused rather than truncated.
        if (In.is_number_float())
        {
            const double D = In.get<double>();
            if (D != std::floor(D))
            {
                OutError = "expected a whole number";
                return false;
            }
            if (D < static_cast<double>(std::numeric_limits<T>::lowest()) || D > static_cast<double>(std::numeric_limits<T>::max()))
            {
                OutError = "number out of range";
                return false;
            }
            Out = static_cast<T>(D);
            return true;
        }
        // The parser stores non-negative integers as unsigned, so values above the int64 maximum
        // have to be compared as uint64 before any signed conversion. For uint8, 255 passes and
        // 256 is refused.
        if (In.is_number_unsigned())
        {
            const uint64 U = In.get<uint64>();
            if (U > static_cast<uint64>(std::numeric_limits<T>::max()))
            {
                OutError = "number out of range";
                return false;
            }
            Out = static_cast<T>(U);
            return true;
        }
        // What is left is a signed integer, in parsed text a negative one. For int8, -128 passes
        // and -129 is refused. For unsigned targets, -1 stops at the sign test, before the cast to
        // uint64 would turn it into a huge positive number.
        const int64 I = In.get<int64>();
        if constexpr (std::is_unsigned_v<T>)
        {
            if (I < 0)
            {
                OutError = "number out of range";
                return false;
            }
            if (static_cast<uint64>(I) > static_cast<uint64>(std::numeric_limits<T>::max()))
            {
                OutError = "number out of range";
                return false;
            }
        }
        else
        {
            if (I < static_cast<int64>(std::numeric_limits<T>::lowest()) || I > static_cast<int64>(std::numeric_limits<T>::max()))
            {
                OutError = "number out of range";
                return false;
            }
        }
        Out = static_cast<T>(I);
        return true;
    }
    else
    {
        Out = static_cast<T>(In.get<double>());
        return true;
    }
}

// Reads named number fields of an object ({"X":1}) or an array ([1, 2, 3]) into Fields.
template <typename T, size_t N> bool ReadFields(const json& In, const char* const (&Names)[N], T* const (&Fields)[N], FString& OutError)
{
    // Works on a copy seeded with the current fields, so fields the JSON object leaves out keep
    // their values: reading {"Y":5} over (1, 2, 3) gives (1, 5, 3). The copy is written back only
    // after every entry was accepted, so an error leaves all fields as they were.
    T Values[N];
    for (size_t I = 0; I < N; ++I)
    {
        Values[I] = *Fields[I];
    }
    if (In.is_array())
    {
        // An array has no names to tell which fields are present, so it must hold exactly N
        // numbers, in the order of Names.
        if (In.size() != N)
        {
            OutError = Str::Printf("expected %d numbers", static_cast<int32>(N));
            return false;
        }
        for (size_t I = 0; I < N; ++I)
        {
            if (!ReadNumber(In[I], Values[I], OutError))
            {
                return false;
            }
        }
    }
    else if (In.is_object())
    {
        for (auto It = In.begin(); It != In.end(); ++It)
        {
            bool bKnown = false;
            for (size_t I = 0; I < N; ++I)
            {
                // Keys match without regard to case. If an object holds both "X" and "x", both are
                // read in key order and the later one wins.
                if (Str::EqualsIgnoreCase(It.key(), Names[I]))
                {
                    if (!ReadNumber(It.value(), Values[I], OutError))
                    {
                        OutError = It.key() + ": " + OutError;
                        return false;
                    }
                    bKnown = true;
                }
            }
            if (!bKnown)
            {
                OutError = "unknown field " + It.key();
                return false;
            }
        }
    }
    else
    {
        OutError = "expected an object or an array";
        return false;
    }
    for (size_t I = 0; I < N; ++I)
    {
        *Fields[I] = Values[I];
    }
    return true;
}

// T is deduced from the values in the caller's braces, so they must all have one type, and their
// order must match Names. N ties both arrays to the same length at compile time.
template <typename T, size_t N> void WriteFields(json& Out, const char* const (&Names)[N], const T (&Values)[N])
{
    Out = json::object();
    for (size_t I = 0; I < N; ++I)
    {
        Out[Names[I]] = Values[I];
    }
}

// --- Leaf types ---------------------------------------------------------------------------

template <typename V> struct TLeaf;

// Adapts the untyped FPropertyType interface to the static functions of a TLeaf<V> specialisation.
// The void pointers must point at a live V, since each method casts and dereferences them without
// a check. A specialisation that lacks one of the members used here fails to compile once
// LeafType<V> is instantiated.
template <typename V> class TLeafType final : public FPropertyType
{
public:
    EPropertyKind GetKind() const override { return TLeaf<V>::Kind; }
    FString GetTypeName() const override { return TLeaf<V>::Name; }
    void Write(FArchiveWriter& Ar, const void* Value) const override { TLeaf<V>::Write(Ar, *static_cast<const V*>(Value)); }
    // Number and vector leaves return true without looking at the archive, so the error test here
    // is what catches a truncated read. Data goes straight into the value, which may be partly
    // overwritten after a failure.
    bool Read(FArchiveReader& Ar, void* Value) const override { return TLeaf<V>::Read(Ar, *static_cast<V*>(Value)) && !Ar.IsError(); }
    bool Identical(const void* A, const void* B) const override { return TLeaf<V>::Same(*static_cast<const V*>(A), *static_cast<const V*>(B)); }
    void Copy(void* Dest, const void* Src) const override { *static_cast<V*>(Dest) = *static_cast<const V*>(Src); }
    void ToJson(const void* Value, json& Out) const override { TLeaf<V>::ToJson(*static_cast<const V*>(Value), Out); }
    bool FromJson(const json& In, void* Value, FString& OutError) const override
    {
        // Leaf readers may change their target before they fail, as the transform one does after a
        // good first key. Working on a copy keeps the old value on error, and seeding it with the
        // current value lets omitted fields keep theirs.
        V Temp = *static_cast<V*>(Value);
        if (!TLeaf<V>::FromJson(In, Temp, OutError))
        {
            return false;
        }
        *static_cast<V*>(Value) = std::move(Temp);
        return true;
    }
};

// Shared behaviour of the number leaves. Read reports success even when the archive has run out
// and leaves the error check to TLeafType.
template <typename V, EPropertyKind K> struct TNumberLeaf
{
    static constexpr EPropertyKind Kind = K;
    static void Write(FArchiveWriter& Ar, const V& Value) { Ar.Write<V>(Value); }
    static bool Read(FArchiveReader& Ar, V& Value)
    {
        Value = Ar.Read<V>();
        return true;
    }
    // Plain equality follows the IEEE rules for floats: a NaN differs from itself, so such a value
    // is not identical even to its own copy, while 0.0 and -0.0 count as the same.
    static bool Same(const V& A, const V& B) { return A == B; }
    static void ToJson(const V& Value, json& Out) { Out = Value; }
    static bool FromJson(const json& In, V& Value, FString& OutError) { return ReadNumber(In, Value, OutError); }
};

#define ZORV_NUMBER_LEAF(Type, KindValue, TypeName)                                                   \
    template <> struct TLeaf<Type> : TNumberLeaf<Type, EPropertyKind::KindValue>                      \
    {                                                                                                  \
        static constexpr const char* Name = TypeName;                                                  \
    };
// Not all names follow the C++ type: int32 is IntProperty and uint8 is ByteProperty. Container
// types build their own names from these, as in ArrayProperty(IntProperty), so changing one
// changes those too.
ZORV_NUMBER_LEAF(int8, Int8, "Int8Property")
ZORV_NUMBER_LEAF(int16, Int16, "Int16Property")
ZORV_NUMBER_LEAF(int32, Int32, "IntProperty")
ZORV_NUMBER_LEAF(int64, Int64, "Int64Property")
ZORV_NUMBER_LEAF(uint8, UInt8, "ByteProperty")
ZORV_NUMBER_LEAF(uint16, UInt16, "UInt16Property")
ZORV_NUMBER_LEAF(uint32, UInt32, "UInt32Property")
ZORV_NUMBER_LEAF(uint64, UInt64, "UInt64Property")
ZORV_NUMBER_LEAF(float, Float, "FloatProperty")
ZORV_NUMBER_LEAF(double, Double, "DoubleProperty")
#undef ZORV_NUMBER_LEAF

template <> struct TLeaf<bool>
{
    static constexpr EPropertyKind Kind = EPropertyKind::Bool;
    static constexpr const char* Name = "BoolProperty";
    static void Write(FArchiveWriter& Ar, bool Value) { Ar.Write<uint8>(Value ? 1 : 0); }
    static bool Read(FArchiveReader& Ar, bool& Value)
    {
        // Write emits only 0 or 1, so a larger byte means damaged or misaligned data. Value is
        // still set in that case, but the read is reported as failed.
        const uint8 Byte = Ar.Read<uint8>();
        Value = Byte != 0;
        return Byte <= 1;
    }
    static bool Same(bool A, bool B) { return A == B; }
    static void ToJson(bool Value, json& Out) { Out = Value; }
    static bool FromJson(const json& In, bool& Value, FString& OutError)
    {
        if (In.is_boolean())
        {
            Value = In.get<bool>();
            return true;
        }
        // The numbers 0 and 1 are read as well; 2 is refused, and so is 1.0, because
        // is_number_integer is false for floats.
        if (In.is_number_integer() && (In.get<int64>() == 0 || In.get<int64>() == 1))
        {
            Value = In.get<int64>() == 1;
            return true;
        }
        OutError = "expected true or false";
        return false;
    }
};

template <> struct TLeaf<FString>
{
    static constexpr EPropertyKind Kind = EPropertyKind::String;
    static constexpr const char* Name = "StrProperty";
    static void Write(FArchiveWriter& Ar, const FString& Value) { Ar.WriteString(Value); }
    static bool Read(FArchiveReader& Ar, FString& Value) { return Ar.ReadString(Value); }
    static bool Same(const FString& A, const FString& B) { return A == B; }
    static void ToJson(const FString& Value, json& Out) { Out = Value; }
    static bool FromJson(const json& In, FString& Value, FString& OutError)
    {
        if (!In.is_string())
        {
            OutError = "expected a string";
            return false;
        }
        Value = In.get<std::string>();
        return true;
    }
};

template <> struct TLeaf<FName>
{
    static constexpr EPropertyKind Kind = EPropertyKind::Name;
    static constexpr const char* Name = "NameProperty";
    // None is stored as an empty string, which is why the known-names branch of Read has to accept
    // empty text.
    static void Write(FArchiveWriter& Ar, const FName& Value) { Ar.WriteString(Value.IsNone() ? FString() : Value.ToString()); }
    static bool Read(FArchiveReader& Ar, FName& Value)
    {
        FString Text;
        // Names are interned for the life of the process: keep them short.
        if (!Ar.ReadString(Text, 1024))
        {
            return false;
        }
        if (FScopedKnownNames::IsActive())
        {
            // A peer's name: one the process has never made names nothing here.
            Value = FName::Find(Text);
            // An invalid result is fine when the text itself means none, either empty or "None" in
            // any case. Otherwise the name is unknown and the read fails.
            return Value.IsValid() || Text.empty() || Str::EqualsIgnoreCase(Text, "None");
        }
        Value = FName(Text);
        return true;
    }
    static bool Same(const FName& A, const FName& B) { return A == B; }
    static void ToJson(const FName& Value, json& Out) { Out = Value.IsNone() ? FString() : Value.ToString(); }
    static bool FromJson(const json& In, FName& Value, FString& OutError)
    {
        // The same 1024 cap as in the binary form, for the same reason: the text is interned. The
        // type test must come first, since get_ref throws on a value that is not a string.
        if (!In.is_string() || In.get_ref<const std::string&>().size() > 1024)
        {
            OutError = "expected a name";
            return false;
        }
        Value = FName(In.get<std::string>());
        return true;
    }
};

template <> struct TLeaf<FVector>
{
    // The maths and colour leaves all report the Struct kind, so Kind alone does not tell them
    // apart; the name in brackets does.
    static constexpr EPropertyKind Kind = EPropertyKind::Struct;
    static constexpr const char* Name = "StructProperty(Vector)";
    static constexpr const char* const Names[3] = {"X", "Y", "Z"};
    // The comma operator runs its operands from left to right, so the archive order is X, Y, Z.
    // Read must use the same order and width, because nothing between the numbers names them.
    static void Write(FArchiveWriter& Ar, const FVector& V) { Ar.Write(V.X), Ar.Write(V.Y), Ar.Write(V.Z); }
    static bool Read(FArchiveReader& Ar, FVector& V)
    {
        V.X = Ar.Read<double>(), V.Y = Ar.Read<double>(), V.Z = Ar.Read<double>();
        return true;
    }
    static bool Same(const FVector& A, const FVector& B) { return A.X == B.X && A.Y == B.Y && A.Z == B.Z; }
    static void ToJson(const FVector& V, json& Out) { WriteFields(Out, Names, {V.X, V.Y, V.Z}); }
    static bool FromJson(const json& In, FVector& V, FString& E) { return ReadFields(In, Names, {&V.X, &V.Y, &V.Z}, E); }
};
template <> struct TLeaf<FVector3f>
{
    static constexpr EPropertyKind Kind = EPropertyKind::Struct;
    static constexpr const char* Name = "StructProperty(Vector3f)";
    static constexpr const char* const Names[3] = {"X", "Y", "Z"};
    static void Write(FArchiveWriter& Ar, const FVector3f& V) { Ar.Write(V.X), Ar.Write(V.Y), Ar.Write(V.Z); }
    static bool Read(FArchiveReader& Ar, FVector3f& V)
    {
        V.X = Ar.Read<float>(), V.Y = Ar.Read<float>(), V.Z = Ar.Read<float>();
        return true;
    }
    static bool Same(const FVector3f& A, const FVector3f& B) { return A.X == B.X && A.Y == B.Y && A.Z == B.Z; }
    static void ToJson(const FVector3f& V, json& Out) { WriteFields(Out, Names, {V.X, V.Y, V.Z}); }
    static bool FromJson(const json& In, FVector3f& V, FString& E) { return ReadFields(In, Names, {&V.X, &V.Y, &V.Z}, E); }
};
template <> struct TLeaf<FVector2D>
{
    static constexpr EPropertyKind Kind = EPropertyKind::Struct;
    static constexpr const char* Name = "StructProperty(Vector2D)";
    static constexpr const char* const Names[2] = {"X", "Y"};
    static void Write(FArchiveWriter& Ar, const FVector2D& V) { Ar.Write(V.X), Ar.Write(V.Y); }
    static bool Read(FArchiveReader& Ar, FVector2D& V)
    {
        V.X = Ar.Read<double>(), V.Y = Ar.Read<double>();
        return true;
    }
    static bool Same(const FVector2D& A, const FVector2D& B) { return A.X == B.X && A.Y == B.Y; }
    static void ToJson(const FVector2D& V, json& Out) { WriteFields(Out, Names, {V.X, V.Y}); }
    static bool FromJson(const json& In, FVector2D& V, FString& E) { return ReadFields(In, Names, {&V.X, &V.Y}, E); }
};
template <> struct TLeaf<FIntVector>
{
    static constexpr EPropertyKind Kind = EPropertyKind::Struct;
    static constexpr const char* Name = "StructProperty(IntVector)";
    static constexpr const char* const Names[3] = {"X", "Y", "Z"};
    static void Write(FArchiveWriter& Ar, const FIntVector& V) { Ar.Write(V.X), Ar.Write(V.Y), Ar.Write(V.Z); }
    static bool Read(FArchiveReader& Ar, FIntVector& V)
    {
        V.X = Ar.Read<int32>(), V.Y = Ar.Read<int32>(), V.Z = Ar.Read<int32>();
        return true;
    }
    static bool Same(const FIntVector& A, const FIntVector& B) { return A.X == B.X && A.Y == B.Y && A.Z == B.Z; }
    static void ToJson(const FIntVector& V, json& Out) { WriteFields(Out, Names, {V.X, V.Y, V.Z}); }
    static bool FromJson(const json& In, FIntVector& V, FString& E) { return ReadFields(In, Names, {&V.X, &V.Y, &V.Z}, E); }
};
template <> struct TLeaf<FIntPoint>
{
    static constexpr EPropertyKind Kind = EPropertyKind::Struct;
    static constexpr const char* Name = "StructProperty(IntPoint)";
    static constexpr const char* const Names[2] = {"X", "Y"};
    static void Write(FArchiveWriter& Ar, const FIntPoint& V) { Ar.Write(V.X), Ar.Write(V.Y); }
    static bool Read(FArchiveReader& Ar, FIntPoint& V)
    {
        V.X = Ar.Read<int32>(), V.Y = Ar.Read<int32>();
        return true;
    }
    static bool Same(const FIntPoint& A, const FIntPoint& B) { return A.X == B.X && A.Y == B.Y; }
    static void ToJson(const FIntPoint& V, json& Out) { WriteFields(Out, Names, {V.X, V.Y}); }
    static bool FromJson(const json& In, FIntPoint& V, FString& E) { return ReadFields(In, Names, {&V.X, &V.Y}, E); }
};
template <> struct TLeaf<FRotator>
{
    static constexpr EPropertyKind Kind = EPropertyKind::Struct;
    static constexpr const char* Name = "StructProperty(Rotator)";
    // These are both the JSON keys and the order of array input: [10, 20, 30] means Pitch 10, Yaw
    // 20, Roll 30. The brace lists below must keep this order.
    static constexpr const char* const Names[3] = {"Pitch", "Yaw", "Roll"};
    static void Write(FArchiveWriter& Ar, const FRotator& V) { Ar.Write(V.Pitch), Ar.Write(V.Yaw), Ar.Write(V.Roll); }
    static bool Read(FArchiveReader& Ar, FRotator& V)
    {
        V.Pitch = Ar.Read<double>(), V.Yaw = Ar.Read<double>(), V.Roll = Ar.Read<double>();
        return true;
    }
    static bool Same(const FRotator& A, const FRotator& B) { return A.Pitch == B.Pitch && A.Yaw == B.Yaw && A.Roll == B.Roll; }
    static void ToJson(const FRotator& V, json& Out) { WriteFields(Out, Names, {V.Pitch, V.Yaw, V.Roll}); }
    static bool FromJson(const json& In, FRotator& V, FString& E) { return ReadFields(In, Names, {&V.Pitch, &V.Yaw, &V.Roll}, E); }
};
template <> struct TLeaf<FQuat>
{
    static constexpr EPropertyKind Kind = EPropertyKind::Struct;
    static constexpr const char* Name = "StructProperty(Quat)";
    static constexpr const char* const Names[4] = {"X", "Y", "Z", "W"};
    static void Write(FArchiveWriter& Ar, const FQuat& V) { Ar.Write(V.X), Ar.Write(V.Y), Ar.Write(V.Z), Ar.Write(V.W); }
    static bool Read(FArchiveReader& Ar, FQuat& V)
    {
        V.X = Ar.Read<double>(), V.Y = Ar.Read<double>(), V.Z = Ar.Read<double>(), V.W = Ar.Read<double>();
        return true;
    }
    // Components are compared one by one, so Q and -Q, which stand for the same rotation, are
    // treated as different.
    static bool Same(const FQuat& A, const FQuat& B) { return A.X == B.X && A.Y == B.Y && A.Z == B.Z && A.W == B.W; }
    static void ToJson(const FQuat& V, json& Out) { WriteFields(Out, Names, {V.X, V.Y, V.Z, V.W}); }
    static bool FromJson(const json& In, FQuat& V, FString& E) { return ReadFields(In, Names, {&V.X, &V.Y, &V.Z, &V.W}, E); }
};
template <> struct TLeaf<FTransform>
{
    static constexpr EPropertyKind Kind = EPropertyKind::Struct;
    static constexpr const char* Name = "StructProperty(Transform)";
    static void Write(FArchiveWriter& Ar, const FTransform& T)
    {
        // The binary order is rotation, translation, scale, and Read must follow it. The JSON form
        // is keyed, so order does not matter there.
        TLeaf<FQuat>::Write(Ar, T.Rotation);
        TLeaf<FVector>::Write(Ar, T.Translation);
        TLeaf<FVector>::Write(Ar, T.Scale3D);
    }
    static bool Read(FArchiveReader& Ar, FTransform& T)
    {
        return TLeaf<FQuat>::Read(Ar, T.Rotation) && TLeaf<FVector>::Read(Ar, T.Translation) && TLeaf<FVector>::Read(Ar, T.Scale3D);
    }
    static bool Same(const FTransform& A, const FTransform& B)
    {
        return TLeaf<FQuat>::Same(A.Rotation, B.Rotation) && TLeaf<FVector>::Same(A.Translation, B.Translation) &&
               TLeaf<FVector>::Same(A.Scale3D, B.Scale3D);
    }
    static void ToJson(const FTransform& T, json& Out)
    {
        Out = json::object();
        TLeaf<FVector>::ToJson(T.Translation, Out["Translation"]);
        TLeaf<FQuat>::ToJson(T.Rotation, Out["Rotation"]);
        TLeaf<FVector>::ToJson(T.Scale3D, Out["Scale3D"]);
    }
    static bool FromJson(const json& In, FTransform& T, FString& E)
    {
        if (!In.is_object())
        {
            E = "expected an object";
            return false;
        }
        // Keys are applied one at a time to T itself, so a late error leaves earlier parts
        // changed. TLeafType covers this by passing in a copy and dropping it on failure. Parts
        // without a key keep their value.
        for (auto It = In.begin(); It != In.end(); ++It)
        {
            const std::string& Key = It.key();
            if (Str::EqualsIgnoreCase(Key, "Translation") || Str::EqualsIgnoreCase(Key, "Location"))
            {
                if (!TLeaf<FVector>::FromJson(It.value(), T.Translation, E))
                {
                    E = Key + ": " + E;
                    return false;
                }
            }
            else if (Str::EqualsIgnoreCase(Key, "Scale3D") || Str::EqualsIgnoreCase(Key, "Scale"))
            {
                if (!TLeaf<FVector>::FromJson(It.value(), T.Scale3D, E))
                {
                    E = Key + ": " + E;
                    return false;
                }
            }
            else if (Str::EqualsIgnoreCase(Key, "Rotation"))
            {
                const json& R = It.value();
                // An object naming Pitch, Yaw or Roll is read as a rotator and converted. All
                // else, arrays included, goes to the quaternion reader, so a three-number array
                // fails because a quaternion needs four.
                if (R.is_object() && (R.contains("Pitch") || R.contains("Yaw") || R.contains("Roll")))
                {
                    // Starts from a new rotator, not from the current rotation, so a partial one
                    // such as {"Yaw":90} does not keep the old Pitch and Roll.
                    FRotator Rot;
                    if (!TLeaf<FRotator>::FromJson(R, Rot, E))
                    {
                        E = "Rotation: " + E;
                        return false;
                    }
                    T.Rotation = Rot.Quaternion();
                }
                else if (!TLeaf<FQuat>::FromJson(R, T.Rotation, E))
                {
                    E = "Rotation: " + E;
                    return false;
                }
            }
            else
            {
                E = "unknown field " + Key;
                return false;
            }
        }
        return true;
    }
};
template <> struct TLeaf<FBox>
{
    static constexpr EPropertyKind Kind = EPropertyKind::Struct;
    static constexpr const char* Name = "StructProperty(Box)";
    static void Write(FArchiveWriter& Ar, const FBox& B)
    {
        TLeaf<FVector>::Write(Ar, B.Min);
        TLeaf<FVector>::Write(Ar, B.Max);
        Ar.Write<uint8>(B.IsValid ? 1 : 0);
    }
    static bool Read(FArchiveReader& Ar, FBox& B)
    {
        TLeaf<FVector>::Read(Ar, B.Min);
        TLeaf<FVector>::Read(Ar, B.Max);
        B.IsValid = Ar.Read<uint8>() != 0;
        return true;
    }
    static bool Same(const FBox& A, const FBox& B) { return TLeaf<FVector>::Same(A.Min, B.Min) && TLeaf<FVector>::Same(A.Max, B.Max) && A.IsValid == B.IsValid; }
    static void ToJson(const FBox& B, json& Out)
    {
        Out = json::object();
        TLeaf<FVector>::ToJson(B.Min, Out["Min"]);
        TLeaf<FVector>::ToJson(B.Max, Out["Max"]);
        Out["IsValid"] = B.IsValid;
    }
    static bool FromJson(const json& In, FBox& B, FString& E)
    {
        if (!In.is_object())
        {
            E = "expected an object";
            return false;
        }
        FBox Temp = B;
        // Both corners are optional and keep their current values when absent. Other keys are
        // ignored here, unlike in ReadFields and the transform reader.
        if (In.contains("Min") && !TLeaf<FVector>::FromJson(In["Min"], Temp.Min, E))
        {
            return false;
        }
        if (In.contains("Max") && !TLeaf<FVector>::FromJson(In["Max"], Temp.Max, E))
        {
            return false;
        }
        // A box without the key is taken as valid, so {"Min":[0,0,0],"Max":[1,1,1]} is enough. If
        // the key is present, only a JSON true makes the box valid.
        Temp.IsValid = In.contains("IsValid") ? In["IsValid"].is_boolean() && In["IsValid"].get<bool>() : true;
        B = Temp;
        return true;
    }
};
template <> struct TLeaf<FColor>
{
    static constexpr EPropertyKind Kind = EPropertyKind::Struct;
    static constexpr const char* Name = "StructProperty(Color)";
    static constexpr const char* const Names[4] = {"R", "G", "B", "A"};
    static void Write(FArchiveWriter& Ar, const FColor& C) { Ar.Write(C.R), Ar.Write(C.G), Ar.Write(C.B), Ar.Write(C.A); }
    static bool Read(FArchiveReader& Ar, FColor& C)
    {
        C.R = Ar.Read<uint8>(), C.G = Ar.Read<uint8>(), C.B = Ar.Read<uint8>(), C.A = Ar.Read<uint8>();
        return true;
    }
    static bool Same(const FColor& A, const FColor& B) { return A.R == B.R && A.G == B.G && A.B == B.B && A.A == B.A; }
    static void ToJson(const FColor& C, json& Out) { WriteFields(Out, Names, {C.R, C.G, C.B, C.A}); }
    // The channels are uint8, so ReadNumber limits each to 0 to 255 and refuses 256 or 0.5.
    // Nothing is scaled from a 0 to 1 range.
    static bool FromJson(const json& In, FColor& C, FString& E) { return ReadFields(In, Names, {&C.R, &C.G, &C.B, &C.A}, E); }
};
template <> struct TLeaf<FLinearColor>
{
    static constexpr EPropertyKind Kind = EPropertyKind::Struct;
    static constexpr const char* Name = "StructProperty(LinearColor)";
    static constexpr const char* const Names[4] = {"R", "G", "B", "A"};
    static void Write(FArchiveWriter& Ar, const FLinearColor& C) { Ar.Write(C.R), Ar.Write(C.G), Ar.Write(C.B), Ar.Write(C.A); }
    static bool Read(FArchiveReader& Ar, FLinearColor& C)
    {
        C.R = Ar.Read<float>(), C.G = Ar.Read<float>(), C.B = Ar.Read<float>(), C.A = Ar.Read<float>();
        return true;
    }
    static bool Same(const FLinearColor& A, const FLinearColor& B) { return A.R == B.R && A.G == B.G && A.B == B.B && A.A == B.A; }
    static void ToJson(const FLinearColor& C, json& Out) { WriteFields(Out, Names, {C.R, C.G, C.B, C.A}); }
    static bool FromJson(const json& In, FLinearColor& C, FString& E) { return ReadFields(In, Names, {&C.R, &C.G, &C.B, &C.A}, E); }
};

template <> struct TLeaf<FText>
{
    static constexpr EPropertyKind Kind = EPropertyKind::Text;
    static constexpr const char* Name = "TextProperty";
    // The key decides the kind of text: without one, a plain text is made and the namespace is
    // dropped. Read and FromJson both come through here, so binary and JSON data follow the same
    // rule.
    static FText Make(const FString& Namespace, const FString& Key, const FString& Source)
    {
        return Key.empty() ? FText::FromString(Source) : FText::MakeLocalized(Namespace, Key, Source);
    }
    static void Write(FArchiveWriter& Ar, const FText& Value)
    {
        Ar.WriteString(Value.GetNamespace());
        Ar.WriteString(Value.GetKey());
        Ar.WriteString(Value.ToString());
    }
    static bool Read(FArchiveReader& Ar, FText& Value)
    {
        FString Namespace, Key, Source;
        if (!Ar.ReadString(Namespace, 1024) || !Ar.ReadString(Key, 1024) || !Ar.ReadString(Source))
        {
            return false;
        }
        Value = Make(Namespace, Key, Source);
        return true;
    }
    static bool Same(const FText& A, const FText& B)
    {
        // Texts that look the same but have different keys are not identical, so a change of
        // localisation key alone still counts as a change.
        return A.ToString() == B.ToString() && A.GetKey() == B.GetKey() && A.GetNamespace() == B.GetNamespace();
    }
    static void ToJson(const FText& Value, json& Out)
    {
        // A text without a key becomes a bare string, which FromJson accepts as the short form.
        // Only keyed text needs the object with all three parts.
        if (Value.GetKey().empty())
        {
            Out = Value.ToString();
            return;
        }
        Out = json::object();
        Out["Namespace"] = Value.GetNamespace();
        Out["Key"] = Value.GetKey();
        Out["Source"] = Value.ToString();
    }
    static bool FromJson(const json& In, FText& Value, FString& OutError)
    {
        if (In.is_string())
        {
            Value = FText::FromString(In.get<std::string>());
            return true;
        }
        // Source is required; a missing or non-string Namespace or Key counts as empty. Without a
        // key the object gives the same result as the bare string.
        if (In.is_object() && In.contains("Source") && In["Source"].is_string())
        {
            const FString Namespace = In.contains("Namespace") && In["Namespace"].is_string() ? In["Namespace"].get<std::string>() : FString();
            const FString Key = In.contains("Key") && In["Key"].is_string() ? In["Key"].get<std::string>() : FString();
            Value = Make(Namespace, Key, In["Source"].get<std::string>());
            return true;
        }
        OutError = "expected a text (a string or {Namespace, Key, Source})";
        return false;
    }
};

// Stores soft paths as text for either path class P. Both report the SoftObject kind, so only Name
// tells a class path from an object path.
template <typename P> struct TPathLeaf
{
    static constexpr EPropertyKind Kind = EPropertyKind::SoftObject;
    static void Write(FArchiveWriter& Ar, const P& Value) { Ar.WriteString(Value.ToString()); }
    static bool Read(FArchiveReader& Ar, P& Value)
    {
        FString Text;
        if (!Ar.ReadString(Text, 4096))
        {
            return false;
        }
        Value = P(Text);
        return true;
    }
    static bool Same(const P& A, const P& B) { return A == B; }
    static void ToJson(const P& Value, json& Out) { Out = Value.ToString(); }
    static bool FromJson(const json& In, P& Value, FString& OutError)
    {
        if (!In.is_string() && !In.is_null())
        {
            OutError = "expected a path";
            return false;
        }
        Value = P(In.is_null() ? FString() : In.get<std::string>());
        return true;
    }
};
template <> struct TLeaf<FSoftObjectPath> : TPathLeaf<FSoftObjectPath>
{
    static constexpr const char* Name = "SoftObjectProperty";
};
template <> struct TLeaf<FSoftClassPath> : TPathLeaf<FSoftClassPath>
{
    static constexpr const char* Name = "SoftClassProperty";
};

// Hands out one shared instance per V. The array code compares these pointers to recognise uint8
// elements, so a second instance of a type would break that test. The local static is built on
// first use, and the language ensures this happens once even when threads race.
template <typename V> const FPropertyType* LeafType()
{
    static const TLeafType<V> Type;
    return &Type;
}

// Decides whether a map is written as a JSON object, whose member names must be strings. The kinds
// listed have a FromJson that accepts a string; others, such as numbers, go out as [key, value]
// pairs.
bool IsTextLikeKey(const FPropertyType* Type)
{
    const EPropertyKind Kind = Type->GetKind();
    return Kind == EPropertyKind::String || Kind == EPropertyKind::Name || Kind == EPropertyKind::Enum ||
           Kind == EPropertyKind::SoftObject || Kind == EPropertyKind::Class;
}
} // namespace

// Ties each public Get to a leaf that lives in the unnamed namespace, so other source files reach
// the leaves only through these definitions. A new leaf type needs a line here besides its TLeaf
// specialisation.
#define ZORV_DEFINE_LEAF(Type)                                                                         \
    const FPropertyType* TPropertyTypeOf<Type>::Get() { return LeafType<Type>(); }
ZORV_DEFINE_LEAF(bool)
ZORV_DEFINE_LEAF(int8)
ZORV_DEFINE_LEAF(int16)
ZORV_DEFINE_LEAF(int32)
ZORV_DEFINE_LEAF(int64)
ZORV_DEFINE_LEAF(uint8)
ZORV_DEFINE_LEAF(uint16)
ZORV_DEFINE_LEAF(uint32)
ZORV_DEFINE_LEAF(uint64)
ZORV_DEFINE_LEAF(float)
ZORV_DEFINE_LEAF(double)
ZORV_DEFINE_LEAF(FString)
ZORV_DEFINE_LEAF(FName)
ZORV_DEFINE_LEAF(FText)
ZORV_DEFINE_LEAF(FVector)
ZORV_DEFINE_LEAF(FVector3f)
ZORV_DEFINE_LEAF(FVector2D)
ZORV_DEFINE_LEAF(FIntVector)
ZORV_DEFINE_LEAF(FIntPoint)
ZORV_DEFINE_LEAF(FRotator)
ZORV_DEFINE_LEAF(FQuat)
ZORV_DEFINE_LEAF(FTransform)
ZORV_DEFINE_LEAF(FBox)
ZORV_DEFINE_LEAF(FColor)
ZORV_DEFINE_LEAF(FLinearColor)
ZORV_DEFINE_LEAF(FSoftObjectPath)
ZORV_DEFINE_LEAF(FSoftClassPath)
#undef ZORV_DEFINE_LEAF

// --- Enums --------------------------------------------------------------------------------

FString FEnumPropertyType::GetTypeName() const
{
    return "EnumProperty";
}

void FEnumPropertyType::Write(FArchiveWriter& Ar, const void* Value) const
{
    // The value is stored as an int64 whatever the enum's own size. Renumbering enumerators
    // therefore changes the meaning of stored binary data, whereas JSON goes by name.
    Ar.Write<int64>(GetValue(Value));
}

bool FEnumPropertyType::Read(FArchiveReader& Ar, void* Value) const
{
    const int64 Number = Ar.Read<int64>();
    // The check comes before SetValue so that a failed read leaves the old value in place. The
    // number is not compared with the known enumerators.
    if (Ar.IsError())
    {
        return false;
    }
    SetValue(Value, Number);
    return true;
}

void FEnumPropertyType::ToJson(const void* Value, json& Out) const
{
    const int64 Number = GetValue(Value);
    // Without enum info, or when no name matches, the plain number is written instead. FromJson
    // accepts that form too.
    if (Info)
    {
        const FString Name = Info->GetNameByValue(Number);
        if (!Name.empty())
        {
            Out = Name;
            return;
        }
    }
    Out = Number;
}

bool FEnumPropertyType::FromJson(const json& In, void* Value, FString& OutError) const
{
    // A string has to be a known name and does not fall back to the number reader. With no enum
    // info, every string is refused and only the number form works.
    if (In.is_string())
    {
        if (Info)
        {
            if (TOptional<int64> Number = Info->GetValueByName(In.get<std::string>()))
            {
                SetValue(Value, *Number);
                return true;
            }
        }
        OutError = "unknown enum value " + In.get<std::string>();
        return false;
    }
    int64 Number = 0;
    if (!ReadNumber(In, Number, OutError))
    {
        return false;
    }
    SetValue(Value, Number);
    return true;
}

// --- Structs ------------------------------------------------------------------------------

FString FStructPropertyType::GetTypeName() const
{
    return "StructProperty(" + Struct->GetName() + ")";
}

void FStructPropertyType::Write(FArchiveWriter& Ar, const void* Value) const
{
    FTaggedArchive::WriteProperties(Ar, Struct->GetPropertyList(), Value);
}

bool FStructPropertyType::Read(FArchiveReader& Ar, void* Value) const
{
    return FTaggedArchive::ReadProperties(Ar, Struct->GetPropertyList(), Value);
}

bool FStructPropertyType::Identical(const void* A, const void* B) const
{
    return Struct->CompareValues(A, B);
}

void FStructPropertyType::Copy(void* Dest, const void* Src) const
{
    Struct->CopyValue(Dest, Src);
}

void FStructPropertyType::ToJson(const void* Value, json& Out) const
{
    FJsonObjectConverter::PropertiesToJson(Struct->GetPropertyList(), Value, Out);
}

bool FStructPropertyType::FromJson(const json& In, void* Value, FString& OutError) const
{
    if (!In.is_object())
    {
        OutError = "expected an object";
        return false;
    }
    // Fields are read straight into Value, without the copy TLeafType makes: after an error in one
    // field, the others that were read stay changed. Inside an array or map the container's
    // temporary absorbs this, since it is dropped on failure.
    FString Errors;
    const bool bOk = FJsonObjectConverter::PropertiesFromJson(In, Struct->GetPropertyList(), Value, Errors);
    if (!bOk)
    {
        OutError = Errors;
    }
    return bOk;
}

bool UScriptStruct::CompareValues(const void* A, const void* B) const
{
    // A struct's own equality function, if set, decides alone. Otherwise each listed property is
    // compared, transient ones included, until the first difference. Data outside the list has no
    // say, and an empty list means equal.
    if (Ops.Equals)
    {
        return Ops.Equals(A, B);
    }
    for (const FProperty* Property : List.GetProperties())
    {
        if (!Property->GetType()->Identical(Property->ContainerPtrToValuePtr(A), Property->ContainerPtrToValuePtr(B)))
        {
            return false;
        }
    }
    return true;
}

// --- Arrays -------------------------------------------------------------------------------

FString FArrayPropertyType::GetTypeName() const
{
    return "ArrayProperty(" + Inner->GetTypeName() + ")";
}

void FArrayPropertyType::Write(FArchiveWriter& Ar, const void* Value) const
{
    const int32 Count = Ops.Num(Value);
    Ar.Write<int32>(Count);
    // Byte arrays (terrain blobs, surveys) are contiguous and one byte per element in the
    // archive: copy them whole instead of element by element.
    if (Inner == TPropertyTypeOf<uint8>::Get())
    {
        if (Count > 0)
        {
            // Ops.At takes a mutable pointer, so the cast drops const, though the bytes are only
            // read. The guard above keeps At from being asked for element 0 of an empty array.
            Ar.WriteBytes(Ops.At(const_cast<void*>(Value), 0), static_cast<size_t>(Count));
        }
        return;
    }
    for (int32 I = 0; I < Count; ++I)
    {
        Inner->Write(Ar, Ops.At(const_cast<void*>(Value), I));
    }
}

bool FArrayPropertyType::Read(FArchiveReader& Ar, void* Value) const
{
    const int32 Count = Ar.Read<int32>();
    // Every element takes at least one byte, so a count beyond the remaining bytes is corrupt.
    if (Ar.IsError() || Count < 0 || !Ar.HasBytes(static_cast<size_t>(Count)))
    {
        // The bound keeps Resize from being asked for a huge allocation: a count of 1,000,000 with
        // 20 bytes left is refused before any memory is taken. Setting the error also stops outer
        // readers that test only IsError.
        Ar.SetError();
        return false;
    }
    Ops.Resize(Value, Count);
    // The mirror of the bulk copy in Write. It consumes the same bytes as element-wise reading
    // would, and an empty array returns early because there is no element 0 to point at.
    if (Inner == TPropertyTypeOf<uint8>::Get())
    {
        return Count == 0 || Ar.ReadBytes(Ops.At(Value, 0), static_cast<size_t>(Count));
    }
    for (int32 I = 0; I < Count; ++I)
    {
        if (!Inner->Read(Ar, Ops.At(Value, I)))
        {
            return false;
        }
    }
    return !Ar.IsError();
}

bool FArrayPropertyType::Identical(const void* A, const void* B) const
{
    const int32 Count = Ops.Num(A);
    if (Count != Ops.Num(B))
    {
        return false;
    }
    // Arrays are compared position by position, so [1, 2] and [2, 1] differ, unlike maps and sets.
    for (int32 I = 0; I < Count; ++I)
    {
        if (!Inner->Identical(Ops.At(const_cast<void*>(A), I), Ops.At(const_cast<void*>(B), I)))
        {
            return false;
        }
    }
    return true;
}

void FArrayPropertyType::ToJson(const void* Value, json& Out) const
{
    Out = json::array();
    const int32 Count = Ops.Num(Value);
    for (int32 I = 0; I < Count; ++I)
    {
        json Element;
        Inner->ToJson(Ops.At(const_cast<void*>(Value), I), Element);
        Out.push_back(std::move(Element));
    }
}

bool FArrayPropertyType::FromJson(const json& In, void* Value, FString& OutError) const
{
    if (!In.is_array())
    {
        OutError = "expected an array";
        return false;
    }
    // Elements are read into a temporary that replaces Value only if all succeed. Each starts from
    // a new element rather than the old one at that index, so fields left out of the JSON do not
    // inherit old array contents.
    void* Temp = Ops.New();
    Ops.Resize(Temp, static_cast<int32>(In.size()));
    bool bOk = true;
    for (size_t I = 0; I < In.size() && bOk; ++I)
    {
        FString Error;
        if (!Inner->FromJson(In[I], Ops.At(Temp, static_cast<int32>(I)), Error))
        {
            OutError = Str::Printf("[%d]: %s", static_cast<int32>(I), Error.c_str());
            bOk = false;
        }
    }
    if (bOk)
    {
        Ops.Assign(Value, Temp);
    }
    // New and Delete are paired by hand, so the loop sets a flag instead of returning early, which
    // would leak Temp.
    Ops.Delete(Temp);
    return bOk;
}

// --- Maps and sets ------------------------------------------------------------------------

FString FMapPropertyType::GetTypeName() const
{
    if (bIsSet)
    {
        return "SetProperty(" + KeyType->GetTypeName() + ")";
    }
    return "MapProperty(" + KeyType->GetTypeName() + "," + ValueType->GetTypeName() + ")";
}

void FMapPropertyType::Write(FArchiveWriter& Ar, const void* Value) const
{
    Ar.Write<int32>(Ops.Num(Value));
    // Entries go out in the order ForEach visits them, with no sorting, so two maps that compare
    // as identical may still give different bytes. A set has no value type and writes keys only.
    Ops.ForEach(Value, [&](const void* Key, const void* Mapped) {
        KeyType->Write(Ar, Key);
        if (ValueType)
        {
            ValueType->Write(Ar, Mapped);
        }
    });
}

bool FMapPropertyType::Read(FArchiveReader& Ar, void* Value) const
{
    const int32 Count = Ar.Read<int32>();
    // The same bound as for arrays: each entry has at least a key, which takes a byte or more. It
    // also limits how often the loop can run on damaged data.
    if (Ar.IsError() || Count < 0 || !Ar.HasBytes(static_cast<size_t>(Count)))
    {
        Ar.SetError();
        return false;
    }
    // Old entries go first, since the stored ones would otherwise be merged into them. From here
    // on, a failed read leaves the map partly filled.
    Ops.Clear(Value);
    bool bOk = true;
    // One scratch key serves all entries. Add must not keep the pointer, as the key is overwritten
    // on the next pass and deleted at the end.
    void* Key = Ops.NewKey();
    for (int32 I = 0; I < Count && bOk; ++I)
    {
        bOk = KeyType->Read(Ar, Key);
        if (bOk)
        {
            void* Mapped = Ops.Add(Value, Key);
            if (ValueType)
            {
                bOk = ValueType->Read(Ar, Mapped);
            }
        }
    }
    Ops.DeleteKey(Key);
    return bOk && !Ar.IsError();
}

bool FMapPropertyType::Identical(const void* A, const void* B) const
{
    if (Ops.Num(A) != Ops.Num(B))
    {
        return false;
    }
    bool bSame = true;
    Ops.ForEach(A, [&](const void* Key, const void* Mapped) {
        if (!bSame)
        {
            return;
        }
        // Equal counts plus every key of A found in B make the key sets the same, whatever the
        // order. For a set, Find must return non-null for a present key even though there is no
        // mapped value to point at.
        const void* Other = Ops.Find(B, Key);
        bSame = Other && (!ValueType || ValueType->Identical(Mapped, Other));
    });
    return bSame;
}

void FMapPropertyType::ToJson(const void* Value, json& Out) const
{
    if (bIsSet)
    {
        Out = json::array();
        Ops.ForEach(Value, [&](const void* Key, const void*) {
            json Element;
            KeyType->ToJson(Key, Element);
            Out.push_back(std::move(Element));
        });
        return;
    }
    if (IsTextLikeKey(KeyType))
    {
        Out = json::object();
        Ops.ForEach(Value, [&](const void* Key, const void* Mapped) {
            json KeyJson;
            KeyType->ToJson(Key, KeyJson);
            // Member names must be strings, so a key that writes as something else, such as a
            // number for an unnamed enum value, is stored as its dumped text: 7 becomes "7".
            json& Slot = Out[KeyJson.is_string() ? KeyJson.get<std::string>() : KeyJson.dump()];
            ValueType->ToJson(Mapped, Slot);
        });
        return;
    }
    // Pairs keep the key's own JSON type, which a member name would lose: an int32 map from 1 to
    // "a" gives [[1,"a"]].
    Out = json::array();
    Ops.ForEach(Value, [&](const void* Key, const void* Mapped) {
        json Pair = json::array();
        json KeyJson;
        json ValueJson;
        KeyType->ToJson(Key, KeyJson);
        ValueType->ToJson(Mapped, ValueJson);
        Pair.push_back(std::move(KeyJson));
        Pair.push_back(std::move(ValueJson));
        Out.push_back(std::move(Pair));
    });
}

bool FMapPropertyType::FromJson(const json& In, void* Value, FString& OutError) const
{
    void* Temp = Ops.New();
    void* Key = Ops.NewKey();
    bool bOk = true;
    // Shared by all three input shapes. It reports through the captured bOk and OutError, and the
    // loops test bOk so that the first error ends them. A set passes no value.
    auto AddPair = [&](const json& KeyJson, const json* ValueJson) {
        FString Error;
        if (!KeyType->FromJson(KeyJson, Key, Error))
        {
            OutError = "key " + KeyJson.dump() + ": " + Error;
            bOk = false;
            return;
        }
        // The key is added before its value is read, so a refused value leaves an entry behind,
        // but only in Temp, which is then thrown away.
        void* Mapped = Ops.Add(Temp, Key);
        if (ValueType && ValueJson && !ValueType->FromJson(*ValueJson, Mapped, Error))
        {
            OutError = "value of " + KeyJson.dump() + ": " + Error;
            bOk = false;
        }
    };
    if (bIsSet)
    {
        if (!In.is_array())
        {
            OutError = "expected an array";
            bOk = false;
        }
        for (size_t I = 0; bOk && I < In.size(); ++I)
        {
            AddPair(In[I], nullptr);
        }
    }
    else if (In.is_object())
    {
        for (auto It = In.begin(); bOk && It != In.end(); ++It)
        {
            // The member name is wrapped as a JSON string so that the key type can read it. A
            // number key cannot come in this form: {"5":1} for an int32 map is refused with
            // "expected a number", and [[5,1]] is needed.
            AddPair(json(It.key()), &It.value());
        }
    }
    else if (In.is_array())
    {
        // Pairs are accepted for every key type, text-like ones too. The exact size test matters
        // because both entries are indexed right after it.
        for (size_t I = 0; bOk && I < In.size(); ++I)
        {
            if (!In[I].is_array() || In[I].size() != 2)
            {
                OutError = "expected [key, value] pairs";
                bOk = false;
                break;
            }
            AddPair(In[I][0], &In[I][1]);
        }
    }
    else
    {
        OutError = "expected an object or an array of pairs";
        bOk = false;
    }
    // Value is replaced only here, so its old contents survive any error above. Both scratch
    // objects have to be freed on every path, which is why nothing above returns early.
    if (bOk)
    {
        Ops.Assign(Value, Temp);
    }
    Ops.DeleteKey(Key);
    Ops.Delete(Temp);
    return bOk;
}

// --- Object and class references ----------------------------------------------------------

void FObjectPropertyType::Write(FArchiveWriter& Ar, const void* Value) const
{
    UObject* Object = GetObject(Value);
    // With a reference map in scope, the map decides how a reference is written; otherwise the
    // object's path is written, empty for none. This method does not mark which form it used, so a
    // reader needs a map in scope exactly when the writer had one.
    if (const IObjectReferenceMap* Map = FScopedObjectReferenceMap::Current())
    {
        Map->WriteReference(Ar, Object);
        return;
    }
    Ar.WriteString(Object ? FSoftObjectPath(Object).ToString() : FString());
}

bool FObjectPropertyType::SetFromPath(const FString& Path, void* Value) const
{
    if (Path.empty())
    {
        SetObject(Value, nullptr);
        return true;
    }
    // Loading may fail or find an object of another class; both end as a null reference and the
    // read still succeeds, so one lost object does not stop the rest of the archive from being
    // read.
    UObject* Object = FSoftObjectPath(Path).TryLoad();
    if (Object && !Object->IsA(BaseClass()))
    {
        Object = nullptr;
    }
    SetObject(Value, Object);
    return true;
}

bool FObjectPropertyType::Read(FArchiveReader& Ar, void* Value) const
{
    if (const IObjectReferenceMap* Map = FScopedObjectReferenceMap::Current())
    {
        // A reference of the wrong class is refused, not quietly read as none.
        UObject* Object = nullptr;
        if (!Map->ReadReference(Ar, Object) || (Object && !Object->IsA(BaseClass())))
        {
            Ar.SetError();
            return false;
        }
        SetObject(Value, Object);
        return true;
    }
    FString Path;
    if (!Ar.ReadString(Path, 4096))
    {
        return false;
    }
    return SetFromPath(Path, Value);
}

void FObjectPropertyType::ToJson(const void* Value, json& Out) const
{
    UObject* Object = GetObject(Value);
    Out = Object ? json(FSoftObjectPath(Object).ToString()) : json(nullptr);
}

bool FObjectPropertyType::FromJson(const json& In, void* Value, FString& OutError) const
{
    if (In.is_null())
    {
        SetObject(Value, nullptr);
        return true;
    }
    if (!In.is_string())
    {
        OutError = "expected an object path";
        return false;
    }
    const FString Path = In.get<std::string>();
    UObject* Object = Path.empty() ? nullptr : FSoftObjectPath(Path).TryLoad();
    // Stricter than SetFromPath: a path that does not load, or loads an object of the wrong class,
    // is refused and the old reference stays. An empty path means none and is not an error.
    if (!Path.empty() && (!Object || !Object->IsA(BaseClass())))
    {
        OutError = "no " + BaseClass()->GetName() + " at " + Path;
        return false;
    }
    SetObject(Value, Object);
    return true;
}

void FClassPropertyType::Write(FArchiveWriter& Ar, const void* Value) const
{
    UClass* Class = GetClass(Value);
    // Class references are written as a path even when an object reference map is in scope.
    Ar.WriteString(Class ? Class->GetPathName() : FString());
}

bool FClassPropertyType::Read(FArchiveReader& Ar, void* Value) const
{
    FString Path;
    if (!Ar.ReadString(Path, 4096))
    {
        return false;
    }
    // A class that no longer exists reads as none, like an absent property.
    SetClass(Value, Path.empty() ? nullptr : UClass::FindClass(Path));
    return true;
}

void FClassPropertyType::ToJson(const void* Value, json& Out) const
{
    UClass* Class = GetClass(Value);
    Out = Class ? json(Class->GetPathName()) : json(nullptr);
}

bool FClassPropertyType::FromJson(const json& In, void* Value, FString& OutError) const
{
    if (In.is_null())
    {
        SetClass(Value, nullptr);
        return true;
    }
    if (!In.is_string())
    {
        OutError = "expected a class path";
        return false;
    }
    const FString Path = In.get<std::string>();
    UClass* Class = Path.empty() ? nullptr : UClass::FindClass(Path);
    if (!Path.empty() && !Class)
    {
        OutError = "unknown class " + Path;
        return false;
    }
    SetClass(Value, Class);
    // SetClass may decline a class of the wrong kind, and reading the value back shows whether it
    // was stored. For the plain UClass* type below, the setter stores any class, so this test
    // passes.
    if (Class && GetClass(Value) != Class)
    {
        OutError = "class " + Path + " is not of the expected kind";
        return false;
    }
    return true;
}

const FPropertyType* TPropertyTypeOf<UClass*>::Get()
{
    // V points at the UClass* variable itself, so the getter and setter are one load and one store
    // with no base-class check. The static gives one shared instance, as LeafType does.
    static const FClassPropertyType Type([](const void* V) -> UClass* { return *static_cast<UClass* const*>(V); },
                                         [](void* V, UClass* C) { *static_cast<UClass**>(V) = C; });
    return &Type;
}

void FSoftPathPropertyType::Write(FArchiveWriter& Ar, const void* Value) const
{
    Ar.WriteString(PathOf(const_cast<void*>(Value))->ToString());
}

bool FSoftPathPropertyType::Read(FArchiveReader& Ar, void* Value) const
{
    FString Path;
    // The text is kept as a path and no load is tried, so a missing target is not noticed here,
    // unlike with object references.
    if (!Ar.ReadString(Path, 4096))
    {
        return false;
    }
    *PathOf(Value) = FSoftObjectPath(Path);
    return true;
}

void FSoftPathPropertyType::ToJson(const void* Value, json& Out) const
{
    Out = PathOf(const_cast<void*>(Value))->ToString();
}

bool FSoftPathPropertyType::FromJson(const json& In, void* Value, FString& OutError) const
{
    if (In.is_null())
    {
        PathOf(Value)->Reset();
        return true;
    }
    if (!In.is_string())
    {
        OutError = "expected a path";
        return false;
    }
    *PathOf(Value) = FSoftObjectPath(In.get<std::string>());
    return true;
}
