#pragma once

#include <juce_core/juce_core.h>

namespace tarvik::platform
{

/** Starts a program as a child of this process, with its standard input,
    output and error on /dev/null and no descriptor of ours but those three
    (a child must not hold another child's pipes open). arguments[0] is the
    executable's full path. Returns the child's process id, known from this
    moment, or 0 with a whole sentence in error when it could not be started.
    The caller reaps the child (ChildProcessWatch). Any thread but the audio
    thread. */
int spawnChildProcess (const juce::StringArray& arguments, juce::String& error);

} // namespace tarvik::platform
