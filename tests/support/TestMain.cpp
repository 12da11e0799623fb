#include <gtest/gtest.h>
#include "platform/WindowSystem.h"

#include <juce_events/juce_events.h>

// Every test program runs its tests on the thread that JUCE takes as the
// message thread, with the message loop available to pump.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    tarvik::platform::prepareWindowSystem();
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
