/*
 * Turns lists of menu items into pop-up menus and passes each menu, with its options and result
 * callback, to the presenter in charge. The default showItems builds the menu and calls the
 * virtual showMenu, so a presenter has to supply only showMenu. The relay forwards both calls as
 * they are, so its presenter may also treat the items its own way.
 */
#include "mainwindow/MenuPresenter.h"

namespace tarvik
{

void MenuPresenter::showItems (Kind kind, const RecordingCommands::Menu& items, juce::PopupMenu::Options options,
                               std::function<void (int)> onResult)
{
    showMenu (kind, makeMenu (items), std::move (options), std::move (onResult));
}

juce::PopupMenu MenuPresenter::makeMenu (const RecordingCommands::Menu& items)
{
    juce::PopupMenu menu;

    for (const auto& item : items)
    {
        // Looked at before the id, since a separator with id 0 would otherwise become a section
        // header.
        if (item.separator)
            menu.addSeparator();
        else if (item.id == 0)
            menu.addSectionHeader (item.text);
        else
            menu.addItem (item.id, item.text, item.enabled);
    }

    return menu;
}

void PopupMenuPresenter::showMenu (Kind, juce::PopupMenu menu, juce::PopupMenu::Options options,
                                   std::function<void (int)> onResult)
{
    menu.showMenuAsync (options, [onResult = std::move (onResult)] (int result) {
        if (onResult != nullptr)
            onResult (result);
    });
}

void MenuRelay::setPresenter (std::unique_ptr<MenuPresenter> presenterToUse)
{
    // The relay is never left without a presenter, so its calls dereference it unchecked.
    presenter = presenterToUse != nullptr ? std::move (presenterToUse) : std::make_unique<PopupMenuPresenter>();
}

void MenuRelay::showMenu (Kind kind, juce::PopupMenu menu, juce::PopupMenu::Options options,
                          std::function<void (int)> onResult)
{
    presenter->showMenu (kind, std::move (menu), std::move (options), std::move (onResult));
}

void MenuRelay::showItems (Kind kind, const RecordingCommands::Menu& items, juce::PopupMenu::Options options,
                           std::function<void (int)> onResult)
{
    presenter->showItems (kind, items, std::move (options), std::move (onResult));
}

} // namespace tarvik
