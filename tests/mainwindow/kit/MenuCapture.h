#pragma once

#include "mainwindow/MainComponent.h"
#include "mainwindow/kit/MenuRecorder.h"

#include <functional>

namespace tarvik::test
{

/** Catches the menus of one kind a main component shows (the channel
    menus unless told): the last menu, where it was to open, its minimum
    width and its result callback, which the test calls with the item it
    picks. */
struct MenuCapture
{
    explicit MenuCapture (MainComponent& main, MenuPresenter::Kind kind = MenuPresenter::Kind::channel)
    {
        MenuRecorder::of (main).catchMenus (kind, [this] (juce::PopupMenu shown, juce::PopupMenu::Options options,
                                                          std::function<void (int)> onResult) {
            menu = std::move (shown);
            target = options.getTargetComponent();
            minimumWidth = options.getMinimumWidth();
            result = std::move (onResult);
            ++count;
        });
    }

    /** Picks the item (0: dismissed) of the last menu. */
    void pick (int itemId) const
    {
        if (result != nullptr)
            result (itemId);
    }

    /** The menu as lines: "# header", "---", "id text" with " (off)" when
        disabled and " [x]" when ticked, a submenu as "> text" with its items
        indented by two spaces. */
    static juce::StringArray walk (const juce::PopupMenu& menu, const juce::String& indent = {})
    {
        juce::StringArray lines;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSectionHeader)
                lines.add (indent + "# " + item.text);
            else if (item.isSeparator)
                lines.add (indent + "---");
            else if (item.subMenu != nullptr)
            {
                lines.add (indent + "> " + item.text);
                lines.addArray (walk (*item.subMenu, indent + "  "));
            }
            else
                lines.add (indent + juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (off)")
                           + (item.isTicked ? " [x]" : ""));
        }

        return lines;
    }

    juce::StringArray lines() const { return walk (menu); }

    /** The line of the item with that id, empty when there is none. */
    juce::String line (int itemId) const
    {
        for (const auto& l : lines())
            if (l.trimStart().startsWith (juce::String (itemId) + " "))
                return l.trimStart();

        return {};
    }

    juce::PopupMenu menu;
    juce::Component* target = nullptr;
    int minimumWidth = 0;
    std::function<void (int)> result;
    int count = 0;
};

} // namespace tarvik::test
