#pragma once

#include "mainwindow/MainComponent.h"
#include "mainwindow/MenuPresenter.h"

#include <functional>
#include <map>

namespace tarvik::test
{

/** A menu presenter that hands the menus of the kinds a test catches to the
    test instead of showing them, and shows the others as the program does.
    of() puts one into a main component (once) and returns it. */
class MenuRecorder final : public MenuPresenter
{
public:
    using Shower = std::function<void (juce::PopupMenu, juce::PopupMenu::Options, std::function<void (int)>)>;
    using ItemsShower = std::function<void (const RecordingCommands::Menu&, std::function<void (int)>)>;

    /** The component's recorder, put in the first time. */
    static MenuRecorder& of (MainComponent& main)
    {
        if (auto* recorder = dynamic_cast<MenuRecorder*> (&main.getMenus().getPresenter()))
            return *recorder;

        auto recorder = std::make_unique<MenuRecorder>();
        auto& kept = *recorder;
        main.getMenus().setPresenter (std::move (recorder));
        return kept;
    }

    /** The menus of that kind go to the shower from now on. */
    void catchMenus (Kind kind, Shower shower) { showers[kind] = std::move (shower); }

    /** The menus of that kind given as items (the record button's) go to
        the shower as they are. */
    void catchItems (Kind kind, ItemsShower shower) { itemShowers[kind] = std::move (shower); }

    void showMenu (Kind kind, juce::PopupMenu menu, juce::PopupMenu::Options options,
                   std::function<void (int)> onResult) override
    {
        if (const auto shower = showers.find (kind); shower != showers.end())
            shower->second (std::move (menu), std::move (options), std::move (onResult));
        else
            popups.showMenu (kind, std::move (menu), std::move (options), std::move (onResult));
    }

    void showItems (Kind kind, const RecordingCommands::Menu& items, juce::PopupMenu::Options options,
                    std::function<void (int)> onResult) override
    {
        if (const auto shower = itemShowers.find (kind); shower != itemShowers.end())
            shower->second (items, std::move (onResult));
        else
            MenuPresenter::showItems (kind, items, std::move (options), std::move (onResult));
    }

private:
    std::map<Kind, Shower> showers;
    std::map<Kind, ItemsShower> itemShowers;
    PopupMenuPresenter popups;
};

} // namespace tarvik::test
