#pragma once
// Private to the renderer: the OpenGL ES 3.0 headers and small helpers. Nothing outside
// src/core/render includes this file.

#include "core/render/GlFunctions.h"

#include <string>
#include <unordered_map>

namespace cs::gl {

/// A linked program and the uniform locations asked of it so far.
struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> locations;
    std::uint64_t passStamp = 0;  // the pass whose shared uniforms were last set

    GLint loc(const char* name) {
        auto it = locations.find(name);
        if (it != locations.end()) return it->second;
        const GLint l = glGetUniformLocation(id, name);
        locations.emplace(name, l);
        return l;
    }
};

/// Compiles and links; on failure returns 0 and the driver's log in `error`.
GLuint buildProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& error);

/// Drains the GL error queue; returns the first error's name, or nullptr when there was none.
const char* takeError();

}  // namespace cs::gl
