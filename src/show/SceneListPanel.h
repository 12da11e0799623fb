#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvik
{

class SceneManager;

/** A scene's fade in words: "Cut" for 0 or less, else "0.5 s fade" (one
    decimal below 10 s) or "12.5 s fade" (the plain number from 10 s up). */
juce::String sceneFadeText (double seconds);

/** The running order: every scene in order with the live and the next one
    marked, "+ Store current mix" and "Update current", a menu per scene
    (recall, update, rename, fade time, plug-in settings, move, delete) and
    the buttons that learn the MIDI triggers of GO and Back. Keeps no scene
    data: it reads the scene manager when it paints and changes scenes only
    through it. Owned by the call-out box that shows it (the main component
    keeps a safe pointer); the scene manager outlives it. Message thread. */
class SceneListPanel final : public juce::Component,
                             public juce::ListBoxModel
{
public:
    static constexpr int panelWidth = 440;
    static constexpr int panelHeight = 520;
    static constexpr int rowHeight = 46;
    /** The part at a row's right end that opens its menu. */
    static constexpr int menuZone = 40;

    explicit SceneListPanel (SceneManager& scenes);
    ~SceneListPanel() override;

    /** The panel is going (its call-out closed). */
    std::function<void()> onClosed;

    /** Learn the MIDI trigger of GO (true) or Back (false). */
    std::function<void (bool forGo)> onLearnTrigger;

    /** The text that names the GO (true) or Back (false) trigger. */
    std::function<juce::String (bool forGo)> describeTrigger;

    /** Asks for a scene's new name with "Rename" and "Cancel", the current
        name given; onResult gets 1 and the text for Rename. Without it the
        panel opens an alert window of its own. */
    std::function<void (const juce::String& currentName, std::function<void (int result, const juce::String& text)> onResult)>
        askName;

    /** Follows the model: the list or the empty state, the rows, "Update
        current" enabled with a current scene, the trigger captions. */
    void refresh();

    /** The scene menu of a row (nothing for a row that is no scene). */
    juce::PopupMenu buildSceneMenu (int row) const;

    /** Carries out a menu result for a row, checked against the model again
        (a row that is gone, or result 0, does nothing). */
    void applyMenuResult (int row, int result);

    /** Opens the row's menu at the mouse; its result arrives only while the
        panel exists. */
    void showSceneMenu (int row);

    /** Asks for the row's new name; trimmed, an empty answer is ignored. */
    void showRenameDialog (int row);

    juce::ListBox& getList() noexcept { return list; }
    juce::TextButton& getStoreButton() noexcept { return storeButton; }
    juce::TextButton& getUpdateButton() noexcept { return updateButton; }
    juce::TextButton& getGoTriggerButton() noexcept { return goTriggerButton; }
    juce::TextButton& getBackTriggerButton() noexcept { return backTriggerButton; }

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    bool isScene (int row) const;
    void storeCurrentMix();

    SceneManager& scenes;
    juce::ListBox list;
    juce::TextButton storeButton { "+ Store current mix" }, updateButton { "Update current" };
    juce::TextButton goTriggerButton, backTriggerButton;
    juce::Rectangle<int> headerArea, triggerArea, hintArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SceneListPanel)
};

} // namespace tarvik
