#pragma once
// A linked GL shader program with cached uniform locations.

#include "Engine/Render/Private/GL.h"
#include "Engine/Render/RenderMath.h"

class FGLProgram
{
public:
    FGLProgram() = default;
    ~FGLProgram();
    FGLProgram(const FGLProgram&) = delete;
    FGLProgram& operator=(const FGLProgram&) = delete;

    /// Compiles and links; false with the compiler's log in OutError.
    bool Build(const char* VertexSource, const char* FragmentSource, FString& OutError);
    void Use() const { glUseProgram(Program); }
    GLint Location(const char* Name);

    void Set(const char* Name, int32 V) { glUniform1i(Location(Name), V); }
    void Set(const char* Name, float V) { glUniform1f(Location(Name), V); }
    void Set(const char* Name, const FRenderVec3& V) { glUniform3f(Location(Name), V.X, V.Y, V.Z); }
    void Set(const char* Name, const FRenderColor& V) { glUniform4f(Location(Name), V.R, V.G, V.B, V.A); }
    void Set(const char* Name, const FRenderMatrix& M) { glUniformMatrix4fv(Location(Name), 1, GL_FALSE, M.M); }
    void Set2(const char* Name, float X, float Y) { glUniform2f(Location(Name), X, Y); }
    void Set4(const char* Name, float X, float Y, float Z, float W) { glUniform4f(Location(Name), X, Y, Z, W); }

private:
    GLuint Program = 0;
    TMap<FString, GLint> Locations;
};
