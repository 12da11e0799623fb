#pragma once

#include "engine/userkeys/UserKey.h"
#include "show/UserKeyEditor.h"

namespace tarvik
{

/** The editor's channel list for the keys that act on channels: every
    channel in use (the second of a stereo pair is part of the first) in two
    columns with a tick box each, writing the key's channels. The shown
    channels are a snapshot taken at refresh. Owned by the editor; the
    engine outlives it. Message thread only. */
class UserKeyEditor::Channels final : public juce::Component
{
public:
    static constexpr int rowHeight = 28;
    static constexpr int minimumHeight = 84;

    Channels (AudioEngine& engine, UserKey& key);

    /** Takes the channels in use again; the height becomes one row per two
        channels, at least minimumHeight. */
    void refresh();

    /** The channel indexes shown, in order. */
    const juce::Array<int>& getShown() const noexcept { return shownChannels; }

    /** Called after a press changed the key's channels. */
    std::function<void()> onChanged;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    AudioEngine& engine;
    UserKey& key;
    juce::Array<int> shownChannels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Channels)
};

} // namespace tarvik
