#pragma once
// The EGL display of the GL tests, kept open for the whole test process. EAGLContext terminates
// the display when its last context is destroyed, and every GL test destroys its own context, so
// Mesa started its driver again for each test: most of a GL test's time (test_gfxdevice_gles20
// ran in 33 s as one process, 6 s with the display kept). A context of its own, made before the
// first test and destroyed after the last, keeps the display open; when a test starts no context
// is current, as in a fresh process.
#include "Platform/EAGL/EAGLContext.h"

#include <gtest/gtest.h>

#include <memory>

class GLTestDisplayEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // When EGL gives no context, each test fails with the reason itself.
        m_Keeper.reset(EAGLContext::Create(kEAGLRenderingAPIOpenGLES2, 1, 1));
        // Create made the keeper current; a context made after it and destroyed leaves none current.
        delete EAGLContext::Create(kEAGLRenderingAPIOpenGLES2, 1, 1);
    }

    void TearDown() override { m_Keeper.reset(); }

private:
    std::unique_ptr<EAGLContext> m_Keeper;
};

inline ::testing::Environment* const g_GLTestDisplayEnvironment = ::testing::AddGlobalTestEnvironment(new GLTestDisplayEnvironment);
