/*
 * Checks that the gain-ramp mixing helpers, which take a whole sub-block per call, give the same
 * output as a gain stepped sample by sample. For each sub-block of a case the test sets the target
 * on all lanes, draws the reference gains, runs the helpers on fixed noise and compares the
 * results within a tolerance. Ramps and references carry over from one sub-block to the next, so
 * both sides of a lane must advance by the same number of samples. A separate test covers a ramp
 * of no length.
 */
#include "engine/mixer/RampMix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tarvik
{
namespace
{
constexpr double rampRate = 48000.0;  // 960-sample ramps
constexpr double rampSeconds = 0.02;
// NaN cannot be mistaken for a real gain, not even for zero. It compares unequal even to itself,
// which is why setTarget looks for it with isnan.
constexpr float keep = std::numeric_limits<float>::quiet_NaN();
constexpr double tolerance = 1.0e-6;

// One sub-block: a new target set before it (keep: none), then its length.
struct Step
{
    float target;
    int samples;
};

struct RampCase
{
    std::string name;
    float start;
    std::vector<Step> steps;
};

// The seed fixes the samples, so a failure can be repeated. nextFloat gives 0 up to but not
// including 1, which is stretched to -1 up to 1.
std::vector<float> noise (int n, int seed)
{
    juce::Random random (seed);
    std::vector<float> samples ((size_t) n);

    for (auto& s : samples)
        s = random.nextFloat() * 2.0f - 1.0f;

    return samples;
}

// The ramp under test beside a per-sample reference (the smoother the mixer
// used to step sample by sample, in double), both following the same targets.
struct Lane
{
    explicit Lane (float start, float scale) : scale (scale)
    {
        ramp.reset (rampRate, rampSeconds);
        ramp.setCurrentAndTargetValue (start * scale);
        reference.reset (rampRate, rampSeconds);
        reference.setCurrentAndTargetValue (start * scale);
    }

    void setTarget (float target)
    {
        if (std::isnan (target))
            return;

        ramp.setTargetValue (target * scale);
        // The product is taken in float and only then widened, so the reference aims at the very
        // value the ramp was given.
        reference.setTargetValue ((double) (target * scale));
    }

    // Moves the reference on by n samples, so it must be called exactly once per lane and
    // sub-block, to match the n samples the helper moves the ramp.
    std::vector<double> referenceGains (int n)
    {
        std::vector<double> gains ((size_t) n);

        for (auto& g : gains)
            g = reference.getNextValue();

        return gains;
    }

    float scale;
    GainRamp ramp;
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> reference;
};

void expectNear (const std::vector<float>& got, const std::vector<double>& expected, const std::string& what)
{
    // On a size mismatch this returns before the loop could read past the shorter vector.
    ASSERT_EQ (got.size(), expected.size());
    int wrong = 0;

    // The count rises only for samples out of tolerance, so one call reports three at the most.
    for (size_t i = 0; i < got.size(); ++i)
        if (std::abs ((double) got[i] - expected[i]) > tolerance && wrong++ < 3)
            ADD_FAILURE() << what << ": sample " << i << " is " << got[i] << ", the reference " << expected[i];
}

class RampMix : public testing::TestWithParam<RampCase> {};

TEST_P (RampMix, everyMixingHelperGivesThePerSampleRampsOutputAcrossSubBlocks)
{
    const auto& c = GetParam();
    // Each helper call uses up n samples of its ramp, so every helper needs a lane of its own.
    // splitB runs at half the gain, so that swapped ramps in addSplit would show.
    Lane added (c.start, 1.0f), scaled (c.start, 1.0f), splitA (c.start, 1.0f), splitB (c.start, 0.5f),
         summed (c.start, 1.0f);

    for (const auto& step : c.steps)
    {
        const auto n = step.samples;
        const auto src = noise (n, n), other = noise (n, n + 1), base = noise (n, n + 2);

        for (auto* lane : { &added, &scaled, &splitA, &splitB, &summed })
            lane->setTarget (step.target);

        const auto gains = added.referenceGains (n);
        // The destination starts as noise, not silence, so a helper that overwrites instead of
        // adding is caught.
        auto dest = base;
        rampmix::add (added.ramp, dest.data(), src.data(), n);
        std::vector<double> expected ((size_t) n);

        for (size_t i = 0; i < (size_t) n; ++i)
            expected[i] = base[i] + (double) src[i] * gains[i];

        expectNear (dest, expected, c.name + ", add");

        const auto scaleGains = scaled.referenceGains (n);
        auto left = src, right = other;
        rampmix::apply (scaled.ramp, left.data(), right.data(), n);
        std::vector<double> expectedLeft ((size_t) n), expectedRight ((size_t) n);

        for (size_t i = 0; i < (size_t) n; ++i)
        {
            expectedLeft[i] = (double) src[i] * scaleGains[i];
            expectedRight[i] = (double) other[i] * scaleGains[i];
        }

        expectNear (left, expectedLeft, c.name + ", apply left");
        expectNear (right, expectedRight, c.name + ", apply right");

        const auto gainsA = splitA.referenceGains (n), gainsB = splitB.referenceGains (n);
        auto destA = base, destB = other;
        rampmix::addSplit (splitA.ramp, destA.data(), splitB.ramp, destB.data(), src.data(), src.data(), n);

        for (size_t i = 0; i < (size_t) n; ++i)
        {
            expectedLeft[i] = base[i] + (double) src[i] * gainsA[i];
            expectedRight[i] = other[i] + (double) src[i] * gainsB[i];
        }

        expectNear (destA, expectedLeft, c.name + ", stereo feed left");
        expectNear (destB, expectedRight, c.name + ", stereo feed right");

        const auto sumGains = summed.referenceGains (n);
        // Back to the untouched base, since add has already mixed into dest. The sum is halved:
        // sources of 0.6 and 0.2 at gain 1 add 0.4.
        dest = base;
        rampmix::addSum (summed.ramp, dest.data(), src.data(), other.data(), n);

        for (size_t i = 0; i < (size_t) n; ++i)
            expected[i] = base[i] + ((double) src[i] + other[i]) * 0.5 * sumGains[i];

        expectNear (dest, expected, c.name + ", sum");
    }

    // A ramp that has landed holds its target exactly, like the reference.
    for (auto* lane : { &added, &scaled, &splitA, &splitB, &summed })
    {
        EXPECT_EQ (lane->ramp.isSmoothing(), lane->reference.isSmoothing()) << c.name;

        if (! lane->ramp.isSmoothing())
        {
            EXPECT_EQ (lane->ramp.getCurrentValue(), lane->ramp.getTargetValue()) << c.name;
        }
    }
}

// A ramp takes 960 samples from its latest new target. In the first case 768 have passed after
// three sub-blocks, so it lands 192 samples into the fourth. The odd lengths reach 953 before the
// last sub-block and land on its seventh sample. A new target in mid-ramp starts from the gain
// reached: 0.2 towards 1.0 stands at 0.45 after 300 samples. Repeating a target must not restart
// the count, so the 0.7 ramp lands 560 samples into its third sub-block.
INSTANTIATE_TEST_SUITE_P (Cases, RampMix, testing::Values (
    RampCase { "a ramp starting at a sub-block edge and landing inside one", 1.0f,
               { { keep, 256 }, { 0.25f, 256 }, { keep, 256 }, { keep, 256 }, { keep, 256 }, { keep, 256 } } },
    RampCase { "a ramp crossing edges of odd sub-blocks", 0.0f,
               { { 0.8f, 7 }, { keep, 333 }, { keep, 1 }, { keep, 512 }, { keep, 100 }, { keep, 13 } } },
    RampCase { "a ramp landing on the last sample of a sub-block", 1.0f,
               { { 0.5f, 480 }, { keep, 480 }, { keep, 64 } } },
    RampCase { "a ramp landing on the first sample of a sub-block", 1.0f,
               { { 0.5f, 959 }, { keep, 64 } } },
    RampCase { "a ramp towards zero, then at rest on zero", 0.9f,
               { { 0.0f, 64 }, { keep, 512 }, { keep, 512 }, { keep, 64 } } },
    RampCase { "a new target in the middle of a ramp, twice", 0.2f,
               { { 1.0f, 300 }, { 0.0f, 300 }, { 0.6f, 500 }, { keep, 512 }, { keep, 512 } } },
    RampCase { "the same target again changes nothing", 0.3f,
               { { 0.7f, 200 }, { 0.7f, 200 }, { 0.7f, 700 } } },
    RampCase { "gains at rest on one and on zero", 1.0f,
               { { keep, 256 }, { 0.0f, 1 }, { keep, 960 }, { keep, 256 } } }));

// Zero seconds leave no steps to take, so the gain must already be at rest before the first sample
// is drawn.
TEST (GainRamp, withNoRampLengthANewTargetTakesEffectAtOnce)
{
    GainRamp ramp;
    ramp.reset (rampRate, 0.0);
    ramp.setTargetValue (0.5f);
    EXPECT_FALSE (ramp.isSmoothing());
    EXPECT_EQ (ramp.getNextValue(), 0.5f);
    EXPECT_EQ (ramp.getMovingSamples (64), 0);
}

} // namespace
} // namespace tarvik
