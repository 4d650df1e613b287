// FText as a property value: saved with its namespace, key and source string, so a declared
// text reads back as the same declared text; JSON holds the source string alone (data files
// write texts as plain strings).
#include "Engine/Core/Text.h"
#include "Engine/Object/Archive.h"
#include "Engine/Object/Property.h"

#include <nlohmann/json.hpp>

namespace
{
// The text is saved as three strings in a fixed order, and an empty key is the mark of a text that
// was not declared. Write and Read depend on each other for both the order and the mark, so a
// change to one needs the same change in the other.
class FTextPropertyType final : public FPropertyType
{
public:
    EPropertyKind GetKind() const override { return EPropertyKind::Text; }
    FString GetTypeName() const override { return "TextProperty"; }
    void Write(FArchiveWriter& Ar, const void* Value) const override
    {
        const FText& Text = *static_cast<const FText*>(Value);
        // Both tests must pass. A transient text, or one without a key, goes out with empty
        // namespace and key, and its displayed string takes the place of the source.
        const bool bDeclared = !Text.IsTransient() && !Text.GetKey().empty();
        Ar.WriteString(bDeclared ? Text.GetNamespace() : FString());
        Ar.WriteString(bDeclared ? Text.GetKey() : FString());
        Ar.WriteString(bDeclared ? Text.GetSourceString() : Text.ToString());
    }
    bool Read(FArchiveReader& Ar, void* Value) const override
    {
        FString Namespace;
        FString Key;
        FString Source;
        // Value is assigned only after all three reads succeed, so a failed read leaves it as it
        // was.
        if (!Ar.ReadString(Namespace, 1024) || !Ar.ReadString(Key, 1024) || !Ar.ReadString(Source))
        {
            return false;
        }
        *static_cast<FText*>(Value) = Key.empty() ? FText::FromString(std::move(Source)) : FText::MakeLocalized(Namespace, Key, Source);
        return true;
    }
    bool Identical(const void* A, const void* B) const override
    {
        return static_cast<const FText*>(A)->EqualTo(*static_cast<const FText*>(B));
    }
    void Copy(void* Dest, const void* Src) const override { *static_cast<FText*>(Dest) = *static_cast<const FText*>(Src); }
    void ToJson(const void* Value, nlohmann::json& Out) const override { Out = static_cast<const FText*>(Value)->ToString(); }
    bool FromJson(const nlohmann::json& In, void* Value, FString& OutError) const override
    {
        // The type is tested first because get on a JSON value that is no string throws.
        if (!In.is_string())
        {
            OutError = "expected a text";
            return false;
        }
        *static_cast<FText*>(Value) = FText::FromString(In.get<std::string>());
        return true;
    }
};
} // namespace

const FPropertyType* TPropertyTypeOf<FText>::Get()
{
    // Built on the first call and shared by every later one; callers get a pointer they must not
    // delete.
    static const FTextPropertyType Type;
    return &Type;
}
