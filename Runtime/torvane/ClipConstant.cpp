#include "Runtime/torvane/ClipConstant.h"

namespace torvane
{
void ResetClipMuscleConstant(ClipMuscleConstant& constant)
{
    ResetHumanPose(constant.m_DeltaPose);
    constant.m_StartX = kIdentityXform;
    constant.m_LeftFootStartX = kIdentityXform;
    constant.m_RightFootStartX = kIdentityXform;
    constant.m_MotionStartX = kIdentityXform;
    constant.m_MotionStopX = kIdentityXform;
    constant.m_AverageSpeed = {0.0f, 0.0f, 0.0f, 0.0f};
    constant.m_Clip.Set(nullptr);
    constant.m_StartTime = 0.0f;
    constant.m_StopTime = 1.0f;
    constant.m_OrientationOffsetY = 0.0f;
    constant.m_Level = 0.0f;
    constant.m_CycleOffset = 0.0f;
    constant.m_AverageAngularSpeed = 0.0f;
    for (int32_t& index : constant.m_IndexArray)
        index = -1;
    constant.m_AdditionalCurveIndexCount = 0;
    constant.m_AdditionalCurveIndexArray.Set(nullptr);
    constant.m_ValueArrayDeltaCount = 0;
    constant.m_ValueArrayDelta.Set(nullptr);
    constant.m_Mirror = false;
    constant.m_LoopBlend = false;
    constant.m_LoopBlendOrientation = false;
    constant.m_LoopBlendPositionY = false;
    constant.m_LoopBlendPositionXZ = false;
    constant.m_KeepOriginalOrientation = false;
    constant.m_KeepOriginalPositionY = true;
    constant.m_KeepOriginalPositionXZ = false;
    constant.m_HeightFromFeet = false;
}
}
