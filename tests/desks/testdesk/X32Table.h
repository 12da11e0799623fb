#pragma once

#include "TestDesk.h"

#include <array>

namespace tarvik::test
{

/** An X32/M32's routing as a test desk answers it: written with the desk's
    own addresses ("/ch/01/config/name", "/config/routing/IN/1-8", ...),
    independently of the program's address builders. */
struct X32Model
{
    int routswitch = 0;
    std::array<int, 4> in { 0, 1, 2, 3 };      // REC sources of the four blocks
    std::array<int, 4> play { 0, 1, 2, 3 };
    std::array<int, 4> card { 20, 21, 20, 21 }; // card outputs fed from the desk's outputs
    std::array<bool, 16> links {};
    std::array<juce::String, 32> names;
    std::array<int, 32> sources;                // channel n listens to input n
    int ufifc = -1;                             // the card's interface type; -1: not answered
    int ufmode = 0;
    int usbmode = 0;
    bool cardAnswers = true;                    // the mode queries are answered

    X32Model();
};

/** Every address an X32 read asks, with the model's values. */
TestDeskTable x32Table (const X32Model& model);

/** Loads the table into the desk. Writes then change what later reads return. */
void loadX32 (TestDesk& desk, const X32Model& model);

} // namespace tarvik::test
