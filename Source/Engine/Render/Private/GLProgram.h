#pragma once
// A linked GL shader program that remembers its uniforms: each name's location is looked up
// from the driver once, then found again by the address of the name the caller passes (the
// renderer names uniforms with string literals, so this is a pointer compare and one string
// compare instead of building and hashing a string every call), and a value set is sent to
// the driver only when it differs from the one the program already holds. Every uniform of a
// program must therefore be set through it. Render thread only.

#include "Engine/Render/Private/GL.h"
#include "Engine/Render/RenderMath.h"

class FGLProgram
{
public:
    FGLProgram() = default;
    ~FGLProgram();
    FGLProgram(const FGLProgram&) = delete;
    FGLProgram& operator=(const FGLProgram&) = delete;

    /// Compiles and links; false with the compiler's log in OutError. Forgets what was known
    /// of an earlier build's uniforms.
    bool Build(const char* VertexSource, const char* FragmentSource, FString& OutError);
    void Use() const { glUseProgram(Program); }
    /// The uniform's location, -1 when the program has none of that name (or the compiler left
    /// it unused).
    GLint Location(const char* Name);

    void Set(const char* Name, int32 V);
    void Set(const char* Name, float V) { SetFloats(Name, &V, 1); }
    void Set(const char* Name, const FRenderVec3& V)
    {
        const float F[3] = {V.X, V.Y, V.Z};
        SetFloats(Name, F, 3);
    }
    void Set(const char* Name, const FRenderColor& V)
    {
        const float F[4] = {V.R, V.G, V.B, V.A};
        SetFloats(Name, F, 4);
    }
    void Set(const char* Name, const FRenderMatrix& M) { SetFloats(Name, M.M, 16); }
    void Set2(const char* Name, float X, float Y)
    {
        const float F[2] = {X, Y};
        SetFloats(Name, F, 2);
    }
    void Set4(const char* Name, float X, float Y, float Z, float W)
    {
        const float F[4] = {X, Y, Z, W};
        SetFloats(Name, F, 4);
    }
    /// A 3 x 3 matrix given row by row.
    void SetMatrix3Rows(const char* Name, const float (&Rows)[9]);
    /// Count vec4 elements of a uniform array, from its first.
    void Set4Array(const char* Name, int32 Count, const float* Values);

private:
    /// What the program holds at one location, as last sent: Kind says how it was sent (0:
    /// nothing known yet).
    struct FValue
    {
        uint8 Kind = 0;
        float Floats[16] = {};
    };
    /// One name asked for: the address it was asked by, its text, where it lives.
    struct FNameSlot
    {
        const char* Key = nullptr;
        FString Name;
        GLint Location = -1;
    };
    /// The value slot of a location, or null for one not kept (none, or an unusually high one).
    FValue* ValueAt(GLint Location);
    void SetFloats(const char* Name, const float* Values, int32 Count);
    /// Sends the values unless the location already holds them with the same kind.
    bool Changes(GLint Location, uint8 Kind, const float* Values, int32 Count);

    GLuint Program = 0;
    static constexpr size_t NumSlots = 128;
    FNameSlot Slots[NumSlots];
    TMap<FString, GLint> Locations;
    static constexpr GLint MaxKeptLocation = 256;
    TArray<FValue> Values;
};
