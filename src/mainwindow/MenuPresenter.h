#pragma once

#include "mainwindow/RecordingCommands.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarvik
{

/** Shows every pop-up menu of the main window, always asynchronously: the
    channel and bus commands, the routing menus, the insert slots' menus,
    the main menu and the record button's menus. The main component owns one
    MenuRelay and hands it to whoever shows a menu; it shows them as
    PopupMenus unless a test put its own presenter in. Message thread only. */
class MenuPresenter
{
public:
    /** Which of the window's menus is shown. */
    enum class Kind
    {
        channel, // a channel's or bus's commands, the colour and add menus
        routing, // inputs, outputs, routing mode, the routing band
        slot,    // an insert slot's and a chain's menus
        main,    // the main menu (locked or not)
        record   // the record button's menus
    };

    virtual ~MenuPresenter() = default;

    /** Shows the menu where the options say; onResult (may be empty) gets
        the picked item's id, 0 when the menu was dismissed. */
    virtual void showMenu (Kind kind, juce::PopupMenu menu, juce::PopupMenu::Options options,
                           std::function<void (int)> onResult) = 0;

    /** A menu given as items (the record button's): by default made into a
        pop-up menu (makeMenu) and shown through showMenu. */
    virtual void showItems (Kind kind, const RecordingCommands::Menu& items, juce::PopupMenu::Options options,
                            std::function<void (int)> onResult);

    /** The items as a pop-up menu: separators, section headers (id 0) and
        items, disabled where they say so. */
    static juce::PopupMenu makeMenu (const RecordingCommands::Menu& items);
};

/** The presenter of the running program: the framework's pop-up menus. */
class PopupMenuPresenter final : public MenuPresenter
{
public:
    void showMenu (Kind kind, juce::PopupMenu menu, juce::PopupMenu::Options options,
                   std::function<void (int)> onResult) override;
};

/** The one presenter the main component hands out, which stays while the
    window lives: it passes every menu to the presenter set last (a
    PopupMenuPresenter until one is set), so a test can put its own in after
    the controllers were made. */
class MenuRelay final : public MenuPresenter
{
public:
    MenuRelay() = default;

    /** Null puts the PopupMenuPresenter back. */
    void setPresenter (std::unique_ptr<MenuPresenter> presenter);
    MenuPresenter& getPresenter() noexcept { return *presenter; }

    void showMenu (Kind kind, juce::PopupMenu menu, juce::PopupMenu::Options options,
                   std::function<void (int)> onResult) override;
    void showItems (Kind kind, const RecordingCommands::Menu& items, juce::PopupMenu::Options options,
                    std::function<void (int)> onResult) override;

private:
    std::unique_ptr<MenuPresenter> presenter = std::make_unique<PopupMenuPresenter>();

    JUCE_DECLARE_NON_COPYABLE (MenuRelay)
};

} // namespace tarvik
