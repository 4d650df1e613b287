/*
 * Builds a shader program and filters the uniform values sent to it. A setter finds the location
 * through Location, asks Changes whether the value differs from the one last recorded there, and
 * calls GL only if it does. Since glUniform calls act on the program in use, Use must come before
 * any setter: otherwise the value is recorded here but goes to another program, and later equal
 * values are held back.
 */
#include "Engine/Render/Private/GLProgram.h"

#include <cstring>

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
        // Zero-filled and read one byte short, so the text is terminated whatever the driver
        // writes; a longer log is cut.
        char Log[4096] = {};
        glGetShaderInfoLog(Shader, sizeof(Log) - 1, nullptr, Log);
        OutError = Log;
        glDeleteShader(Shader);
        return 0;
    }
    return Shader;
}

// The kinds of value a location can have been sent.
enum : uint8
{
    // Matches the Kind of a fresh FValue, so the first value for a location is sent even if it is
    // all zeros.
    KindUnknown = 0,
    KindInt,
    // These four must stay consecutive and in order, with KindMatrix4 after them: SetFloats
    // computes the kind from the count.
    KindFloats1,
    KindFloats2,
    KindFloats3,
    KindFloats4,
    KindMatrix4,
    KindMatrix3Rows,
};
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
    // A new link may give the same names other locations and resets the uniforms, so nothing
    // remembered of the old program may survive.
    for (FNameSlot& Slot : Slots)
    {
        Slot = FNameSlot{};
    }
    Locations.clear();
    Values.clear();
    if (Program)
    {
        glDeleteProgram(Program);
        Program = 0;
    }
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
    // Attached shaders are only marked for deletion; GL frees them together with the program.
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
    // The slot the name's address falls in; a slot taken by another address is simply
    // overwritten, since the text lookup below still finds the answer.
    FNameSlot& Slot = Slots[(reinterpret_cast<uintptr_t>(Name) >> 3) % NumSlots];
    // The address alone is not enough, since a caller's buffer can hold another name at the same
    // address later; the text decides.
    if (Slot.Key == Name && Slot.Name == Name)
    {
        return Slot.Location;
    }
    GLint Loc = -1;
    auto It = Locations.find(Name);
    if (It != Locations.end())
    {
        Loc = It->second;
    }
    else
    {
        Loc = Program ? glGetUniformLocation(Program, Name) : -1;
        // A missing name is stored as -1 too, so the driver is asked about it only once per build.
        Locations.emplace(Name, Loc);
    }
    Slot.Key = Name;
    Slot.Name = Name;
    Slot.Location = Loc;
    return Loc;
}

FGLProgram::FValue* FGLProgram::ValueAt(GLint Loc)
{
    if (Loc < 0 || Loc >= MaxKeptLocation)
    {
        return nullptr;
    }
    if (size_t(Loc) >= Values.size())
    {
        Values.resize(size_t(Loc) + 1);
    }
    // The pointer holds only until a later call grows Values, so use it at once.
    return &Values[size_t(Loc)];
}

bool FGLProgram::Changes(GLint Loc, uint8 Kind, const float* V, int32 Count)
{
    FValue* Held = ValueAt(Loc);
    if (!Held)
    {
        // A location too high to be kept is sent every time; -1 is never sent.
        return Loc >= 0;
    }
    const size_t Bytes = size_t(Count) * sizeof(float);
    // Kinds are compared first because equal bits can mean different values, and equal kinds have
    // equal lengths. The comparison is by bytes, so 0.0 and -0.0 count as different.
    if (Held->Kind == Kind && std::memcmp(Held->Floats, V, Bytes) == 0)
    {
        return false;
    }
    // Recorded before it is sent: a caller that gets true must send the value.
    Held->Kind = Kind;
    std::memcpy(Held->Floats, V, Bytes);
    return true;
}

void FGLProgram::Set(const char* Name, int32 V)
{
    const GLint Loc = Location(Name);
    float Bits;
    // The integer's bits are carried in a float only to be compared and stored; the driver gets V
    // itself.
    std::memcpy(&Bits, &V, sizeof(Bits));
    if (Changes(Loc, KindInt, &Bits, 1))
    {
        glUniform1i(Loc, V);
    }
}

void FGLProgram::SetFloats(const char* Name, const float* V, int32 Count)
{
    const GLint Loc = Location(Name);
    // A count of 3 gives KindFloats1 + 2, which is KindFloats3. Count must be 1 to 4 or 16,
    // because anything else reaches the default case below, which reads sixteen floats.
    const uint8 Kind = Count == 16 ? uint8(KindMatrix4) : uint8(KindFloats1 + (Count - 1));
    if (!Changes(Loc, Kind, V, Count))
    {
        return;
    }
    switch (Count)
    {
    case 1: glUniform1f(Loc, V[0]); break;
    case 2: glUniform2f(Loc, V[0], V[1]); break;
    case 3: glUniform3f(Loc, V[0], V[1], V[2]); break;
    case 4: glUniform4f(Loc, V[0], V[1], V[2], V[3]); break;
    default: glUniformMatrix4fv(Loc, 1, GL_FALSE, V); break;
    }
}

void FGLProgram::SetMatrix3Rows(const char* Name, const float (&Rows)[9])
{
    const GLint Loc = Location(Name);
    if (Changes(Loc, KindMatrix3Rows, Rows, 9))
    {
        // GL_TRUE has GL transpose the rows into its own column order.
        glUniformMatrix3fv(Loc, 1, GL_TRUE, Rows);
    }
}

void FGLProgram::Set4Array(const char* Name, int32 Count, const float* V)
{
    const GLint Loc = Location(Name);
    if (Loc < 0 || Count <= 0)
    {
        return;
    }
    // The elements take the locations from the first on; what they held is no longer known.
    for (GLint Element = Loc; Element < Loc + Count; ++Element)
    {
        if (FValue* Held = ValueAt(Element))
        {
            Held->Kind = KindUnknown;
        }
    }
    glUniform4fv(Loc, Count, V);
}
