#pragma once
// OpenGL 3.3 core entry points, resolved by the GL dispatch library for whichever context
// (GLX through SDL, or EGL) is current. Only renderer sources include this.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
