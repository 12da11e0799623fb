// A process that writes session files over and over, for the test that kills
// it in the middle of a write. Usage: orvel_session_writer_child <folder>
// It writes the two sessions it alternates between as <folder>/A.ref and
// <folder>/B.ref, prints "ready", then replaces <folder>/Session.orvelrack
// with A, B, A, ... until it is killed.
#include "engine/session/SessionFile.h"

#include <iostream>

namespace
{
/** A session tree large enough that a write takes a while: 128 channels,
    each with an insert holding a few kilobytes of state. */
juce::ValueTree bigSession (const juce::String& label)
{
    juce::ValueTree root ("TarvikSession");
    root.setProperty ("version", 3, nullptr);

    for (int i = 0; i < 128; ++i)
    {
        juce::ValueTree channel ("Channel");
        channel.setProperty ("index", i, nullptr);
        channel.setProperty ("name", label + " " + juce::String (i), nullptr);
        juce::MemoryBlock state;

        for (int b = 0; b < 6000; ++b)
            state.append (&b, 1);

        juce::ValueTree insert ("Insert");
        insert.setProperty ("state", label + state.toBase64Encoding(), nullptr);
        channel.appendChild (insert, nullptr);
        root.appendChild (channel, nullptr);
    }

    return root;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return 2;

    const juce::File folder (juce::String::fromUTF8 (argv[1]));
    const juce::ValueTree trees[] = { bigSession ("A"), bigSession ("B") };

    if (! tarvik::writeSessionFile (trees[0], folder.getChildFile ("A.ref"))
        || ! tarvik::writeSessionFile (trees[1], folder.getChildFile ("B.ref")))
        return 1;

    std::cout << "ready" << std::endl;
    const auto target = folder.getChildFile ("Session.orvelrack");

    for (int i = 0;; i = 1 - i)
        if (! tarvik::writeSessionFile (trees[i], target))
            return 1;
}
