#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarvik
{

class AudioEngine;

/** The set-up page of one user key: what it does, what it acts on and what
    fires it. Its parts are nested components, each in a header of its own:
    the plug-in and delay list (show/UserKeyList.h), the kind chooser
    (show/UserKeyKinds.h) and the channel list (show/UserKeyChannels.h).

    Owned by the dialog window that shows it; the engine outlives it. Every
    edit is written straight into the key's record in the engine's user keys.
    Message thread only. */
class UserKeyEditor : public juce::Component
{
public:
    class List;
    class Kinds;
    class Channels;

    /** How a popup menu is shown: the menu, where, and what to call with the
        chosen item id (0 when it was dismissed). */
    using MenuShower = std::function<void (juce::PopupMenu, juce::PopupMenu::Options, std::function<void (int)>)>;

    /** The editor of key (clamped to 0..7); builds its parts and loads the
        list with the groups of ticked plug-ins opened. */
    UserKeyEditor (AudioEngine& engine, int key);
    ~UserKeyEditor() override;

    /** The "Pick every..." handler: a menu of the session's plug-in names,
        each once with its count; a choice ticks every plug-in of that name. */
    void pickEvery();

    /** Called after the editor changed the key. */
    std::function<void()> onChange;

    /** Shows the editor's menus; asynchronous at the anchor by default.
        Tests put in one that answers at once. */
    MenuShower showMenu;

    int getKeyIndex() const noexcept { return keyIndex; }
    List& getList() noexcept { return *list; }
    Kinds& getKinds() noexcept { return *kinds; }
    Channels& getChannels() noexcept { return *channels; }
    juce::TextButton& getPickEveryButton() noexcept { return pickEveryButton; }

    /** Shows a menu asynchronously at the area given in its options and
        answers through the callback. */
    static void showMenuAsync (juce::PopupMenu menu, juce::PopupMenu::Options options, std::function<void (int)> callback);

private:
    void refresh();

    AudioEngine& engine;
    const int keyIndex;
    std::unique_ptr<List> list;
    std::unique_ptr<Kinds> kinds;
    std::unique_ptr<Channels> channels;
    juce::TextButton pickEveryButton { "Pick every..." };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserKeyEditor)
};

} // namespace tarvik
