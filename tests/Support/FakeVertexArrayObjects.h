#pragma once
// Vertex array objects for a GL that names the extension but cannot serve it (Mesa's OpenGL ES
// 1.1 answers the entry points with GL_INVALID_OPERATION): while a FakeVertexArrayObjects lives,
// the GL table's three vertex-array entry points are replaced by ones that hand out names and
// remember the bound one without touching GL; every other entry point is the table's before.
// Install it before a GLESRecorder so the recorder sees the calls. Main thread only.
#include "Runtime/GfxDevice/GLESFunctions.h"

#include <set>

class FakeVertexArrayObjects
{
public:
    FakeVertexArrayObjects()
    {
        m_Previous = &gles();
        m_Table = *m_Previous;
        m_Table.GenVertexArraysOES = &Gen;
        m_Table.BindVertexArrayOES = &Bind;
        m_Table.DeleteVertexArraysOES = &Delete;
        State() = {};
        SetGLESFunctions(&m_Table);
    }
    ~FakeVertexArrayObjects() { SetGLESFunctions(m_Previous == &GetDefaultGLESFunctions() ? nullptr : m_Previous); }
    FakeVertexArrayObjects(const FakeVertexArrayObjects&) = delete;
    FakeVertexArrayObjects& operator=(const FakeVertexArrayObjects&) = delete;

    static GLuint Bound() { return State().bound; }
    static size_t Alive() { return State().alive.size(); }

private:
    struct Names
    {
        GLuint next = 1;
        GLuint bound = 0;
        std::set<GLuint> alive;
    };
    static Names& State()
    {
        static Names names;
        return names;
    }
    static void GL_APIENTRY Gen(GLsizei n, GLuint* arrays)
    {
        for (GLsizei i = 0; i < n; ++i)
        {
            arrays[i] = State().next++;
            State().alive.insert(arrays[i]);
        }
    }
    static void GL_APIENTRY Bind(GLuint array) { State().bound = array; }
    static void GL_APIENTRY Delete(GLsizei n, const GLuint* arrays)
    {
        for (GLsizei i = 0; i < n; ++i)
            State().alive.erase(arrays[i]);
    }

    const GLESFunctions* m_Previous = nullptr;
    GLESFunctions m_Table;
};
