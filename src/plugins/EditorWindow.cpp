#include "plugins/EditorWindow.h"

namespace tarvik::sandbox
{
namespace
{
    juce::AudioProcessorEditor* makeEditor (juce::AudioProcessor& plugin)
    {
        if (plugin.hasEditor())
            if (auto* editor = plugin.createEditorIfNeeded())
                return editor;

        return new juce::GenericAudioProcessorEditor (plugin);
    }
}

EditorWindow::EditorWindow (const juce::String& title, juce::AudioProcessor& plugin)
    : juce::DocumentWindow (title, juce::Colour (0xff121316),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
{
    auto* editor = makeEditor (plugin);
    setUsingNativeTitleBar (true);
    setContentOwned (editor, true);
    setResizable (editor->isResizable(), false);
    centreWithSize (getWidth(), getHeight());
    addToDesktop();
}

EditorWindow::~EditorWindow()
{
    clearContentComponent();
}

void EditorWindow::closeButtonPressed()
{
    setVisible (false);
}

} // namespace tarvik::sandbox
