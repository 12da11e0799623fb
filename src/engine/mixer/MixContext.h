#pragma once

#include "engine/chains/TargetId.h"

namespace tarvik
{

class KeyTaps;

/** What the block processor hands every channel for one sub-block: where
    Main, the buses and the direct outs are, and the solo and vocal-focus
    state. Built on the audio thread per sub-block; holds no ownership. */
struct MixContext
{
    struct Bus
    {
        float* left = nullptr;
        float* right = nullptr; // the left buffer again for a mono bus
        bool inUse = false;
        bool stereo = true;
        bool preFader = true;
        bool group = false;
    };

    float* mainLeft = nullptr;
    float* mainRight = nullptr;
    bool soloedOut = false;
    bool focusOn = false;
    float leadDipGain = 1.0f;
    float voiceDipGain = 1.0f;
    Bus buses[engine::numBuses];
    float* const* outputs = nullptr; // the engine's output buffer, one per device output
    int numOutputs = 0;
    KeyTaps* taps = nullptr;
};

} // namespace tarvik
