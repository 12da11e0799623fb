#pragma once

#include "engine/chains/TargetId.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace tarvik
{

/** A side-chain key source code: channel index + 1, bus -(index + 1),
    Main -100, device input 100001 + n, with the mode as a multiple of
    1000000 on top of the magnitude. 0 means none. */
namespace keycode
{
constexpr int main = -100;
constexpr int firstDeviceInput = 100001;
constexpr int modeUnit = 1000000;
constexpr int modeAfterFader = 1;   // a channel source after its fader
constexpr int modeFollowMute = 2;   // a channel source silent while muted

/** The source part: sign x (|code| mod 1000000). */
constexpr int source (int code) noexcept
{
    // Through 64 bits, so that the most negative int has a magnitude too.
    return code < 0 ? (int) -((-(long long) code) % modeUnit) : code % modeUnit;
}

/** The mode bits: |code| div 1000000. */
constexpr int mode (int code) noexcept { return (int) ((code < 0 ? -(long long) code : (long long) code) / modeUnit); }

/** Whether the code's source can exist: channels 1..128, buses -1..-8,
    Main or a device input (whichever device is open). Every other code,
    0 among them, is no key. */
constexpr bool namesSource (int code) noexcept
{
    const auto s = source (code);
    return (s >= 1 && s <= engine::numChannels) || (s <= -1 && s >= -engine::numBuses) || s == main
           || s >= firstDeviceInput;
}

constexpr int ofChannel (int index) noexcept { return index + 1; }
constexpr int ofBus (int index) noexcept { return -(index + 1); }
} // namespace keycode

/** One entry of the side-chain picker. */
struct KeySourceChoice
{
    int code = 0;          // the source code without mode
    int kind = 0;          // 0 channel, 1 bus or Main, 2 device input
    juce::String shortLabel;
    juce::String name;
    int colour = 0;        // the channel's ARGB colour; 0 for the others
    bool current = false;  // the chain's own owner
    bool disabled = false;
    juce::String reason;   // why it is disabled
};

/** A slot that a key source feeds, as the strips list it. */
struct KeyUser
{
    int target = 0;
    int slot = 0;
    juce::String label;    // "SC → " + plug-in name + " on " + target name
};

} // namespace tarvik
