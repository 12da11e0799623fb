#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvik
{

/** A readout the user can click and type into: editable on a single and a
    double click, centred, with the I-beam cursor; the editor opens with the
    whole text selected and losing the focus commits. Owned by its strip or
    panel, which parses the text and rewrites the readout from the model;
    message thread only. */
class ValueLabel : public juce::Label
{
public:
    ValueLabel();

    /** Called with the new text when an edit ends that changed the text. */
    std::function<bool (const juce::String&)> onCommit;

protected:
    void editorShown (juce::TextEditor*) override;
    void textWasEdited() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueLabel)
};

/** Readout styling of the strips and the master panel: style 1 at size,
    `Theme::text`, no border. */
void styleValueLabel (ValueLabel& label, float size);

} // namespace tarvik
