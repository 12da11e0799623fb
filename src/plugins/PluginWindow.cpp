/*
 * Shows a plug-in's editor in a desktop window, either directly or inside a bar component that
 * adds the side-chain button. Size flows outwards: the editor sets its own size, the bar grows to
 * fit it, and the window follows its content. The button's lit state flows the other way, polled
 * from a callback by a timer. Ownership is a chain from window to bar to editor, so clearing the
 * window's content destroys the editor too.
 */
#include "plugins/PluginWindow.h"

#include "ui/Skins.h"

namespace tarvik
{

namespace
{
constexpr juce::uint32 barDesign = 0xff141311;
constexpr juce::uint32 lineDesign = 0x0effffff;
constexpr int buttonWidth = 100;
constexpr int buttonHeight = 24;
// Measured from the bar's right edge to the button's left edge, so a 100 px button leaves a 10 px
// margin.
constexpr int buttonRightInset = 110;
constexpr int buttonTop = 5;

std::unique_ptr<juce::AudioProcessorEditor> makeEditor (juce::AudioProcessor& processor)
{
    // A processor may report an editor and still return null; that case falls through to the
    // generic editor as well.
    if (processor.hasEditor())
        if (auto* own = processor.createEditorIfNeeded())
            return std::unique_ptr<juce::AudioProcessorEditor> (own);

    return std::make_unique<juce::GenericAudioProcessorEditor> (processor);
}
} // namespace

//==============================================================================
WithBar::WithBar (std::unique_ptr<juce::Component> editorToShow, std::function<bool()> keyed,
                  std::function<void (juce::Rectangle<int>)> picker)
    : editor (std::move (editorToShow)), isKeyed (std::move (keyed)), openPicker (std::move (picker))
{
    jassert (editor != nullptr);
    setFixedColours();
    sideChainButton.setTooltip ("Sidechain: tick the channels, groups or inputs that drive this plug-in "
                                "(several are added together).");
    sideChainButton.onClick = [this]
    {
        if (openPicker != nullptr)
            openPicker (sideChainButton.getScreenBounds());
    };

    addAndMakeVisible (sideChainButton);
    addAndMakeVisible (*editor);
    editor->addComponentListener (this);
    fitToEditor();
    startTimer (pollMs);
    // Sets the button at once, so it does not show a wrong state until the first timer tick.
    showKeyed();
}

WithBar::~WithBar()
{
    stopTimer();
    // Done while the editor still exists: members are destroyed only after this body, and the
    // editor must not call back into a half-destroyed bar.
    editor->removeComponentListener (this);
}

void WithBar::setFixedColours()
{
    // Set directly, never through the skin: a skin switch remaps overrides,
    // so they are put back whenever the look and feel changes.
    sideChainButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (sideChainBlue));
    sideChainButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
}

void WithBar::lookAndFeelChanged()
{
    setFixedColours();
}

void WithBar::fitToEditor()
{
    // An editor of 200 by 150 gives a bar component of 300 by 184: the minimum width keeps room
    // for the button, and the height adds the 34 px strip.
    setSize (juce::jmax (editor->getWidth(), minWidth), editor->getHeight() + barHeight);
}

void WithBar::showKeyed()
{
    // Without a callback the button stays unlit. No notification is sent, because this only
    // displays a state and must not act like a click.
    sideChainButton.setToggleState (isKeyed != nullptr && isKeyed(), juce::dontSendNotification);
}

void WithBar::timerCallback()
{
    showKeyed();
}

void WithBar::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // Moves are ignored: resized() itself moves the editor below the strip, and only a new size
    // calls for a refit.
    if (&component == editor.get() && wasResized)
        fitToEditor();
}

void WithBar::paint (juce::Graphics& g)
{
    g.setColour (orvelui::shown (barDesign));
    g.fillRect (0, 0, getWidth(), barHeight);
    g.setColour (orvelui::shown (lineDesign));
    g.fillRect (0, barHeight - 1, getWidth(), 1);
}

void WithBar::resized()
{
    sideChainButton.setBounds (getWidth() - buttonRightInset, buttonTop, buttonWidth, buttonHeight);
    // Only the position is set; the editor keeps the size it chose, even when the bar is wider.
    editor->setTopLeftPosition (0, barHeight);
}

//==============================================================================
PluginWindow::PluginWindow (juce::AudioProcessor& processor, const juce::String& title, std::function<void()> close,
                            std::function<bool()> isKeyed, std::function<void (juce::Rectangle<int>)> openPicker)
    : juce::DocumentWindow (title, orvelui::shown (backgroundDesign),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      closeAction (std::move (close))
{
    auto editor = makeEditor (processor);
    // Read before the editor is moved into the bar or released to the window, after which this
    // pointer is null.
    const auto editorResizable = editor->isResizable();
    setUsingNativeTitleBar (true);

    if (openPicker != nullptr)
    {
        // The true flag makes the window follow the content's size, so an editor that resizes
        // itself still resizes a window the user cannot drag.
        setContentOwned (new WithBar (std::move (editor), std::move (isKeyed), std::move (openPicker)), true);
        setResizable (false, false);
    }
    else
    {
        setContentOwned (editor.release(), true);
        setResizable (editorResizable, false);
    }

    setAlwaysOnTop (false);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

PluginWindow::~PluginWindow()
{
    // The content (the editor) goes before the window's own parts.
    clearContentComponent();
}

void PluginWindow::closeButtonPressed()
{
    if (closeAction != nullptr)
        closeAction();
}

void PluginWindow::lookAndFeelChanged()
{
    juce::DocumentWindow::lookAndFeelChanged();
    // The constructor's colour was worked out for the skin of that moment, so it is worked out
    // again here.
    setBackgroundColour (orvelui::shown (backgroundDesign));
}

WithBar* PluginWindow::getBar() const
{
    // The cast gives null when the content is a bare editor, which is how getEditor() tells the
    // two layouts apart.
    return dynamic_cast<WithBar*> (getContentComponent());
}

juce::Component* PluginWindow::getEditor() const
{
    if (auto* bar = getBar())
        return &bar->getEditor();

    return getContentComponent();
}

} // namespace tarvik
