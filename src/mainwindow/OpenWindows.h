#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

namespace tarvik
{

/** The owner of every window the main window opens besides itself: its
    dialogs, message boxes and questions, call-outs and overlays. Most of
    them run modally and delete themselves when they close, so nothing else
    would free one that is still open when the program ends, and the
    framework would free it only after the engine, the device manager and
    the settings it works on have gone.

    The main component owns one and calls closeAll first in its tear-down,
    before any controller, the engine or the settings go; anything that
    must close every window at once (the volunteer lock) calls it too.
    Every launch of a self-deleting window hands the window to keep.
    Message thread only. */
class OpenWindows
{
public:
    OpenWindows() = default;
    ~OpenWindows() { closeAll(); }

    /** Keeps the window (null does nothing) until it closes by itself or
        closeAll deletes it; returns it. */
    template <typename WindowType>
    WindowType* keep (WindowType* window)
    {
        add (window);
        return window;
    }

    /** Dismisses every pop-up menu, then deletes every kept window that is
        still open, the newest first, then calls every close its owners left
        (closeWith). A window that closes by itself is simply forgotten. */
    void closeAll();

    /** For windows their owner keeps itself (the plug-in editors, the file
        choosers): closeAll calls close (not empty) with the rest. One close
        per owner, the last given; the owner calls forget before it goes. */
    void closeWith (const void* owner, std::function<void()> close);
    /** Drops the owner's close; nothing when it left none. */
    void forget (const void* owner);

    /** How many kept windows are open now. */
    int getNumOpen() const;

    /** Whether the window is kept and open. */
    bool isKept (const juce::Component* window) const;

private:
    void add (juce::Component* window);

    juce::Array<juce::Component::SafePointer<juce::Component>> windows;
    std::vector<std::pair<const void*, std::function<void()>>> closes;

    JUCE_DECLARE_NON_COPYABLE (OpenWindows)
};

} // namespace tarvik
