#pragma once

namespace tarvik
{

/** The engine's side-chain taps, read on the audio thread while a plug-in's
    key is mixed. Implemented by the engine; a chain holds only a pointer. */
class KeyTaps
{
public:
    virtual ~KeyTaps() = default;

    /** Fills left, right and gain for a key source of the current sub-block
        (gain starts at 1). Returns false when the source has no audio now.
        Audio thread only; never allocates, locks or waits. */
    virtual bool getTap (int sourceCode, int mode, const float*& left, const float*& right, float& gain) noexcept = 0;
};

} // namespace tarvik
