// The controller evaluation of one animator per update: state machines, layers and their slots,
// the layer blend and the root motion. Four-lane arithmetic (Internal/PoseLanes.h); nothing
// allocates.
#include "Runtime/torvane/ControllerEval.h"

#include "Runtime/torvane/ClipConstant.h"
#include "Runtime/torvane/ClipEval.h"
#include "Runtime/torvane/ClipSampling.h"
#include "Runtime/torvane/Human.h"
#include "Runtime/torvane/HumanIK.h"
#include "Runtime/torvane/HumanPoseBlend.h"
#include "Runtime/torvane/HumanPoseMask.h"
#include "Runtime/torvane/Internal/PoseLanes.h"
#include "Runtime/torvane/PlugNames.h"
#include "Runtime/torvane/SkeletonPose.h"
#include "Runtime/torvane/StateMachine.h"
#include "Runtime/torvane/StateMachineRecords.h"
#include "Runtime/torvane/ValueSet.h"

#include <algorithm>
#include <emmintrin.h>
#include <cmath>
#include <iterator>
#include <type_traits>

namespace torvane
{
    namespace
    {
        using namespace lanes;

        // The gate for the humanoid branches: where it holds, m_Human and its skeleton are not
        // null, so those branches read the human's scale and hands without testing again.
        bool IsHumanoid(const PelmorDefinition& pelmor)
        {
            const HumanDefinition* human = pelmor.m_Human.Get();
            return human != nullptr && human->m_Skeleton.Get() != nullptr && human->m_Skeleton.Get()->m_Count > 0;
        }

        // 0 without a skeleton, so the loops over nodes simply do not run. The channel words are
        // indexed up to this count.
        uint32_t NodeCount(const PelmorDefinition& pelmor)
        {
            const SkeletonDefinition* skeleton = pelmor.m_AvatarSkeleton.Get();
            return skeleton != nullptr ? skeleton->m_Count : 0;
        }

        // Override blend of b into a by w: t linear, q linear towards b (b negated when the dot
        // product is negative) normalised, s a^(1-w) b^w.
        xform LerpRootXform(const xform& a, const xform& b, float w)
        {
            xform out;
            const __m128 vw = _mm_set1_ps(w);
            const __m128 at = Load(a.t), aq = Load(a.q);
            Store(out.t, _mm_add_ps(at, _mm_mul_ps(_mm_sub_ps(Load(b.t), at), vw)));
            // q and -q are the same rotation; with a negative dot product the straight line
            // between them would take the long way round and could pass near zero.
            const __m128 bq = AlignSign(aq, Load(b.q));
            Store(out.q, NormalizeQuat(_mm_add_ps(aq, _mm_mul_ps(_mm_sub_ps(bq, aq), vw))));
            // Scale is interpolated as a ratio: from 1 to 4 at w = 0.5 it gives 1 * 2 = 2, not
            // 2.5.
            Store(out.s, _mm_mul_ps(Pow(Load(a.s), 1.0f - w), Pow(Load(b.s), w)));
            return out;
        }

        // Weighted sum of count transforms: t sum w t, q normalised sign-aligned sum plus the
        // identity with the remaining weight, s product s^w.
        xform BlendXforms(const xform* const* xs, const float* weights, uint32_t count)
        {
            // Translation and rotation start at the neutral element of a sum, scale at that of a
            // product. With a count of 0 the result is therefore the identity.
            __m128 t = _mm_setzero_ps(), q = _mm_setzero_ps(), s = _mm_set1_ps(1.0f);
            float sum = 0.0f;
            for (uint32_t i = 0; i < count; ++i)
            {
                AccumulateWeighted(t, q, s, *xs[i], weights[i]);
                sum += weights[i];
            }
            // Weights 0.3 and 0.5 leave 0.2 for the identity rotation. Translation and scale need
            // no such term, as the identity adds 0 to the one and multiplies the other by 1. A sum
            // above 1 leaves nothing.
            const float rest = std::clamp(1.0f - sum, 0.0f, 1.0f);
            q = _mm_add_ps(q, _mm_setr_ps(0.0f, 0.0f, 0.0f, rest));
            xform out;
            Store(out.t, t);
            Store(out.q, NormalizeQuat(q));
            Store(out.s, s);
            return out;
        }

        // The gravity condition of a generic Pelmor: a root-motion node written by a curve and
        // inside the layer's mask.
        bool RootNodeAnimated(const PelmorDefinition& pelmor, const uint32_t* channels)
        {
            const int32_t root = pelmor.m_RootMotionBoneIndex;
            // Turns away -1 (no such node) as well as an index past the skeleton, before the
            // channel word is read.
            if (root < 0 || static_cast<uint32_t>(root) >= NodeCount(pelmor))
                return false;
            const uint32_t word = channels[root];
            // The low bits are clip bits, which addLeaves clears for each leaf; they tell what the
            // last evaluated clip wrote, not the whole layer.
            return (word & 0x7ffu) != 0 && (word & kChannelInMask) != 0;
        }

        // The length of (2 atan(x / w), 2 atan(y / w), 2 atan(z / w)), w of 0 read as 0.000001.
        float Angles(const float4& q)
        {
            // The replacement avoids a division by 0 for a half turn; the quotient becomes huge
            // and its angle comes out close to pi. As an example, a quarter turn about y has y =
            // w, so the result is 2 atan(1), about 1.5708. Since it works on quotients, q and -q
            // give the same length.
            const float w = q.w == 0.0f ? 0.000001f : q.w;
            const float x = 2.0f * std::atan(q.x / w), y = 2.0f * std::atan(q.y / w), z = 2.0f * std::atan(q.z / w);
            return std::sqrt(x * x + y * y + z * z);
        }

        float Distance(const float4& a, const float4& b)
        {
            return Length3(_mm_sub_ps(Load(a), Load(b)));
        }

        // Splits the 64 bits into two words and keeps 27 bits of the upper one, so bits 0 to 58
        // survive and the five above them are dropped.
        HumanMask MaskOf(uint64_t bits)
        {
            HumanMask mask;
            mask.m_Words[0] = static_cast<uint32_t>(bits);
            mask.m_Words[1] = static_cast<uint32_t>(bits >> 32) & 0x07ffffffu;
            return mask;
        }

        // Translation of root x goal: root t + rotate(root q, root s * goal t).
        __m128 PlacePoint(const xform& root, const float4& t)
        {
            return _mm_add_ps(Load(root.t), Rotate(Load(root.q), _mm_mul_ps(Load(root.s), Load(t))));
        }

        // The four-lane select masks of the sixteen lane sets (bit i: lane i).
        alignas(16) constexpr uint32_t kLaneMasks[16][4] = {
            {0, 0, 0, 0}, {~0u, 0, 0, 0}, {0, ~0u, 0, 0}, {~0u, ~0u, 0, 0},
            {0, 0, ~0u, 0}, {~0u, 0, ~0u, 0}, {0, ~0u, ~0u, 0}, {~0u, ~0u, ~0u, 0},
            {0, 0, 0, ~0u}, {~0u, 0, 0, ~0u}, {0, ~0u, 0, ~0u}, {~0u, ~0u, 0, ~0u},
            {0, 0, ~0u, ~0u}, {~0u, 0, ~0u, ~0u}, {0, ~0u, ~0u, ~0u}, {~0u, ~0u, ~0u, ~0u}};

        // The lanes of mine listed in lanes (bit i: lane i), the others of other.
        __m128 PickLanes(__m128 mine, __m128 other, uint32_t lanes)
        {
            // With lanes 0x7 the first three lanes come from mine and the fourth from other. The
            // value indexes a table of sixteen rows, so callers cut it to four bits first.
            const __m128 mask = _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(kLaneMasks[lanes])));
            return _mm_or_ps(_mm_and_ps(mask, mine), _mm_andnot_ps(mask, other));
        }

        // A curve binding's node (low half) and channel (high half) as one word.
        uint64_t PairBits(const ClipCurvePair& pair)
        {
            // Both halves pass through uint32_t first: a node of -1 would otherwise extend its
            // sign over the channel half.
            return static_cast<uint64_t>(static_cast<uint32_t>(pair.m_First)) | static_cast<uint64_t>(static_cast<uint32_t>(pair.m_Second)) << 32;
        }

        // The look-ups a leaf's scratch keeps for its clip's binding and the controller's layout,
        // made on the first evaluation of the pair.
        void SearchClipBinding(ClipEvalScratch& scratch, const ValueArrayConstant* binding, const ValueArrayConstant* values)
        {
            // The pair of pointers is the key of these look-ups: EvaluateLayer compares it before
            // using them and searches again when the leaf shows another binding or the controller
            // another layout.
            scratch.m_SearchedBinding = binding;
            scratch.m_SearchedValues = values;
            scratch.m_GravityEntry = FindValueIndex(binding, PlugId(kPlugGravityWeight));
            scratch.m_SharesValues = 0;
            // 0 means not looked at yet, which makes MapCurveRuns classify the new binding's
            // curves.
            scratch.m_CurveRuns = 0;
            const ValueConstant* entries = values != nullptr ? values->m_ValueArray.Get() : nullptr;
            // One shared identifier is enough, so the loop ends at the first hit. Without a
            // controller layout the flag stays 0.
            for (uint32_t i = 0; entries != nullptr && i < values->m_Count && scratch.m_SharesValues == 0; ++i)
                scratch.m_SharesValues = FindValueIndex(binding, entries[i].m_ID) >= 0 ? 1 : 0;
        }

        // Whether the seven bindings from pairs on are one node's channels 0, 1, 2, 4, 5, 6, 7.
        [[gnu::always_inline]] inline bool IsTranslationRotationRun(const ClipCurvePair* pairs)
        {
            // The 64-bit fill gives the lanes (node, 0, node, 0), so adding a constant in the odd
            // lanes yields two expected (node, channel) pairs per register.
            const __m128i node = _mm_set1_epi64x(static_cast<long long>(static_cast<uint32_t>(pairs[0].m_First)));
            const __m128i* at = reinterpret_cast<const __m128i*>(pairs);
            // The second pair of loads starts at pair 3, which b has already checked. The overlap
            // lets four loads of two pairs cover seven pairs without touching an eighth, which may
            // lie past the array. The caller makes sure that seven are there.
            const __m128i* late = reinterpret_cast<const __m128i*>(pairs + 3);
            const __m128i a = _mm_cmpeq_epi32(_mm_loadu_si128(at), _mm_add_epi32(node, _mm_setr_epi32(0, 0, 0, 1)));
            const __m128i b = _mm_cmpeq_epi32(_mm_loadu_si128(at + 1), _mm_add_epi32(node, _mm_setr_epi32(0, 2, 0, 4)));
            const __m128i c = _mm_cmpeq_epi32(_mm_loadu_si128(late), _mm_add_epi32(node, _mm_setr_epi32(0, 4, 0, 5)));
            const __m128i d = _mm_cmpeq_epi32(_mm_loadu_si128(late + 1), _mm_add_epi32(node, _mm_setr_epi32(0, 6, 0, 7)));
            // 0xffff means that all sixteen bytes agreed in all four comparisons; one different
            // node or channel clears at least one bit.
            return _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(a, b), _mm_and_si128(c, d))) == 0xffff;
        }

        // entry: the binding's "GravityWeight" entry (-1: none).
        float ClipGravityWeight(const ClipMuscleConstant& constant, const ClipEvalOutput& output, bool hasRoot, const ValueArrayConstant* layout,
                                int32_t entry)
        {
            // An entry of 0 or more was found in this very binding, so layout is not null here.
            if (entry >= 0 && output.m_Result != nullptr && output.m_Result->m_Values != nullptr)
            {
                const ValueSet& values = *output.m_Result->m_Values;
                const uint32_t slot = layout->m_ValueArray[entry].m_Index;
                // The curve's value of this evaluation is the weight. A slot past the floats
                // counts as 0 and does not fall through to the flag below.
                return slot < values.m_FloatCount ? values.m_FloatValues[slot] : 0.0f;
            }
            // Without such a curve the weight is all or nothing: 1 when the Pelmor has root motion
            // and the clip sets m_LoopBlendPositionY, else 0.
            return hasRoot && constant.m_LoopBlendPositionY ? 1.0f : 0.0f;
        }
    }

    void ResetClipDrivenValues(ValueSet& values, const ValueArrayConstant& layout, const ValueSet& defaults, const uint8_t* flags)
    {
        // Without flags no entry is known to be clip-driven, so every value stays as it is.
        if (flags == nullptr)
            return;
        for (uint32_t i = 0; i < layout.m_Count; ++i)
        {
            if (flags[i] == 0)
                continue;
            const uint32_t slot = layout.m_ValueArray[i].m_Index;
            // Both sets are indexed with the same slot, so it has to lie inside both.
            if (slot < values.m_FloatCount && slot < defaults.m_FloatCount)
                values.m_FloatValues[slot] = defaults.m_FloatValues[slot];
        }
    }

    void EvaluateStateMachines(const PelmorDefinition&, const PelmorUpdateArgs& args, PelmorPoseResult&, PelmorRuntimeState& state,
                               PelmorScratch& scratch, const ControllerDefinition* controller)
    {
        // Cleared ahead of the early return, so that an update without a controller does not leave
        // an earlier foot placement request for RetargetHumanPose to act on.
        scratch.m_Changed = 0;
        ControllerRuntimeState* runtime = state.m_Controller.Get();
        ControllerScratch* controllerScratch = scratch.m_Controller;
        if (controller == nullptr || controller->m_StateMachineCount == 0 || runtime == nullptr || controllerScratch == nullptr)
            return;
        // The definition, the runtime state and the scratch are indexed side by side, so the
        // shortest of them sets the count.
        const uint32_t count = std::min({controller->m_StateMachineCount, runtime->m_StateMachineCount, controllerScratch->m_StateMachineCount});
        for (uint32_t i = 0; i < count; ++i)
        {
            StateMachineUpdateArgs input;
            input.m_DeltaTime = args.m_DeltaTime;
            // The machines share the controller's one parameter set. EvaluateLayers resets and
            // blends the clip-driven parameters after this, so transitions are decided on the
            // values as they stood before this update's layers.
            input.m_Values = runtime->m_Values.Get();
            input.m_Request = i == 0 ? args.m_Request : 0;
            input.m_RequestedTime = args.m_RequestedTime;
            StateMachineRuntimeState& machine = *runtime->m_StateMachines[i].Get();
            machine.m_Values.Set(controller->m_Values.Get());
            StateMachineResult& output = *controllerScratch->m_StateMachineResults[i];
            EvaluateStateMachine(*controller->m_StateMachineArray[i].Get(), input, output, machine, *controllerScratch->m_StateMachineScratch[i]);
            // During a transition either half may ask; one machine asking is enough for the whole
            // Pelmor.
            if (output.m_Source.m_FootIK != 0 || output.m_Destination.m_FootIK != 0)
                scratch.m_Changed = 1;
        }
    }

    namespace
    {
        // The nodes of pose that WriteGenericCurvesToPose completes from the default pose.
        uint32_t CompletedNodes(const PelmorDefinition& pelmor, const RigPose& pose, const RigPose& defaultPose)
        {
            // The least of the three counts, because completing a node reads the default pose and
            // writes the pose, and its channel word exists up to the skeleton's count.
            return std::min({pose.m_Count, NodeCount(pelmor), defaultPose.m_Count});
        }

        // The curve values of an evaluated clip stored into pose, with their bits in the channel
        // words (and the loop-blend deltas into the start and stop poses): the first step of
        // WriteGenericCurvesToPose, which leaves the pose's other channels as they were.
        void WriteCurveValues(const PelmorDefinition& pelmor, RigPose& pose, uint32_t* channels, RigPose& startPose, RigPose& stopPose,
                              const RigPose& defaultPose, const ClipMuscleConstant& constant, const ClipEvalOutput& output,
                              const ClipCurvePair* bindings)
        {
            const Clip* clip = constant.m_Clip.Get();
            const uint32_t nodes = std::min(pose.m_Count, NodeCount(pelmor));
            const bool loopBlend = constant.m_LoopBlend;
            // The nodes completed from the default pose once the curves are written.
            const uint32_t completed = std::min(nodes, defaultPose.m_Count);
            if (clip != nullptr && bindings != nullptr && output.m_Result != nullptr && output.m_Result->m_Values != nullptr)
            {
                const ValueSet& values = *output.m_Result->m_Values;
                // A binding may name more curves than the value set holds; the excess has no value
                // to write and is left out.
                const uint32_t curves = std::min(clip->m_StreamedClip.m_CurveCount + clip->m_DenseClip.m_CurveCount, values.m_FloatCount);
                const float* value = values.m_FloatValues.Get();
                // The pose is addressed as a flat float array of 12 floats per node: translation 0
                // to 3, rotation 4 to 7, scale 8 to 11. A channel number is thus the float's
                // offset in its node: node 2, channel 5 is float 2 * 12 + 5 = 29, the y of its
                // rotation.
                float* poseFloats = &pose.m_X.Get()->t.x;
                // The start and stop poses are written with the same node index as pose, so both
                // have to hold all these nodes; otherwise the deltas are left out and the faster
                // loop runs.
                const bool deltas = loopBlend && startPose.m_Count >= nodes && stopPose.m_Count >= nodes;
                float* startFloats = deltas ? &startPose.m_X.Get()->t.x : nullptr;
                float* stopFloats = deltas ? &stopPose.m_X.Get()->t.x : nullptr;
                const ValueDelta* delta = constant.m_ValueArrayDelta.Get();
                const uint32_t deltaCount = constant.m_ValueArrayDeltaCount;
                // Curves of one node come together: the node's floats and word are looked up once
                // per run of them (a node met again in a later run gets its bits again). The loop
                // is instantiated with and without the loop-blend deltas to keep it in registers.
                const auto writeCurves = [&](auto withDeltas) {
                    uint32_t k = 0;
                    while (k < curves)
                    {
                        const int32_t node = bindings[k].m_First;
                        // A curve without a node, or of a node past the pose, is skipped alone;
                        // its value stays available to the parameter blends.
                        if (node < 0 || static_cast<uint32_t>(node) >= nodes)
                        {
                            ++k;
                            continue;
                        }
                        const size_t base = static_cast<size_t>(node) * 12;
                        float* nodeFloats = poseFloats + base;
                        // Gathers the channels of the whole run in a register; the node's word is
                        // written once at the end of it.
                        uint32_t bits = 0;
                        if constexpr (!decltype(withDeltas)::value)
                            if (curves - k >= 7 && IsTranslationRotationRun(bindings + k))
                            {
                                // The usual run: translation x, y, z and rotation x, y, z, w.
                                // The node's place from the pose's first float, kept in a register
                                // (the pose's record is not read again per node). A node the
                                // completion reaches takes its fourth translation lane from the
                                // default pose there: the values are stored as they come, without
                                // reading the node first.
                                xform& x = *reinterpret_cast<xform*>(nodeFloats);
                                // Four values are loaded though translation has three: the fourth
                                // lane holds the rotation's x. It has to be replaced, either later
                                // by the completion or here by the lane the pose already holds.
                                const __m128 t = _mm_loadu_ps(value + k);
                                Store(x.t, static_cast<uint32_t>(node) < completed ? t : PickLanes(t, Load(x.t), 0x7u));
                                Store(x.q, _mm_loadu_ps(value + k + 3));
                                // Bits 0 to 2 and 4 to 7: translation x, y, z and all four
                                // rotation channels. Bit 3 stays clear, as no curve names that
                                // lane.
                                bits = 0xf7u;
                                k += 7;
                            }
                        // Picks up what is left of the same node, such as scale curves after the
                        // seven, and handles the nodes whose curves do not form that run.
                        while (k < curves && bindings[k].m_First == node)
                        {
                            // Channels 3 and 11 (the fourth lanes of translation and scale) name no curve.
                            const uint32_t channel = static_cast<uint32_t>(bindings[k].m_Second);
                            // The range is tested before the shift, which a large channel would
                            // make undefined; a negative channel has become a large unsigned one
                            // and fails too.
                            if (channel <= 10 && (kChannelClipBits >> channel & 1u) != 0)
                            {
                                // Four pairs and four values are loaded below, hence the test that
                                // four curves are left. With deltas this step is not compiled,
                                // because start and stop values have to be stored curve by curve.
                                if constexpr (!decltype(withDeltas)::value)
                                    if ((channel & 3u) == 0 && curves - k >= 4)
                                    {
                                        // A lane group's first channel (translation 0, rotation 4,
                                        // scale 8): the following curves on its next channels are
                                        // copied with it, as many as match of the next three.
                                        const __m128i first = _mm_set1_epi64x(static_cast<long long>(PairBits(bindings[k])));
                                        const __m128i* pairs = reinterpret_cast<const __m128i*>(bindings + k);
                                        // Compares the four pairs from k on with the same node and
                                        // channels c, c + 1, c + 2, c + 3, two pairs per register.
                                        const __m128i low = _mm_cmpeq_epi32(_mm_loadu_si128(pairs), _mm_add_epi32(first, _mm_setr_epi32(0, 0, 0, 1)));
                                        const __m128i high = _mm_cmpeq_epi32(_mm_loadu_si128(pairs + 1), _mm_add_epi32(first, _mm_setr_epi32(0, 2, 0, 3)));
                                        const uint32_t matched = static_cast<uint32_t>(_mm_movemask_epi8(low)) | static_cast<uint32_t>(_mm_movemask_epi8(high)) << 16;
                                        // One pair is 8 bytes, so 8 bits of the mask. If the third
                                        // pair has the right node but another channel, the first
                                        // clear bit is bit 20 and 20 / 8 gives 2 matching curves.
                                        // A full match is handled apart, because __builtin_ctz is
                                        // undefined for 0. The first pair matches itself, so the
                                        // run is at least 1 and the loop moves on.
                                        const uint32_t run = matched == ~0u ? 4u : static_cast<uint32_t>(__builtin_ctz(~matched)) / 8;   // 1 to 4
                                        // Translation and scale stop at three: a pair naming
                                        // channel 3 or 11 would match the count but is no curve,
                                        // and the next pass skips it.
                                        const uint32_t length = std::min(run, channel == 4 ? 4u : 3u);
                                        float* group = nodeFloats + channel;
                                        // Lanes beyond the run keep what the pose holds, so a
                                        // rotation with three curves does not take another curve's
                                        // value as its w.
                                        Store(*reinterpret_cast<float4*>(group), PickLanes(_mm_loadu_ps(value + k), _mm_load_ps(group), (1u << length) - 1u));
                                        // Three curves from channel 4 on give 0x7 << 4 = 0x70.
                                        bits |= ((1u << length) - 1u) << channel;
                                        k += length;
                                        continue;
                                    }
                                bits |= 1u << channel;
                                nodeFloats[channel] = value[k];
                                // The deltas are listed in curve order. A curve past their count
                                // still drives the pose but gives the start and stop poses
                                // nothing.
                                if constexpr (decltype(withDeltas)::value)
                                    if (k < deltaCount)
                                    {
                                        startFloats[base + channel] = delta[k].m_Start;
                                        stopFloats[base + channel] = delta[k].m_Stop;
                                    }
                            }
                            ++k;
                        }
                        // The low bits describe this clip and are cleared for the next leaf; their
                        // copy 12 bits higher lasts for the update, and kChannelInLayer until the
                        // next layer begins. A node without a valid channel gets none of them.
                        if (bits != 0)
                            channels[node] |= bits | bits << 12 | kChannelInLayer;
                    }
                };
                if (deltas)
                    writeCurves(std::true_type {});
                else
                    writeCurves(std::false_type {});
            }
        }

        // A node's lanes the clip bits of word (a channel word) do not name, from the default
        // pose's node d; the rotation is left to normalise. The fourth lanes of translation and
        // scale are never curves: the default's.
        [[gnu::always_inline]] inline void CompleteLanes(__m128& t, __m128& q, __m128& s, const xform& d, uint32_t word)
        {
            // The mask 0x7 can not select the fourth lane, so that one comes from the default pose
            // even when x, y and z are all written.
            t = PickLanes(t, Load(d.t), word & 0x7u);
            // A word with only rotation x, y, z written (0x70) mixes those with the default's w.
            // Such a mix is not of unit length, which is why the callers normalise afterwards.
            q = PickLanes(q, Load(d.q), word >> 4 & 0xfu);
            s = PickLanes(s, Load(d.s), word >> 8 & 0x7u);
        }

        // Works in place and leaves the rotation as mixed; CompleteFromDefault normalises the
        // whole pose afterwards, the loop-blend poses are normalised node by node.
        void CompleteNode(xform& x, const xform& d, uint32_t word)
        {
            __m128 t = Load(x.t), q = Load(x.q), s = Load(x.s);
            CompleteLanes(t, q, s, d, word);
            Store(x.t, t);
            Store(x.q, q);
            Store(x.s, s);
        }

        // The first completed nodes of pose: unwritten channels (by the clip bits of words) from
        // the default pose, rotations normalised (all at once, four at a time).
        void CompleteFromDefault(RigPose& pose, const uint32_t* words, const RigPose& defaultPose, uint32_t completed)
        {
            // Reads bits 0 to 10 of a word, so channel words and the words kept for a slot serve
            // equally. A word of 0 turns the node into the default pose's node, which clears out
            // what an earlier clip left in the slot.
            for (uint32_t node = 0; node < completed; ++node)
                CompleteNode(pose.m_X[node], defaultPose.m_X[node], words[node]);
            NormalizeRotations(pose.m_X.Get(), completed);
        }

        // A clip slot's words where its clip's curves are runs of translation x, y, z and
        // rotation x, y, z, w, each of another node and each node below completed (the usual
        // layout): per node the clip bits WriteCurveValues would set (0xf7 or none) and, from
        // bit 16 on, one more than the place of the node's run in the clip's values (0: none).
        // Such a slot needs no pose: its nodes are read from the values. The channel words get
        // their bits as WriteCurveValues sets them. False, with nothing set, for any other
        // layout (or clip bits already set on a node). The leaf's scratch keeps what the
        // layout is (the bindings and the node count stay while the records live).
        constexpr uint32_t kRunPlaceShift = 16;
        bool MapCurveRuns(uint32_t* channels, uint32_t* words, uint32_t completed, const ClipMuscleConstant& constant, const ClipEvalOutput& output,
                          const ClipCurvePair* bindings, const float*& values, ClipEvalScratch& scratch)
        {
            // m_CurveRuns remembers the verdict: 0 not examined, 1 runs, 2 another layout. A
            // refusal costs a single test from then on.
            if (scratch.m_CurveRuns == 2)
                return false;
            const Clip* clip = constant.m_Clip.Get();
            uint32_t curves = 0;
            // Set before the look-ups, so a clip without values leaves null. With no curves the
            // mapping still succeeds with words of 0, and the slot is then completed as a pure
            // default pose.
            values = nullptr;
            if (clip != nullptr && bindings != nullptr && output.m_Result != nullptr && output.m_Result->m_Values != nullptr)
            {
                const ValueSet& set = *output.m_Result->m_Values;
                curves = std::min(clip->m_StreamedClip.m_CurveCount + clip->m_DenseClip.m_CurveCount, set.m_FloatCount);
                values = set.m_FloatValues.Get();
            }
            // The words start from the node's clip bits, so the check below sees bits set before
            // this clip. EvaluateLayer has cleared them by then, which makes them 0 there.
            for (uint32_t node = 0; node < completed; ++node)
                words[node] = channels[node] & kChannelClipBits;
            // The layout was accepted on an earlier evaluation, so the words are rebuilt without
            // testing the bindings. The third run, k = 14, gets place 15 in its upper half; the 1
            // added keeps the run at k = 0 apart from a node without a run.
            if (scratch.m_CurveRuns == 1)
                for (uint32_t k = 0; k < curves; k += 7)
                    words[bindings[k].m_First] = 0xf7u | (k + 1) << kRunPlaceShift;
            else
            {
                // Recorded before the tests, so that each early return below leaves the refusal
                // behind. Acceptance replaces it once the whole binding has passed.
                scratch.m_CurveRuns = 2;
                // 14 curves are two runs, 15 can not be whole runs. More runs than nodes would
                // have to repeat a node.
                if (curves % 7 != 0 || curves / 7 > completed || (curves != 0 && values == nullptr))
                    return false;
                for (uint32_t k = 0; k < curves; k += 7)
                {
                    const int32_t node = bindings[k].m_First;
                    // The range tests come first because node indexes words. A word that is not 0
                    // means that the node already had a run or bits of its own.
                    if (node < 0 || static_cast<uint32_t>(node) >= completed || words[node] != 0 || !IsTranslationRotationRun(bindings + k))
                        return false;
                    words[node] = 0xf7u | (k + 1) << kRunPlaceShift;
                }
                scratch.m_CurveRuns = 1;
            }
            // The channel words change only after acceptance. After a refusal the caller writes
            // the curves itself and has to find these words as they were; the half-filled slot
            // words are then overwritten by it.
            for (uint32_t k = 0; k < curves; k += 7)
                channels[bindings[k].m_First] |= 0xf7u | 0xf7u << 12 | kChannelInLayer;
            return true;
        }

        // A node of a slot mapped by MapCurveRuns, as WriteCurveValues and the completion give it
        // (rotation not yet normalised): the run's translation with the default's fourth lane and
        // its rotation, the default's scale; the default pose's node without a run.
        [[gnu::always_inline]] inline void RunNode(__m128& t, __m128& q, __m128& s, const float* values, const xform& d, uint32_t word)
        {
            // Example: place 15 stands for the run at k = 14. Its translation is loaded from
            // values + 14 and its rotation from values + 17, which is place + 2.
            const uint32_t place = word >> kRunPlaceShift;
            s = Load(d.s);
            if (place == 0)
            {
                t = Load(d.t);
                q = Load(d.q);
                return;
            }
            // The load runs one value into the rotation; the mask swaps that lane for the
            // default's.
            t = PickLanes(_mm_loadu_ps(values + place - 1), Load(d.t), 0x7u);
            q = _mm_loadu_ps(values + place + 2);
        }

        // The slot pose of a slot mapped by MapCurveRuns, as WriteCurveValues and
        // CompleteFromDefault would have left it.
        void WriteMappedSlot(RigPose& pose, const uint32_t* words, const float* values, const RigPose& defaultPose, uint32_t completed)
        {
            // The pose is only written, never read, so whatever an earlier update left in it does
            // not matter. The rotations are normalised together after the loop.
            for (uint32_t node = 0; node < completed; ++node)
            {
                __m128 t, q, s;
                RunNode(t, q, s, values, defaultPose.m_X[node], words[node]);
                xform& x = pose.m_X[node];
                Store(x.t, t);
                Store(x.q, q);
                Store(x.s, s);
            }
            NormalizeRotations(pose.m_X.Get(), completed);
        }

        // BlendRigPosesWeighted of slot poses of which those with a word array are left to
        // complete: a slot with values was mapped by MapCurveRuns (its pose is not read), one
        // without has only its curves written and is completed from the default pose by its
        // words. Each such node is completed and its rotation normalised on the way, as
        // CompleteFromDefault would have done in the slot (the same results, bit for bit),
        // without writing the slots. Every pose holds the destination's nodes, and so does the
        // default pose where a slot has words; count is at most kFusedSlots.
        constexpr uint32_t kFusedSlots = 16;
        void BlendSlotsCompletingThem(RigPose& destination, RigPose* const* poses, const uint32_t* const* words, const float* const* values,
                                      const RigPose& defaultPose, const float* weights, uint32_t count)
        {
            // Summed over the slots once, since the rest of the weight is the same for every node.
            float total = 0.0f;
            const xform* slotX[kFusedSlots];
            for (uint32_t k = 0; k < count; ++k)
            {
                total += weights[k];
                slotX[k] = poses[k]->m_X.Get();
            }
            // Added to the w lane of each node's rotation sum, as in BlendXforms: weights 0.3 and
            // 0.5 leave 0.2 for the identity rotation, and a sum of 1 or more leaves none.
            const __m128 restW = _mm_setr_ps(0.0f, 0.0f, 0.0f, std::clamp(1.0f - total, 0.0f, 1.0f));
            const xform* defaults = defaultPose.m_X.Get();
            xform* d = destination.m_X.Get();
            const uint32_t nodes = destination.m_Count;
            for (uint32_t node = 0; node < nodes; ++node)
            {
                __m128 t = _mm_setzero_ps(), q = _mm_setzero_ps(), s = _mm_set1_ps(1.0f);
                for (uint32_t k = 0; k < count; ++k)
                {
                    xform x;
                    // No words means the slot was completed when it was evaluated, or is a
                    // snapshot: its node is taken as it stands.
                    if (words[k] == nullptr)
                        x = slotX[k][node];
                    else
                    {
                        __m128 xt, xq, xs;
                        // Two kinds of unfinished slot meet here: one whose values are still in
                        // curve order, and one whose curves are in its pose while the other lanes
                        // are old and have to come from the default.
                        if (values[k] != nullptr)
                            RunNode(xt, xq, xs, values[k], defaults[node], words[k][node]);
                        else
                        {
                            const xform& p = slotX[k][node];
                            xt = Load(p.t);
                            xq = Load(p.q);
                            xs = Load(p.s);
                            CompleteLanes(xt, xq, xs, defaults[node], words[k][node]);
                        }
                        Store(x.t, xt);
                        // Normalised before the weight is applied; a longer quaternion would
                        // otherwise pull the blend towards its slot.
                        Store(x.q, NormalizeQuat(xq));
                        Store(x.s, xs);
                    }
                    AccumulateWeighted(t, q, s, x, weights[k]);
                }
                Store(d[node].t, t);
                // Stored with the identity's share but not yet at unit length; the call after the
                // loop normalises the whole pose.
                Store(d[node].q, _mm_add_ps(q, restW));
                Store(d[node].s, s);
            }
            NormalizeRotations(d, nodes);
        }
    }

    void WriteGenericCurvesToPose(const PelmorDefinition& pelmor, RigPose& pose, RigPose& globalBuffer, uint32_t* channels, RigPose& startPose,
                                  RigPose& stopPose, const RigPose& defaultPose, const ClipMuscleConstant& constant, const ClipEvalOutput& output,
                                  const ClipCurvePair* bindings)
    {
        // The curves come first because the channel bits they set decide what the completion below
        // replaces.
        WriteCurveValues(pelmor, pose, channels, startPose, stopPose, defaultPose, constant, output, bindings);
        const uint32_t nodes = std::min(pose.m_Count, NodeCount(pelmor));
        const bool loopBlend = constant.m_LoopBlend;
        const uint32_t completed = std::min(nodes, defaultPose.m_Count);

        // Unwritten channels from the default pose, rotations normalised.
        const int32_t rootNode = pelmor.m_RootMotionBoneIndex;
        // The single-node form of the completion, for the start and stop poses. Their rotations
        // have to be of unit length, as the loop blend inverts one of them by conjugation.
        const auto complete = [&](RigPose& target, uint32_t node, uint32_t word) {
            xform& x = target.m_X[node];
            CompleteNode(x, defaultPose.m_X[node], word);
            Store(x.q, NormalizeQuat(Load(x.q)));
        };
        // With root-motion node 3, nodes 0, 1 and 2 lose their clip bits and are taken from the
        // default pose below, so curves on them do not move the pose. A root-motion node of 0 or
        // -1 clears nothing. The bits for the update and the layer stay set.
        const uint32_t cleared = rootNode > 0 ? std::min(nodes, static_cast<uint32_t>(rootNode)) : 0u;
        for (uint32_t node = 0; node < cleared; ++node)
            channels[node] &= ~kChannelClipBits;
        CompleteFromDefault(pose, channels, defaultPose, completed);
        // The same channel words as for pose, since the deltas were written to the channels its
        // curves wrote.
        if (loopBlend)
            for (uint32_t node = 0; node < completed && node < startPose.m_Count && node < stopPose.m_Count; ++node)
            {
                complete(startPose, node, channels[node]);
                complete(stopPose, node, channels[node]);
            }

        // The root-motion node keeps its global placement while node 0 takes the clip's root.
        const SkeletonDefinition* skeleton = pelmor.m_AvatarSkeleton.Get();
        // A root-motion node of 0 or -1 needs no rehanging. The global buffer is indexed by node
        // and has to hold them all.
        if (rootNode >= 1 && static_cast<uint32_t>(rootNode) < nodes && globalBuffer.m_Count >= nodes)
        {
            const auto rehang = [&](RigPose& target, const xform& rootX) {
                // Done before node 0 changes: this records where the root-motion node stands under
                // the old node 0.
                ComputeGlobalChain(*skeleton, target, globalBuffer, rootNode, 0);
                const xform kept = globalBuffer.m_X[rootNode];
                // The clip's root takes node 0's place for as long as the new local transform is
                // worked out.
                target.m_X[0] = rootX;
                // The root-motion node's ancestors, placed below the new node 0.
                if (const int32_t parent = skeleton->m_Node[rootNode].m_ParentId; parent >= 0)
                    ComputeGlobalChain(*skeleton, target, globalBuffer, parent, 0);
                // With the ancestors placed anew and the old global transform put back, the local
                // transform of this one node makes up the difference. Its children keep their
                // local transforms and follow it.
                globalBuffer.m_X[rootNode] = kept;
                ComputeLocalChain(*skeleton, globalBuffer, target, rootNode, rootNode);
                // The root itself travels as root motion and is taken out of the pose again.
                // Leaving it in node 0 would apply it a second time.
                target.m_X[0] = kIdentityXform;
            };
            // The pose and the two ends of the cycle each use the root of their own moment, so
            // that the difference taken between start and stop below does not contain the root's
            // travel.
            rehang(pose, output.m_CurrentX);
            if (startPose.m_Count >= nodes && stopPose.m_Count >= nodes)
            {
                rehang(startPose, output.m_StartX);
                rehang(stopPose, output.m_StopX);
            }
        }

        // Loop blend: the end of the cycle meets its start.
        if (!loopBlend)
            return;
        // The share of the correction grows over the cycle: nothing at 0, the full step from stop
        // to start at 1.
        const float w = output.m_NormalizedTime;
        for (uint32_t node = 0; node < nodes && node < startPose.m_Count && node < stopPose.m_Count; ++node)
        {
            // The clip bits decide, so a channel filled from the default pose gets no correction,
            // nor do the nodes cleared above.
            const uint32_t word = channels[node];
            xform& x = pose.m_X[node];
            const xform& start = startPose.m_X[node];
            const xform& stop = stopPose.m_X[node];
            // With start 0 and stop 2, half-way through adds -1, and at the end -2, which brings
            // the value of 2 back to 0.
            if ((word & 0x7u) != 0)
                Store(x.t, _mm_add_ps(Load(x.t), _mm_mul_ps(_mm_sub_ps(Load(start.t), Load(stop.t)), _mm_set1_ps(w))));
            if ((word & 0xf0u) != 0)
            {
                // The rotation that leads from stop to start, in the space of stop.
                const float4 d = ToFloat4(QuatMul(Conjugate(Load(stop.q)), Load(start.q)));
                // Scaling x, y, z and keeping w gives the identity at 0 and the whole step at 1
                // once normalised, and a rotation about the same axis in between, without a sine
                // or arc cosine.
                const __m128 r = NormalizeQuat(_mm_setr_ps(w * d.x, w * d.y, w * d.z, d.w));
                Store(x.q, QuatMul(Load(x.q), r));
            }
            // Scale is corrected by a ratio: start 1 and stop 4 give a factor of 0.25 at the end
            // of the cycle and 0.5 half-way.
            if ((word & 0x700u) != 0)
                Store(x.s, _mm_mul_ps(Load(x.s), Pow(_mm_div_ps(Load(start.s), Load(stop.s)), w)));
        }
    }

    void EvaluateLayer(uint32_t layer, const PelmorDefinition& pelmor, const PelmorUpdateArgs& args, LayerResult& layerResult, PelmorRuntimeState& state,
                       PelmorScratch& scratch, const ControllerDefinition& controller, const LayerClipTable& clips, const LayerScratchTable& scratches)
    {
        const bool humanoid = IsHumanoid(pelmor);
        // Handed to ClipGravityWeight, which gives a clip without a gravity curve a weight only
        // when the Pelmor has root motion.
        const bool hasRoot = humanoid || pelmor.m_RootMotionBoneIndex != -1;
        // The controller's records are used without null tests from here on; EvaluateLayers has
        // turned away a missing controller, runtime state or scratch before it calls this.
        const LayerDefinition& definition = *controller.m_LayerArray[layer].Get();
        ControllerRuntimeState& runtime = *state.m_Controller.Get();
        ControllerScratch& controllerScratch = *scratch.m_Controller;
        BlendScratch& blend = *controllerScratch.m_Blend;
        const uint32_t machineIndex = definition.m_StateMachineIndex;
        const uint32_t set = definition.m_MotionSetIndex;
        const StateMachineDefinition& machineDefinition = *controller.m_StateMachineArray[machineIndex].Get();
        const StateMachineRuntimeState& machine = *runtime.m_StateMachines[machineIndex].Get();
        const StateMachineResult& machineResult = *controllerScratch.m_StateMachineResults[machineIndex];
        // The source half gets 1 - t and the destination half t, so at t = 0.25 the slots of the
        // two halves share 0.75 and 0.25.
        const float t = machineResult.m_TransitionWeight;
        const RigPose& defaultPose = *pelmor.m_DefaultPose.Get();
        const uint32_t nodes = NodeCount(pelmor);
        const ValueArrayConstant* controllerLayout = controller.m_Values.Get();

        // One request serves the leaves of both halves; addLeaves fills in the times and the
        // direction of each leaf before it is evaluated.
        ClipSampleRequest request {};
        request.m_TargetIndex = std::clamp(args.m_TargetIndex, 0, 5);
        request.m_TargetTime = args.m_TargetTime;

        // A table with fewer layers gives null here, and addLeaves then adds no slot.
        LayerClipEntry* clipEntries = layer < clips.m_LayerCount ? clips.m_Layers[layer] : nullptr;
        ClipEvalScratch** scratchEntries = layer < scratches.m_LayerCount ? scratches.m_Layers[layer] : nullptr;
        ClipEvalOutput** outputs = layer < controllerScratch.m_LayerCount ? controllerScratch.m_LayerOutputs[layer] : nullptr;

        // A generic override layer without a root-motion node below node 0 leaves each clip
        // slot's completion from the default pose (its channel words kept in the slot's
        // words) to the combination, which does it on the way (slots of loop-blended clips are
        // completed at once). Bit i: slot i is left to complete, over deferredNodes[i] nodes.
        const bool defersCompletion = !humanoid && definition.m_LayerBlendingMode == 0 && pelmor.m_RootMotionBoneIndex < 1 &&
                                      blend.m_NodeChannels != nullptr;
        // Bits exist for the first kFusedSlots slots alone; a later slot is completed at once. The
        // arrays beside it are not initialised, so their entries may be read only where the bit is
        // set.
        uint32_t deferredSlots = 0;
        uint32_t deferredNodes[kFusedSlots];
        const float* slotValues[kFusedSlots];   // a slot mapped by MapCurveRuns: its clip's values
        // A slot left to complete, written into its pose.
        const auto completeSlot = [&](uint32_t slot) {
            // The two forms of an unfinished slot: values still in curve order, or curves already
            // written into the slot's pose. Afterwards the pose can be read like any other.
            if (slotValues[slot] != nullptr)
                WriteMappedSlot(*blend.m_Poses[slot], blend.m_NodeChannels[slot], slotValues[slot], defaultPose, deferredNodes[slot]);
            else
                CompleteFromDefault(*blend.m_Poses[slot], blend.m_NodeChannels[slot], defaultPose, deferredNodes[slot]);
        };

        // Runs on through source, snapshot and destination: the slots are filled without gaps, and
        // the combination depends on their number.
        uint32_t n = 0;
        const auto addLeaves = [&](const StateOutput& half, float halfWeight) {
            if (set >= machineResult.m_MotionSetCount || half.m_Leaves == nullptr || clipEntries == nullptr || scratchEntries == nullptr ||
                outputs == nullptr)
                return;
            const StateLeafEntry& leaves = half.m_Leaves[set];
            // When the slots are used up, the remaining leaves are left out.
            for (uint32_t u = 0; u < leaves.m_Count && n < blend.m_SlotCount; ++u)
            {
                // The leaf index selects the definition, the scratch and the output alike.
                const uint32_t leaf = leaves.m_LeafIndices[u];
                const ClipMuscleConstant* constant = clipEntries[leaf].m_Constant;
                ClipEvalScratch* clipScratch = scratchEntries[leaf];
                ClipEvalOutput* output = outputs[leaf];
                // The skipped leaf takes no slot and its weight is not handed to the others; the
                // weighted blends then give that share of the rotation to the identity.
                if (constant == nullptr || clipScratch == nullptr || output == nullptr)
                    continue;
                request.m_Time = half.m_Time;
                request.m_PreviousTime = half.m_PreviousTime;
                request.m_Reverse = leaves.m_Reverse[u];
                if (humanoid)
                    EvaluateHumanClip(*constant, request, *output, *clipScratch);
                else
                {
                    // A generic clip needs two steps, the root transforms first and then the curve
                    // values that the slot's pose is built from.
                    EvaluateGenericRootMotion(*constant, request, *output, *clipScratch);
                    EvaluateClipValues(*constant, request, *output, *clipScratch);
                }
                const Clip* clip = constant->m_Clip.Get();
                const ValueArrayConstant* binding = clip != nullptr ? clip->m_Binding.Get() : nullptr;
                // A null binding can not be told from a scratch that was never searched, so such a
                // clip is searched each time.
                if (clipScratch->m_SearchedBinding == nullptr || clipScratch->m_SearchedBinding != binding ||
                    clipScratch->m_SearchedValues != controllerLayout)
                    SearchClipBinding(*clipScratch, binding, controllerLayout);
                // The completion takes these bits for the channels of the clip at hand. Bits left
                // by the previous leaf would keep its old lanes in this slot. The update and layer
                // bits stay and collect over the leaves.
                for (uint32_t node = 0; node < nodes; ++node)
                    scratch.m_NodeChannels[node] &= ~kChannelClipBits;
                RigPose& slotPose = *blend.m_Poses[n];
                // Without a cache there are no bindings, and the slot becomes the default pose.
                const ClipCurvePair* pairs = clipScratch->m_Cache != nullptr ? clipScratch->m_Cache->m_Pairs : nullptr;
                uint32_t* slotWords = defersCompletion && n < kFusedSlots && !constant->m_LoopBlend ? blend.m_NodeChannels[n] : nullptr;
                if (slotWords != nullptr)
                {
                    // The node count is kept with the slot, because the combination later has to
                    // know whether the words cover every node of its destination.
                    const uint32_t completed = CompletedNodes(pelmor, slotPose, defaultPose);
                    if (!MapCurveRuns(scratch.m_NodeChannels, slotWords, completed, *constant, *output, pairs, slotValues[n], *clipScratch))
                    {
                        // MapCurveRuns may have filled in the values before it refused, and a
                        // value pointer here would mark the slot as mapped.
                        slotValues[n] = nullptr;
                        WriteCurveValues(pelmor, slotPose, scratch.m_NodeChannels, *scratch.m_StartPose, *scratch.m_StopPose, defaultPose,
                                         *constant, *output, pairs);
                        // The next leaf clears the clip bits in the channel words, so the slot
                        // needs its own copy until it is completed.
                        std::copy(scratch.m_NodeChannels, scratch.m_NodeChannels + completed, slotWords);
                    }
                    deferredNodes[n] = completed;
                    deferredSlots |= 1u << n;
                }
                else
                    WriteGenericCurvesToPose(pelmor, slotPose, *scratch.m_Pose, scratch.m_NodeChannels, *scratch.m_StartPose, *scratch.m_StopPose,
                                             defaultPose, *constant, *output, pairs);
                // A source half of 0.75 with a leaf of weight 0.4 gives the slot 0.3.
                blend.m_SlotWeights[n] = halfWeight * leaves.m_Weights[u];
                // A binding that holds none of the controller's identifiers gives the value
                // blends nothing to find: they take it as a clip without values (the same
                // result, without searching the binding for each controller value).
                blend.m_ClipLayouts[n] = clipScratch->m_SharesValues != 0 ? binding : nullptr;
                // A pointer into the leaf's output, not a copy, as is the human pose below: the
                // outputs have to stay as they are until the slots are combined.
                blend.m_Values[n] = output->m_Result != nullptr ? output->m_Result->m_Values : nullptr;
                blend.m_AdditionalCurveIndices[n] = constant->m_AdditionalCurveIndexArray.Get();
                blend.m_AdditionalCurveCounts[n] = constant->m_AdditionalCurveIndexCount;
                blend.m_HumanPoses[n] = humanoid ? &output->m_Pose : nullptr;
                // An additive slot becomes the difference from the clip's reference pose. That
                // needs a finished pose, which is why completion is deferred for blending mode 0
                // only.
                if (definition.m_LayerBlendingMode == 1 && clipScratch->m_ReferenceRigPose != nullptr)
                    RelativeRigPose(slotPose, slotPose, *clipScratch->m_ReferenceRigPose);
                // Changes the leaf's output in place, after the clip is evaluated and before the
                // blend reads it through the slot's pointer.
                if (humanoid && definition.m_LayerBlendingMode == 1 && clipScratch->m_ReferencePose != nullptr)
                    SubtractHumanPose(output->m_Pose, output->m_Pose, *clipScratch->m_ReferencePose);
                blend.m_RootMotionX[n] = output->m_DeltaX;
                blend.m_TargetX[n] = output->m_TargetX;
                blend.m_PreviousRootX[n] = output->m_PreviousX;
                blend.m_PreviousLeftFootX[n] = output->m_PreviousLeftFootX;
                blend.m_PreviousRightFootX[n] = output->m_PreviousRightFootX;
                // Read after the clip's values are evaluated, since a gravity curve is one of
                // them.
                blend.m_GravityWeights[n] = ClipGravityWeight(*constant, *output, hasRoot, binding, clipScratch->m_GravityEntry);
                ++n;
            }
        };

        // Source: the state's leaves, or the snapshot the interrupted transition starts from.
        LayerBlendSlot& snapshot = runtime.m_Layers[layer];
        if (machine.m_Interrupted == 0)
            addLeaves(machineResult.m_Source, 1.0f - t);
        else if (n < blend.m_SlotCount && snapshot.m_Pose.Get() != nullptr)
        {
            // CopyRigPose takes the source first, whereas CopyHumanPose takes the destination
            // first.
            CopyRigPose(*snapshot.m_Pose.Get(), *blend.m_Poses[n]);
            // No source clip is evaluated in this case, so nothing else would mark the nodes that
            // the snapshot's clips had written. The clip bits are not brought back.
            if (const uint32_t* saved = snapshot.m_NodeChannels.Get())
                for (uint32_t node = 0; node < nodes; ++node)
                    scratch.m_NodeChannels[node] |= saved[node] & (kChannelUpdateBits | kChannelInLayer);
            // The snapshot's values were saved from the layer's own value set and so follow the
            // controller's layout, not that of a clip.
            blend.m_ClipLayouts[n] = controllerLayout;
            blend.m_Values[n] = snapshot.m_Values.Get();
            // The list made with the snapshot names the values that had a weight then.
            blend.m_AdditionalCurveIndices[n] = reinterpret_cast<const int32_t*>(snapshot.m_ValueIndices.Get());
            blend.m_AdditionalCurveCounts[n] = snapshot.m_ValueIndexCount;
            blend.m_GravityWeights[n] = snapshot.m_GravityWeight;
            // The snapshot is a still pose and adds no motion of its own; while it fades, the root
            // motion comes from the destination's share.
            blend.m_RootMotionX[n] = kIdentityXform;
            blend.m_TargetX[n] = snapshot.m_TargetX;
            blend.m_PreviousRootX[n] = snapshot.m_PreviousRootX;
            blend.m_PreviousLeftFootX[n] = snapshot.m_PreviousLeftFootX;
            blend.m_PreviousRightFootX[n] = snapshot.m_PreviousRightFootX;
            blend.m_SlotWeights[n] = 1.0f - t;
            blend.m_HumanPoses[n] = humanoid ? snapshot.m_HumanPose.Get() : nullptr;
            if (humanoid && blend.m_HumanPoses[n] == nullptr)
                blend.m_HumanPoses[n] = layerResult.m_HumanPose;   // no snapshot pose: the reset one
            ++n;
        }

        // Target: the source slots' blend (identity taking the rest of the weight).
        if (humanoid && n == 1)
            layerResult.m_TargetX = blend.m_TargetX[0];
        else if (humanoid && n >= 2)
        {
            // This runs before the destination leaves are added, so n counts source slots alone.
            // With one slot its target is taken whole, and with none the identity set by
            // EvaluateLayers stays.
            const xform* targets[64];
            const uint32_t count = std::min<uint32_t>(n, 64);
            for (uint32_t i = 0; i < count; ++i)
                targets[i] = &blend.m_TargetX[i];
            layerResult.m_TargetX = BlendXforms(targets, blend.m_SlotWeights, count);
        }
        // Added after the target is settled and before the combination, which takes both halves.
        addLeaves(machineResult.m_Destination, t);

        // Combine the slots.
        ValueSet& values = *controllerScratch.m_Values;
        // One weight per controller value, filled by the value copy or blend below; EvaluateLayers
        // and the snapshot use it to tell which values the layer drove.
        float* valueWeights = controllerScratch.m_ValueWeights;
        if (n == 0)
        {
            // No clip contributes, so the layer shows the default pose; no node got its layer bit
            // either.
            CopyRigPose(defaultPose, *layerResult.m_Pose);
            // No value of this update: the weights of an earlier update must not bring its values back.
            if (controllerLayout != nullptr && valueWeights != nullptr)
                std::fill(valueWeights, valueWeights + controllerLayout->m_Count, 0.0f);
            // Root motion, target and gravity keep the neutral values that EvaluateLayers gave the
            // result.
            if (humanoid)
                ClearHumanPoseMuscles(*layerResult.m_HumanPose);
        }
        else if (n == 1)
        {
            // A slot read from its clip's values stays unwritten when the caller lerps it in.
            if ((deferredSlots & 1u) != 0 && slotValues[0] != nullptr && layerResult.m_SlotMayStayUnwritten != 0 &&
                deferredNodes[0] == blend.m_Poses[0]->m_Count && blend.m_Poses[0]->m_Count == layerResult.m_Pose->m_Count)
            {
                // The caller reads the nodes through these three from here on. The slot's pose
                // still holds old data, so m_Pose, set below, must not be read while m_SlotValues
                // is set.
                layerResult.m_SlotValues = slotValues[0];
                layerResult.m_SlotWords = blend.m_NodeChannels[0];
                layerResult.m_SlotNodes = deferredNodes[0];
            }
            else if (deferredSlots & 1u)
                completeSlot(0);
            // One slot of the layer's node count is the layer's pose as it stands: the result
            // points to it rather than holding a copy.
            if (blend.m_Poses[0]->m_Count == layerResult.m_Pose->m_Count)
                layerResult.m_Pose = blend.m_Poses[0];
            else
                CopyRigPose(*blend.m_Poses[0], *layerResult.m_Pose);
            // A single slot is taken in full; its weight is not applied to the pose, the values or
            // the root motion.
            if (blend.m_Values[0] != nullptr)
                CopyValuesById(blend.m_ClipLayouts[0], *blend.m_Values[0], reinterpret_cast<const uint32_t*>(blend.m_AdditionalCurveIndices[0]),
                               blend.m_AdditionalCurveCounts[0], controllerLayout, values, valueWeights);
            layerResult.m_RootMotionX = blend.m_RootMotionX[0];
            layerResult.m_GravityWeight = blend.m_GravityWeights[0];
            if (humanoid)
            {
                // Copied rather than pointed to, as the caller blends from its own human pose.
                CopyHumanPose(*layerResult.m_HumanPose, *blend.m_HumanPoses[0]);
                layerResult.m_PreviousRootX = blend.m_PreviousRootX[0];
                layerResult.m_PreviousLeftFootX = blend.m_PreviousLeftFootX[0];
                layerResult.m_PreviousRightFootX = blend.m_PreviousRightFootX[0];
            }
        }
        else
        {
            // Pointer lists on the stack, so blending allocates nothing; slots past 64 are left
            // out of the blend.
            const RigPose* poses[64];
            const xform* roots[64];
            const uint32_t count = std::min<uint32_t>(n, 64);
            float weightSum = 0.0f, gravity = 0.0f;
            for (uint32_t i = 0; i < count; ++i)
            {
                poses[i] = blend.m_Poses[i];
                roots[i] = &blend.m_RootMotionX[i];
                weightSum += blend.m_SlotWeights[i];
                // Gravity is an average over the weights present: slots of 0.3 and 0.3 with
                // gravity 1 and 0 give 0.3 / 0.6 = 0.5. Root motion, by contrast, is not divided
                // by the sum.
                gravity += blend.m_SlotWeights[i] * blend.m_GravityWeights[i];
            }
            // The slots left to complete are completed in the blend when each holds the result's
            // nodes, else first.
            RigPose& destination = *layerResult.m_Pose;
            // Without a deferred slot the ordinary blend does, and more slots than kFusedSlots
            // would not fit the arrays.
            bool fused = deferredSlots != 0 && count <= kFusedSlots;
            const uint32_t* slotWords[kFusedSlots];
            for (uint32_t i = 0; fused && i < count; ++i)
            {
                const bool deferred = (deferredSlots >> i & 1u) != 0;
                slotWords[i] = deferred ? blend.m_NodeChannels[i] : nullptr;
                // The blend reads each slot at every node of the destination, so both the pose and
                // the words must reach that far. The first slot that falls short ends the loop,
                // and the remaining slotWords stay unset, which is why they are used only when
                // fused holds.
                fused = poses[i]->m_Count >= destination.m_Count && (!deferred || deferredNodes[i] >= destination.m_Count);
            }
            if (fused)
            {
                const float* values[kFusedSlots];
                // slotValues has been assigned for deferred slots alone, hence the null for the
                // others.
                for (uint32_t i = 0; i < count; ++i)
                    values[i] = slotWords[i] != nullptr ? slotValues[i] : nullptr;
                BlendSlotsCompletingThem(destination, blend.m_Poses, slotWords, values, defaultPose, blend.m_SlotWeights, count);
            }
            else
            {
                // The bound is enough, because a slot from kFusedSlots on has no deferred bit, and
                // it keeps the shift inside the word.
                for (uint32_t i = 0; i < count && i < kFusedSlots; ++i)
                    if (deferredSlots >> i & 1u)
                        completeSlot(i);
                BlendRigPosesWeighted(destination, poses, blend.m_SlotWeights, count);
            }
            if (controllerLayout != nullptr && controller.m_DefaultValues.Get() != nullptr)
                BlendFloatValuesWeighted(blend.m_ClipLayouts, blend.m_Values, blend.m_SlotWeights, count, *controllerLayout,
                                         *controller.m_DefaultValues.Get(), values, valueWeights);
            layerResult.m_RootMotionX = BlendXforms(roots, blend.m_SlotWeights, count);
            // With a weight sum of 0 there is nothing to average, and the 0 set by the caller
            // remains.
            if (weightSum > 0.0f)
                layerResult.m_GravityWeight = gravity / weightSum;
            if (humanoid)
            {
                // The three arrays hold transforms, while BlendXforms wants pointers to them.
                const auto blendOf = [&](xform* xs) {
                    const xform* links[64];
                    for (uint32_t i = 0; i < count; ++i)
                        links[i] = &xs[i];
                    return BlendXforms(links, blend.m_SlotWeights, count);
                };
                layerResult.m_PreviousRootX = blendOf(blend.m_PreviousRootX);
                layerResult.m_PreviousLeftFootX = blendOf(blend.m_PreviousLeftFootX);
                layerResult.m_PreviousRightFootX = blendOf(blend.m_PreviousRightFootX);
                // Not null for a humanoid: a leaf gives its output's pose, and a snapshot without
                // one gives the layer's reset pose.
                const HumanPose* humanPoses[64];
                for (uint32_t i = 0; i < count; ++i)
                    humanPoses[i] = blend.m_HumanPoses[i];
                BlendHumanPosesWeighted(*layerResult.m_HumanPose, humanPoses, blend.m_SlotWeights, count);
            }
        }

        // Speeds of the root and the feet: the maxima over the slots of every layer.
        if (humanoid && args.m_DeltaTime != 0.0f && n > 0)
        {
            // A pause has a delta time of 0, for which no speed can be formed; the speeds then
            // stay at what the layers before left, starting from 0.
            const float inverseDt = 1.0f / args.m_DeltaTime;
            for (uint32_t i = 0; i < n; ++i)
            {
                const HumanPose& pose = *blend.m_HumanPoses[i];
                const xform& d = blend.m_RootMotionX[i];
                const xform& p = blend.m_PreviousRootX[i];
                // The current root moved by this update's root motion, which puts it in the same
                // space as the previous root. The difference between the two is the distance
                // travelled.
                const xform dc = MultiplyXform(d, pose.m_RootX);
                const auto conjugateTimes = [](const float4& a, const float4& b) { return ToFloat4(QuatMul(Conjugate(Load(a)), Load(b))); };
                float speeds[6];
                // 0.05 travelled in 0.02 seconds is a speed of 2.5.
                speeds[0] = Distance(dc.t, p.t) * inverseDt;
                speeds[1] = Angles(conjugateTimes(p.q, dc.q)) * inverseDt;
                // The layout of the speeds: 0 and 1 the root's travel and turn, 2 and 3 those of
                // the left foot, 4 and 5 those of the right. UpdateFeetPivot and ComputeFootGoal
                // read them by these places.
                const xform* previousFeet[2] = {&blend.m_PreviousLeftFootX[i], &blend.m_PreviousRightFootX[i]};
                for (int foot = 0; foot < 2; ++foot)
                {
                    // The goals are relative to the root, so each foot is placed with the root of
                    // its own moment; a foot planted on the ground then has a speed near 0 even
                    // while the root moves.
                    const xform now = MultiplyXform(dc, pose.m_GoalArray[foot].m_X);
                    const xform before = MultiplyXform(p, *previousFeet[foot]);
                    speeds[2 + 2 * foot] = Distance(now.t, before.t) * inverseDt;
                    speeds[3 + 2 * foot] = Angles(conjugateTimes(before.q, now.q)) * inverseDt;
                }
                // EvaluateLayers sets them to 0 once per update, so the maximum runs over the
                // slots of the layers evaluated so far. Slot weights play no part in it.
                for (int k = 0; k < 6; ++k)
                    scratch.m_Speeds[k] = std::max(scratch.m_Speeds[k], speeds[k]);
            }
        }

        // Snapshot for a transition that may be interrupted later.
        if (machine.m_InTransition != 0 && !IsCurrentTransitionUninterruptible(machineDefinition, machine))
        {
            // The snapshot copies the pose, so a slot left unwritten has to be written now.
            if (layerResult.m_SlotValues != nullptr)
            {
                WriteMappedSlot(*layerResult.m_Pose, layerResult.m_SlotWords, layerResult.m_SlotValues, defaultPose, layerResult.m_SlotNodes);
                // Null tells EvaluateLayers that m_Pose holds the layer's pose and can be lerped
                // the ordinary way.
                layerResult.m_SlotValues = nullptr;
            }
            // The snapshot is overwritten only now, after the combination: when it served as the
            // source, its slot still pointed at its values and human pose.
            if (RigPose* saved = snapshot.m_Pose.Get())
                CopyRigPose(*layerResult.m_Pose, *saved);
            // These words carry the update and layer bits that the snapshot branch above restores
            // when the transition has been interrupted.
            if (uint32_t* saved = snapshot.m_NodeChannels.Get())
                std::copy(scratch.m_NodeChannels, scratch.m_NodeChannels + nodes, saved);
            if (ValueSet* saved = snapshot.m_Values.Get())
                CopyValueSet(values, *saved);
            // Lists the values that had a weight: weights 0, 0.5, 0, 1 give the indices 1 and 3
            // and a count of 2. The rest of the list is filled with ~0, so no index of an earlier,
            // longer list remains.
            if (uint32_t* indices = snapshot.m_ValueIndices.Get(); indices != nullptr && controllerLayout != nullptr)
            {
                uint32_t listed = 0;
                for (uint32_t i = 0; i < controllerLayout->m_Count; ++i)
                    if (valueWeights[i] > 0.0f)
                        indices[listed++] = i;
                std::fill(indices + listed, indices + controllerLayout->m_Count, ~0u);
                snapshot.m_ValueIndexCount = listed;
            }
            // The combined result is stored rather than the slots, so an interrupting transition
            // can start from the pose the layer had reached.
            snapshot.m_GravityWeight = layerResult.m_GravityWeight;
            if (humanoid)
            {
                if (HumanPose* saved = snapshot.m_HumanPose.Get())
                    CopyHumanPose(*saved, *layerResult.m_HumanPose);
                snapshot.m_TargetX = layerResult.m_TargetX;
                snapshot.m_PreviousRootX = layerResult.m_PreviousRootX;
                snapshot.m_PreviousLeftFootX = layerResult.m_PreviousLeftFootX;
                snapshot.m_PreviousRightFootX = layerResult.m_PreviousRightFootX;
            }
        }
    }

    namespace
    {
        // After the layers of a humanoid: the feet pivot correction of the root motion, the new
        // pivot between the feet, and the root expected after this update.
        void UpdateFeetPivot(const PelmorDefinition& pelmor, const PelmorUpdateArgs& args, PelmorPoseResult& result, PelmorRuntimeState& state,
                             PelmorScratch& scratch, const xform& previousRoot, const xform& previousLeft, const xform& previousRight)
        {
            // In the first update there is no pivot from an update before to compare with.
            if (state.m_FirstUpdate == 0)
            {
                // Where the two feet stood at the previous time according to the clips played now.
                const __m128 left = PlacePoint(previousRoot, previousLeft.t);
                const __m128 right = PlacePoint(previousRoot, previousRight.t);
                // A weight of 0 puts the pivot on the left foot, 1 on the right. The weight is
                // that of the last update, so that the same point is compared.
                const __m128 p = _mm_add_ps(left, _mm_mul_ps(_mm_set1_ps(state.m_PivotWeight), _mm_sub_ps(right, left)));
                // How far that point lies from where the last update left it. The correction is
                // kept to the ground plane by clearing y.
                float4 d = ToFloat4(_mm_sub_ps(Load(state.m_PivotPosition), p));
                d.y = 0.0f;
                d.w = 0.0f;
                const __m128 scaled = _mm_mul_ps(Load(d), _mm_set1_ps(args.m_FeetPivotWeight));
                const xform& motion = result.m_RootMotionX;
                // Applied behind the root motion: the offset goes through the motion's scale and
                // rotation before it is added to its translation. m_FeetPivotWeight of 0 leaves
                // the motion unchanged.
                Store(result.m_RootMotionX.t, _mm_add_ps(Load(motion.t), Rotate(Load(motion.q), _mm_mul_ps(Load(motion.s), scaled))));
            }
            const float l = scratch.m_Speeds[2], r = scratch.m_Speeds[4];
            // The pivot leans towards the slower foot: left 0 and right 1 give 0.25 / 1.5, about
            // 0.17, near the left one. Equal speeds give 0.5, and the added constants keep the
            // divisor above 0 when both feet stand still.
            const float w = std::clamp((l + 0.25f) / (l + r + 0.5f), 0.0f, 1.0f);
            const HumanPose& full = result.m_FullPose;
            const __m128 left = PlacePoint(full.m_RootX, full.m_GoalArray[0].m_X.t);
            const __m128 right = PlacePoint(full.m_RootX, full.m_GoalArray[1].m_X.t);
            // Stored for the next update, which compares it with its own previous pose.
            Store(state.m_PivotPosition, _mm_add_ps(left, _mm_mul_ps(_mm_set1_ps(w), _mm_sub_ps(right, left))));
            state.m_PivotWeight = w;
            // A copy, scaled by the human's size as AccumulateRootMotion does it. ComputeFootGoal
            // compares the root it finds with this one, so changes made to the root motion in
            // between show up as a deviation.
            xform delta = result.m_RootMotionX;
            Store(delta.t, _mm_mul_ps(Load(delta.t), _mm_set1_ps(pelmor.m_Human.Get()->m_Scale)));
            scratch.m_ExpectedRootX = MultiplyXform(state.m_RootX, delta);
        }
    }

    void EvaluateLayers(const PelmorDefinition& pelmor, const PelmorUpdateArgs& args, PelmorPoseResult& result, PelmorRuntimeState& state,
                        PelmorScratch& scratch, const ControllerDefinition* controller, const LayerClipTable* clips, const LayerScratchTable* scratches)
    {
        // Reset ahead of the early return below, so an update without a controller moves nothing.
        result.m_RootMotionX = result.m_TargetX = kIdentityXform;
        result.m_GravityWeight = 0.0f;
        std::fill(std::begin(scratch.m_Speeds), std::end(scratch.m_Speeds), 0.0f);
        const uint32_t nodes = NodeCount(pelmor);
        uint32_t* channels = scratch.m_NodeChannels;
        // The written-in-this-update bits start anew while the others stay. The mask bit is set
        // for all nodes, so a controller without layers still leaves them unmasked.
        for (uint32_t node = 0; node < nodes; ++node)
            channels[node] = (channels[node] & ~kChannelUpdateBits) | kChannelInMask;
        // The parameters driven by clips go back to their defaults first: one that no clip drives
        // in this update does not keep an earlier clip's value.
        ControllerRuntimeState* runtime = state.m_Controller.Get();
        if (controller != nullptr && runtime != nullptr && controller->m_Values.Get() != nullptr && controller->m_DefaultValues.Get() != nullptr &&
            runtime->m_Values.Get() != nullptr)
            ResetClipDrivenValues(*runtime->m_Values.Get(), *controller->m_Values.Get(), *controller->m_DefaultValues.Get(), runtime->m_ClipDriven.Get());

        if (controller == nullptr || controller->m_StateMachineCount == 0 || runtime == nullptr || scratch.m_Controller == nullptr ||
            clips == nullptr || scratches == nullptr)
            return;
        const bool humanoid = IsHumanoid(pelmor);
        const HumanDefinition* human = pelmor.m_Human.Get();
        // Gathered over the layers for UpdateFeetPivot at the end; they stay the identity when the
        // body masks leave out the root or the feet.
        xform previousRoot = kIdentityXform, previousLeft = kIdentityXform, previousRight = kIdentityXform;
        ControllerScratch& controllerScratch = *scratch.m_Controller;
        const ValueArrayConstant* layout = controller->m_Values.Get();
        ValueSet* parameters = runtime->m_Values.Get();
        const uint32_t layers = std::min(controller->m_LayerCount, runtime->m_LayerCount);
        for (uint32_t i = 0; i < layers; ++i)
        {
            // Body mask: nodes the mask does not list keep their bit.
            const BoneMask* mask = runtime->m_Masks.Get() != nullptr ? runtime->m_Masks[i].Get() : nullptr;
            if (mask == nullptr)
                for (uint32_t node = 0; node < nodes; ++node)
                    channels[node] |= kChannelInMask;
            else
                for (uint32_t k = 0; k < mask->m_Count; ++k)
                {
                    // The entries act as switches: a weight of 0.5 counts as inside just like 1.
                    const BoneWeight& pair = mask->m_Data[k];
                    if (pair.m_Index >= nodes)
                        continue;
                    if (pair.m_Weight > 0.0f)
                        channels[pair.m_Index] |= kChannelInMask;
                    else
                        channels[pair.m_Index] &= ~kChannelInMask;
                }

            // Only a humanoid's layers have a muscle pose.
            HumanPose humanPose;
            // The record is left uninitialised for a generic Pelmor, which does not read it.
            if (humanoid)
                ResetHumanPose(humanPose);
            // Each member assigned (a braced list would clear the whole record first).
            LayerResult layerResult;
            layerResult.m_HumanPose = humanoid ? &humanPose : nullptr;
            // The layers share this working pose. While the slots are evaluated it also serves as
            // the global buffer of WriteGenericCurvesToPose; the combination writes the layer's
            // result into it after that.
            layerResult.m_Pose = scratch.m_Pose;
            layerResult.m_RootMotionX = layerResult.m_TargetX = layerResult.m_PreviousRootX = kIdentityXform;
            layerResult.m_PreviousLeftFootX = layerResult.m_PreviousRightFootX = kIdentityXform;
            layerResult.m_GravityWeight = 0.0f;

            const LayerDefinition& definition = *controller->m_LayerArray[i].Get();
            float weight = 1.0f;
            // Layer 0 is the base and ignores its weights.
            if (i > 0)
            {
                const StateMachineRuntimeState& machine = *runtime->m_StateMachines[definition.m_StateMachineIndex].Get();
                // A layer weight of 0.5 with a set weight of 0.8 gives 0.4. A set that the machine
                // does not have counts as 0.
                const float setWeight = definition.m_MotionSetIndex < machine.m_MotionSetCount ? machine.m_MotionSetWeights[definition.m_MotionSetIndex] : 0.0f;
                weight = runtime->m_LayerWeights[i] * setWeight;
            }
            // A later generic override layer of a weight below 1 is lerped in: its one slot may
            // stay unwritten.
            layerResult.m_SlotMayStayUnwritten = i > 0 && !humanoid && definition.m_LayerBlendingMode == 0 && weight > 0.0f && weight < 1.0f ? 1 : 0;
            // EvaluateLayer sets these only when it leaves the slot unwritten, so null has to be
            // the state before it.
            layerResult.m_SlotValues = nullptr;
            layerResult.m_SlotWords = nullptr;
            layerResult.m_SlotNodes = 0;
            // The bit describes a single layer; what the layer before wrote must not count as
            // written by this one.
            for (uint32_t node = 0; node < nodes; ++node)
                channels[node] &= ~kChannelInLayer;

            // Called whatever the weight: a layer of weight 0 still has its clips evaluated, its
            // snapshot taken and its speeds counted, and is left out of the blend further down.
            EvaluateLayer(i, pelmor, args, layerResult, state, scratch, *controller, *clips, *scratches);
            HumanMask humanMask = MaskOf(definition.m_HumanMask);

            if (i == 0)
            {
                // Nodes that the mask leaves out keep what the result pose already holds.
                CopyRigPoseMasked(*layerResult.m_Pose, *result.m_Pose, channels);
                // Weight 1 takes the layer's values in full, as far as their own value weights go.
                if (layout != nullptr && parameters != nullptr)
                    LerpFloatValues(*layout, *parameters, *controllerScratch.m_Values, 1.0f, controllerScratch.m_ValueWeights, runtime->m_ClipDriven.Get());
                result.m_RootMotionX = layerResult.m_RootMotionX;
                result.m_GravityWeight = layerResult.m_GravityWeight;
                if (humanoid)
                {
                    // The two poses start out alike. A later layer enters the full pose by its
                    // human mask, but the root pose only when that mask contains the root, which
                    // is what RetargetHumanPose later relies on to tell them apart.
                    CopyHumanPoseMasked(result.m_RootPose, humanPose, humanMask);
                    CopyHumanPoseMasked(result.m_FullPose, humanPose, humanMask);
                    result.m_TargetX = layerResult.m_TargetX;
                    // The previous transforms follow the human mask bit by bit, the first goal
                    // being the left foot and the next one the right.
                    if (humanMask.Test(kMaskRootBit))
                        previousRoot = layerResult.m_PreviousRootX;
                    if (humanMask.Test(kMaskFirstGoalBit))
                        previousLeft = layerResult.m_PreviousLeftFootX;
                    if (humanMask.Test(kMaskFirstGoalBit + 1))
                        previousRight = layerResult.m_PreviousRightFootX;
                }
                continue;
            }
            // A later layer of weight 0 changes nothing, not even the parameters.
            if (!(weight > 0.0f))
                continue;
            // Used for override and additive layers alike; the blending mode matters for poses and
            // motion.
            if (layout != nullptr && parameters != nullptr)
                AddFloatValues(*layout, *parameters, *controllerScratch.m_Values, weight, controllerScratch.m_ValueWeights, runtime->m_ClipDriven.Get());
            const bool additive = definition.m_LayerBlendingMode != 0;
            // An additive transform is first weakened by the weight and then applied behind a; an
            // override moves a towards b.
            const auto combine = [&](const xform& a, const xform& b) {
                return additive ? MultiplyXform(a, WeightXform(b, weight)) : LerpRootXform(a, b, weight);
            };
            if (additive)
                AddRigPoseMasked(*result.m_Pose, *layerResult.m_Pose, weight, channels);
            else if (layerResult.m_SlotValues != nullptr)
            {
                // LerpRigPoseMasked of the slot as WriteMappedSlot would have written it.
                const float* slotValues = layerResult.m_SlotValues;
                const uint32_t* words = layerResult.m_SlotWords;
                const xform* defaults = pelmor.m_DefaultPose.Get()->m_X.Get();
                // The node count is cut to what the slot's words cover. Each node is built in
                // registers, so the slot's pose is neither written nor read.
                LerpNodesMasked(result.m_Pose->m_X.Get(), std::min(result.m_Pose->m_Count, layerResult.m_SlotNodes), weight, channels, kNodeMaskBlend,
                                [&](uint32_t node, __m128& t, __m128& q, __m128& s) {
                                    RunNode(t, q, s, slotValues, defaults[node], words[node]);
                                    // WriteMappedSlot normalises the rotations as well, and the
                                    // lerp expects them so.
                                    q = NormalizeQuat(q);
                                });
            }
            else
                LerpRigPoseMasked(*result.m_Pose, *layerResult.m_Pose, weight, channels);
            // From 1, a layer gravity of 0 at weight 0.25 gives 0.75 as override and leaves 1 as
            // additive.
            const float gravity = additive ? result.m_GravityWeight + weight * layerResult.m_GravityWeight
                                           : result.m_GravityWeight + (layerResult.m_GravityWeight - result.m_GravityWeight) * weight;
            if (!humanoid)
            {
                result.m_RootMotionX = combine(result.m_RootMotionX, layerResult.m_RootMotionX);
                // Root motion is blended in regardless, but gravity changes only when the layer's
                // clip animates the root-motion node inside the mask.
                if (RootNodeAnimated(pelmor, channels))
                    result.m_GravityWeight = gravity;
                continue;
            }
            // Without the hand in the human definition its mask bit is dropped before the blend.
            // Layer 0 has left the loop body by now, so this concerns later layers.
            if (human->m_HasLeftHand == 0)
                humanMask.Set(kMaskLeftHandBit, false);
            if (human->m_HasRightHand == 0)
                humanMask.Set(kMaskRightHandBit, false);
            if (additive)
                AddHumanPoseMasked(result.m_FullPose, humanPose, weight, humanMask);
            else
                LerpHumanPoseMasked(result.m_FullPose, humanPose, weight, humanMask);
            // A layer without the root, such as one for the arms, changes the full pose and leaves
            // the root pose, the root motion and the gravity to the layers below.
            if (!humanMask.Test(kMaskRootBit))
                continue;
            if (additive)
                AddHumanPoseMasked(result.m_RootPose, humanPose, weight, humanMask);
            else
                LerpHumanPoseMasked(result.m_RootPose, humanPose, weight, humanMask);
            result.m_RootMotionX = combine(result.m_RootMotionX, layerResult.m_RootMotionX);
            result.m_GravityWeight = gravity;
            // The previous root and feet describe how the legs moved, so a layer that does not
            // hold the legs leaves them alone.
            if (HumanMaskHasLegs(humanMask))
            {
                previousRoot = combine(previousRoot, layerResult.m_PreviousRootX);
                previousLeft = combine(previousLeft, layerResult.m_PreviousLeftFootX);
                previousRight = combine(previousRight, layerResult.m_PreviousRightFootX);
            }
        }
        // After the last layer, because it needs the blended motion, the full pose and the speeds
        // of all the layers.
        if (humanoid)
            UpdateFeetPivot(pelmor, args, result, state, scratch, previousRoot, previousLeft, previousRight);
    }

    void AccumulateRootMotion(const PelmorDefinition& pelmor, const PelmorUpdateArgs&, PelmorPoseResult& result, PelmorRuntimeState& state,
                              PelmorScratch& scratch, const ControllerDefinition*)
    {
        const bool humanoid = IsHumanoid(pelmor);
        if (humanoid || pelmor.m_RootMotionBoneIndex != -1)
        {
            // A copy, so that result.m_RootMotionX stays unscaled for whoever reads it next.
            xform delta = result.m_RootMotionX;
            if (humanoid)
                Store(delta.t, _mm_mul_ps(Load(delta.t), _mm_set1_ps(pelmor.m_Human.Get()->m_Scale)));
            state.m_RootX = MultiplyXform(state.m_RootX, delta);
            // The product is built on the last update's root, so rounding errors would add up from
            // update to update without this.
            Store(state.m_RootX.q, NormalizeQuat(Load(state.m_RootX.q)));
            return;
        }
        if (NodeCount(pelmor) == 0)
            return;
        // The update bits tell whether a clip wrote node 0 in this update; without them the node
        // holds no new placement, and after the first update the root stays where it was.
        if ((scratch.m_NodeChannels[0] & kChannelUpdateBits) != 0 && result.m_Pose != nullptr && result.m_Pose->m_Count > 0)
            state.m_RootX = result.m_Pose->m_X[0];
        else if (state.m_FirstUpdate != 0 && pelmor.m_DefaultPose.Get() != nullptr && pelmor.m_DefaultPose.Get()->m_Count > 0)
            state.m_RootX = pelmor.m_DefaultPose.Get()->m_X[0];
    }
}

namespace torvane
{
    namespace
    {
        // Used as a yes or no: a null answer means that the Pelmor is no humanoid or that one of
        // the three human skeleton buffers is missing.
        const RigPose* HumanSkeletonReady(const PelmorDefinition& pelmor, const PelmorScratch& scratch)
        {
            return IsHumanoid(pelmor) && scratch.m_HumanPose != nullptr && scratch.m_HumanStartPose != nullptr && scratch.m_HumanStopPose != nullptr
                       ? scratch.m_HumanPose
                       : nullptr;
        }

        // From a towards b along the shorter arc by at most the angle limit.
        __m128 TurnTowards(__m128 a, __m128 b, float limit)
        {
            // Picks the sign of b that lies on a's side, so the dot product is not negative and
            // the arc is the shorter one.
            b = AlignSign(a, b);
            // Rounding can lift the dot product of two equal rotations a little above 1, for which
            // acos gives NaN.
            const float cosHalf = std::min(1.0f, First(Dot4(a, b)));
            const float angle = 2.0f * std::acos(cosHalf);
            // Within reach the goal itself is returned. This also takes the angle of 0 out, for
            // which the division by sinHalf would fail.
            if (angle <= limit || angle <= 0.0f)
                return b;
            // Spherical interpolation by the allowed share: an angle of 1 and a limit of 0.25 give
            // u = 0.25 with weights of about 0.76 and 0.26. A limit of 0 gives 1 and 0, and a
            // stays.
            const float u = limit / angle;
            const float half = angle * 0.5f;
            const float sinHalf = std::sin(half);
            const float wa = std::sin((1.0f - u) * half) / sinHalf, wb = std::sin(u * half) / sinHalf;
            return NormalizeQuat(_mm_add_ps(_mm_mul_ps(a, _mm_set1_ps(wa)), _mm_mul_ps(b, _mm_set1_ps(wb))));
        }
    }

    void RetargetHumanPose(const PelmorDefinition& pelmor, const PelmorUpdateArgs& args, PelmorPoseResult& result, PelmorRuntimeState& state,
                           PelmorScratch& scratch, const ControllerDefinition* controller)
    {
        if (controller == nullptr || HumanSkeletonReady(pelmor, scratch) == nullptr)
            return;
        const xform root = state.m_RootX;
        HumanPose musclePose;
        ResetHumanPose(musclePose);
        // Stays null when one pose is enough: with a single layer the root pose and the full pose
        // are the same, and with m_CopyPose they are made so here.
        const HumanPose* muscles = nullptr;
        if (args.m_CopyPose != 0)
            CopyHumanPose(result.m_RootPose, result.m_FullPose);
        else if (controller->m_LayerCount >= 2)
        {
            // A copy, because the call below also receives the full pose itself to place its root
            // and goals.
            CopyHumanPose(musclePose, result.m_FullPose);
            muscles = &musclePose;
        }
        HumanPoseToSkeletonPose(*pelmor.m_Human.Get(), result.m_RootPose, muscles, root, result.m_FullPose, *scratch.m_HumanPose, *scratch.m_HumanStartPose);
        // Set by EvaluateStateMachines of the same update. It comes after the call above, since
        // the foot goals have to be in the world before they can be compared with the remembered
        // ones.
        if (scratch.m_Changed != 0)
        {
            ComputeFootGoal(1, pelmor, args, result, state, scratch, controller);
            ComputeFootGoal(0, pelmor, args, result, state, scratch, controller);
        }
        // WriteHumanToSkeleton starts from this copy and overwrites the result pose with it, so a
        // change made to the result pose in between is lost.
        if (result.m_Pose != nullptr && scratch.m_Pose != nullptr)
            CopyRigPose(*result.m_Pose, *scratch.m_Pose);
    }

    void ComputeFootGoal(int foot, const PelmorDefinition& pelmor, const PelmorUpdateArgs& args, PelmorPoseResult& result, PelmorRuntimeState& state,
                         PelmorScratch& scratch, const ControllerDefinition*)
    {
        // The foot argument and the goal index run in opposite directions: 1 is the left foot with
        // goal 0.
        const int goalIndex = foot == 1 ? 0 : 1;
        HumanGoal& goal = result.m_FullPose.m_GoalArray[goalIndex];
        xform& remembered = goalIndex == 0 ? state.m_LeftFootX : state.m_RightFootX;
        const float dt = args.m_DeltaTime;

        // The root's deviation from the root this update's evaluation expected.
        const xform deviation = InverseMultiplyXform(state.m_RootX, scratch.m_ExpectedRootX);
        // With a delta time of 0 the deviation counts as no speed.
        const float inverseDt = dt != 0.0f ? 1.0f / dt : 0.0f;
        const float deviationT = Length3(Load(deviation.t)) * inverseDt;
        const float deviationR = Angles(deviation.q) * inverseDt;

        // Asks ApplyHumanIK to bring the foot fully to the goal; it sets the weights back to 0
        // when it is done.
        goal.m_WeightT = goal.m_WeightR = 1.0f;
        if (args.m_StabilizeFeet != 0 && state.m_FirstUpdate == 0)
        {
            // The foot may move as fast as its clips move it, plus what the root was moved beyond
            // expectation; otherwise a corrected root would drag the goal behind.
            float a = scratch.m_Speeds[2 + 2 * goalIndex] + deviationT;
            // Below 0.1 the foot is held still, up to 1 the speed counts as it is, and above that
            // twice: 0.05 gives 0, 0.5 gives 0.5 and 1.5 gives 3.
            a = a > 0.1f ? (a > 1.0f ? 2.0f * a : a) : 0.0f;
            const __m128 from = Load(remembered.t), to = Load(goal.m_X.t);
            const __m128 step = _mm_sub_ps(to, from);
            const float distance = Length3(step);
            const float allowed = a * dt;
            // A goal within reach is taken exactly, so the foot does not lag for good. With speed
            // 0.5 and a delta time of 0.02 the reach is 0.01, a tenth of the way to a goal 0.1
            // off.
            const __m128 t = distance <= allowed ? to : _mm_add_ps(from, _mm_mul_ps(step, _mm_set1_ps(distance > 0.0f ? allowed / distance : 0.0f)));
            float b = scratch.m_Speeds[3 + 2 * goalIndex] + deviationR;
            // The same three ranges for turning, in radians per second: 0.17453292 is 10 degrees
            // and 1.7453293 is 100.
            b = b > 0.17453292f ? (b > 1.7453293f ? 2.0f * b : b) : 0.0f;
            const __m128 q = TurnTowards(Load(remembered.q), Load(goal.m_X.q), b * dt);
            Store(goal.m_X.t, t);
            Store(goal.m_X.q, q);
            // The limited goal is remembered before the spacing is added below.
            remembered.t = goal.m_X.t;
            remembered.q = goal.m_X.q;
        }

        // The feet apart by the human's spacing, across the foot on the ground plane.
        const HumanDefinition& human = *pelmor.m_Human.Get();
        // The left foot moves one way along its own z axis and the right foot the other, by the
        // spacing in the human's scale: 0.1 at scale 1 gives -0.1 and 0.1.
        const float f = human.m_FeetSpacing * human.m_Scale * (goalIndex == 0 ? -1.0f : 1.0f);
        float4 offset = ToFloat4(Rotate(Load(goal.m_X.q), _mm_setr_ps(0.0f, 0.0f, f, 0.0f)));
        // A tilted foot would otherwise lift or sink its goal.
        offset.y = 0.0f;
        offset.w = 0.0f;
        Store(goal.m_X.t, _mm_add_ps(Load(goal.m_X.t), Load(offset)));
    }

    void ApplyHumanIK(const PelmorDefinition& pelmor, const PelmorUpdateArgs&, PelmorPoseResult& result, PelmorRuntimeState& state, PelmorScratch& scratch,
                      const ControllerDefinition* controller)
    {
        if (controller == nullptr || HumanSkeletonReady(pelmor, scratch) == nullptr)
            return;
        HumanPose& full = result.m_FullPose;
        bool active = full.m_LookAtWeight.x > 0.0f || full.m_LookAtWeight.y > 0.0f || full.m_LookAtWeight.z > 0.0f || full.m_LookAtWeight.w > 0.0f;
        for (const HumanGoal& goal : full.m_GoalArray)
            active = active || goal.m_WeightT > 0.0f || goal.m_WeightR > 0.0f;
        const HumanDefinition& human = *pelmor.m_Human.Get();
        // Done even without IK: node 0 takes the root in the world, which WriteHumanToSkeleton
        // relies on to place the human skeleton.
        if (scratch.m_HumanPose->m_Count > 0)
            scratch.m_HumanPose->m_X[0] = full.m_RootX;
        if (active)
        {
            // The solver is handed global transforms along with the local ones, so they are worked
            // out from the pose after its node 0 has been set.
            ComputeGlobalPose(*human.m_Skeleton.Get(), *scratch.m_HumanPose, *scratch.m_HumanStartPose);
            SolveHumanIK(human, full, *scratch.m_HumanPose, *scratch.m_HumanStartPose, *scratch.m_HumanStopPose);
        }
        // Remembered on every update that gets here, active or not, so that stabilising has a
        // recent starting point when foot placement sets in.
        state.m_LeftFootX = full.m_GoalArray[0].m_X;
        state.m_RightFootX = full.m_GoalArray[1].m_X;
        full.m_LookAtWeight = {0.0f, 0.0f, 0.0f, 0.0f};
        for (HumanGoal& goal : full.m_GoalArray)
            goal.m_WeightT = goal.m_WeightR = 0.0f;
    }

    void WriteHumanToSkeleton(const PelmorDefinition& pelmor, const PelmorUpdateArgs&, PelmorPoseResult& result, PelmorRuntimeState& state,
                              PelmorScratch& scratch, const ControllerDefinition*)
    {
        if (HumanSkeletonReady(pelmor, scratch) == nullptr || result.m_Pose == nullptr || scratch.m_Pose == nullptr)
            return;
        const HumanDefinition& human = *pelmor.m_Human.Get();
        const SkeletonDefinition& humanSkeleton = *human.m_Skeleton.Get();
        const SkeletonDefinition& skeleton = *pelmor.m_AvatarSkeleton.Get();
        // The start pose buffer is no longer needed by the steps before and serves as a working
        // copy, so m_HumanPose itself keeps the pose without distributed twist.
        RigPose& second = *scratch.m_HumanStartPose;
        CopyRigPose(*scratch.m_HumanPose, second);
        DistributeTwist(human, second, *scratch.m_HumanStopPose);

        RigPose& pose = *result.m_Pose;
        CopyRigPose(*scratch.m_Pose, pose);
        if (pose.m_Count == 0)
            return;
        // From here on the pose is placed in the world through its node 0.
        pose.m_X[0] = MultiplyXform(state.m_RootX, pose.m_X[0]);

        const uint32_t mapped = std::min(pelmor.m_HumanSkeletonIndexCount, std::min(second.m_Count, humanSkeleton.m_Count));
        if (mapped == 0)
            return;
        const uint32_t* map = pelmor.m_HumanSkeletonIndexArray.Get();
        // An unmapped entry of ~0 becomes -1 and ends the function here, with the rest of the pose
        // already copied and placed.
        const int32_t m = static_cast<int32_t>(map[0]);
        if (m < 0 || static_cast<uint32_t>(m) >= pose.m_Count)
            return;
        // The human skeleton hangs below node m of the whole skeleton; human node 1 keeps its
        // global placement.
        ComputeGlobalChain(skeleton, pose, pose, m, 0);
        // The global placement of human node 1 is taken while the human skeleton still has its own
        // node 0.
        if (mapped > 1)
            ComputeGlobalChain(humanSkeleton, second, second, 1, 0);
        // Node m's global placement stands in for human node 0, so that the local transform of
        // node 1 worked out below is relative to the node it will hang from.
        second.m_X[0] = pose.m_X[m];
        // pose was turned global in place along this chain and has to be local again before it is
        // handed on.
        ComputeLocalChain(skeleton, pose, pose, m, 0);
        if (mapped > 1)
            ComputeLocalChain(humanSkeleton, second, second, 1, 0);
        // The second assignment replaces the global transform by m's local one. The copy below
        // writes human node 0 back to m, which then keeps its own value.
        second.m_X[0] = pose.m_X[m];

        CopyRigPoseToIndices(second, pose, mapped, map);
        // Starts at 1 because m kept its own transform and was not animated by the human pose. The
        // bits are those of translation and rotation for the update; scale is not marked.
        for (uint32_t i = 1; i < mapped; ++i)
            if (map[i] < NodeCount(pelmor))
                scratch.m_NodeChannels[map[i]] |= (0x7u << 12) | (0xfu << 16);
    }
}
