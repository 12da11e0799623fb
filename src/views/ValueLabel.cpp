#include "views/ValueLabel.h"

#include "ui/Theme.h"
#include "ui/Typefaces.h"

namespace tarvik
{

ValueLabel::ValueLabel()
{
    setEditable (true, true, false);
    setWantsKeyboardFocus (true);
    setJustificationType (juce::Justification::centred);
    setColour (backgroundWhenEditingColourId, Theme::well);
    setColour (textWhenEditingColourId, Theme::text);
    setColour (outlineWhenEditingColourId, Theme::accent);
    setMouseCursor (juce::MouseCursor::IBeamCursor);
}

void ValueLabel::editorShown (juce::TextEditor* editor)
{
    // Typing replaces the old value.
    editor->setJustification (juce::Justification::centred);
    editor->applyFontToAllText (getFont());
    editor->selectAll();
}

void ValueLabel::textWasEdited()
{
    // The framework calls this only when the text changed.
    if (onCommit)
        onCommit (getText());
}

void styleValueLabel (ValueLabel& label, float size)
{
    label.setFont (orvelui::skinFont (1, size));
    label.setColour (juce::Label::textColourId, Theme::text);

    if (label.getBorderSize() != juce::BorderSize<int> (0))
        label.setBorderSize (juce::BorderSize<int> (0));
}

} // namespace tarvik
