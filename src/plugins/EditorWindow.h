#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarvik::sandbox
{

/** The window in which a sandbox child shows its plug-in's editor (or JUCE's
    generic editor when the plug-in has none). Closing only hides it, so the
    next "showEditor" shows it again. Owned by the child's worker, which
    deletes it before the plug-in. Message thread. */
class EditorWindow final : public juce::DocumentWindow
{
public:
    EditorWindow (const juce::String& title, juce::AudioProcessor& plugin);
    ~EditorWindow() override;

    void closeButtonPressed() override;

    JUCE_DECLARE_NON_COPYABLE (EditorWindow)
};

} // namespace tarvik::sandbox
