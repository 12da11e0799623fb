#include "mainwindow/OpenWindows.h"

#include <algorithm>

namespace tarvik
{

void OpenWindows::add (juce::Component* window)
{
    if (window == nullptr)
        return;

    windows.removeIf ([] (const auto& kept) { return kept == nullptr; });

    if (! isKept (window))
        windows.add (window);
}

void OpenWindows::closeAll()
{
    // A menu's result would otherwise arrive once its window is gone.
    juce::PopupMenu::dismissAllActiveMenus();

    // Deleting one window can delete another (a question over a dialog, a
    // call-out inside a window): each pointer is looked at when its turn comes.
    while (! windows.isEmpty())
    {
        const auto window = windows.removeAndReturn (windows.size() - 1);

        // A window still modal leaves the modal stack by its own deletion;
        // its callback, if the message loop still runs, gets 0 as for a
        // dismissal, and every callback looks first whether its target is there.
        delete window.getComponent();
    }

    // A close may forget its owner, or another's: each runs from a copy.
    const auto owned = closes;

    for (const auto& [owner, close] : owned)
        if (std::any_of (closes.begin(), closes.end(), [owner = owner] (const auto& c) { return c.first == owner; }))
            close();
}

void OpenWindows::closeWith (const void* owner, std::function<void()> close)
{
    jassert (close != nullptr);
    forget (owner);

    if (close != nullptr)
        closes.emplace_back (owner, std::move (close));
}

void OpenWindows::forget (const void* owner)
{
    closes.erase (std::remove_if (closes.begin(), closes.end(), [owner] (const auto& c) { return c.first == owner; }),
                  closes.end());
}

int OpenWindows::getNumOpen() const
{
    int open = 0;

    for (const auto& window : windows)
        if (window != nullptr)
            ++open;

    return open;
}

bool OpenWindows::isKept (const juce::Component* window) const
{
    for (const auto& kept : windows)
        if (kept != nullptr && kept.getComponent() == window)
            return true;

    return false;
}

} // namespace tarvik
