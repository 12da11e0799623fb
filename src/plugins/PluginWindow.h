#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace tarvik
{

/** The editor of a plug-in under the side-chain bar: a 34 px strip with the
    "SIDECHAIN" button, which shows four times a second whether the plug-in
    is keyed and opens the side-chain picker beside itself. Owns the editor.
    Owned by its PluginWindow. Message thread. */
class WithBar final : public juce::Component,
                      private juce::ComponentListener,
                      private juce::Timer
{
public:
    static constexpr int barHeight = 34;
    static constexpr int minWidth = 300;
    static constexpr int pollMs = 250;
    static constexpr juce::uint32 sideChainBlue = 0xff5aa2ff; // the same in every skin

    /** isKeyed: true while the plug-in has a key source; openPicker: opens the
        picker beside a screen area. Either may be empty. */
    WithBar (std::unique_ptr<juce::Component> editor, std::function<bool()> isKeyed,
             std::function<void (juce::Rectangle<int>)> openPicker);
    ~WithBar() override;

    juce::Component& getEditor() noexcept { return *editor; }
    juce::TextButton& getSideChainButton() noexcept { return sideChainButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void timerCallback() override;
    void fitToEditor();
    void showKeyed();
    void setFixedColours();

    std::unique_ptr<juce::Component> editor;
    std::function<bool()> isKeyed;
    std::function<void (juce::Rectangle<int>)> openPicker;
    juce::TextButton sideChainButton { "SIDECHAIN" };

    JUCE_DECLARE_NON_COPYABLE (WithBar)
};

/** The desktop window of a plug-in that runs in the host process: its own
    editor, or JUCE's generic editor when it has none, under the side-chain
    bar when the creator gives the side-chain callbacks. The window never
    closes itself: its close button calls the close action, and the creator
    deletes it (and so the editor) before the plug-in goes. Owned by the main
    component's window map. Message thread. */
class PluginWindow final : public juce::DocumentWindow
{
public:
    static constexpr juce::uint32 backgroundDesign = 0xff171614;

    /** isKeyed and openPicker may be empty; with openPicker the editor sits
        under the side-chain bar and the window keeps its size, without it the
        window is resizable exactly when the editor is. */
    PluginWindow (juce::AudioProcessor& processor, const juce::String& title, std::function<void()> closeAction,
                  std::function<bool()> isKeyed = {}, std::function<void (juce::Rectangle<int>)> openPicker = {});
    ~PluginWindow() override;

    void closeButtonPressed() override;
    void lookAndFeelChanged() override;

    /** The side-chain bar, or null when the editor is the content itself. */
    WithBar* getBar() const;
    /** The editor shown, under the bar or alone. */
    juce::Component* getEditor() const;

private:
    std::function<void()> closeAction;

    JUCE_DECLARE_NON_COPYABLE (PluginWindow)
};

} // namespace tarvik
