#include "Engine/Render/Private/GLProgram.h"

namespace
{
GLuint Compile(GLenum Type, const char* Source, FString& OutError)
{
    const GLuint Shader = glCreateShader(Type);
    glShaderSource(Shader, 1, &Source, nullptr);
    glCompileShader(Shader);
    GLint Ok = 0;
    glGetShaderiv(Shader, GL_COMPILE_STATUS, &Ok);
    if (!Ok)
    {
        char Log[4096] = {};
        glGetShaderInfoLog(Shader, sizeof(Log) - 1, nullptr, Log);
        OutError = Log;
        glDeleteShader(Shader);
        return 0;
    }
    return Shader;
}
} // namespace

FGLProgram::~FGLProgram()
{
    if (Program)
    {
        glDeleteProgram(Program);
    }
}

bool FGLProgram::Build(const char* VertexSource, const char* FragmentSource, FString& OutError)
{
    const GLuint Vs = Compile(GL_VERTEX_SHADER, VertexSource, OutError);
    if (!Vs)
    {
        return false;
    }
    const GLuint Fs = Compile(GL_FRAGMENT_SHADER, FragmentSource, OutError);
    if (!Fs)
    {
        glDeleteShader(Vs);
        return false;
    }
    Program = glCreateProgram();
    glAttachShader(Program, Vs);
    glAttachShader(Program, Fs);
    glLinkProgram(Program);
    glDeleteShader(Vs);
    glDeleteShader(Fs);
    GLint Ok = 0;
    glGetProgramiv(Program, GL_LINK_STATUS, &Ok);
    if (!Ok)
    {
        char Log[4096] = {};
        glGetProgramInfoLog(Program, sizeof(Log) - 1, nullptr, Log);
        OutError = Log;
        return false;
    }
    return true;
}

GLint FGLProgram::Location(const char* Name)
{
    auto It = Locations.find(Name);
    if (It != Locations.end())
    {
        return It->second;
    }
    const GLint Loc = glGetUniformLocation(Program, Name);
    Locations.emplace(Name, Loc);
    return Loc;
}
