#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tarvik
{

/*  The settings the desk pages and the one-action desk switch share. Plain
    functions on the application's settings; any thread (a property set locks
    itself). Every text that came from a desk is cleaned before it is stored. */

/** The desk family last opened: "remote.family", "WING" when unset. */
juce::String getDeskFamily (const juce::PropertySet& settings);

/** deskKey + ".original2." + the serial: where the routing a desk had before
    it was first routed through the computer is kept, as XML. */
juce::String originalRoutingKey (const juce::String& deskKey, const juce::String& serial);

/** The routing saved under originalRoutingKey, or an invalid tree when the
    value is missing, is not whole XML or is another family's routing. */
juce::ValueTree savedDeskRouting (const juce::PropertySet& settings, const juce::String& deskKey, const juce::String& serial);

/** deskKey + ".lastChannel2." + the serial: how many desk channels set-up
    routed through the computer. */
juce::String lastChannelKey (const juce::String& deskKey, const juce::String& serial);

/** A serial as it goes into a settings key. Letters, digits, blanks and most
    punctuation stay as they are; ".", "%" and control characters become
    "%" and two hex digits, so no serial reaches into another desk's keys or
    another key of the same desk, and two serials never share a key. */
juce::String serialKeyPart (const juce::String& serial);

/** The desk the one-action switch talks to: written when a set-up or a push
    succeeds and cleared by a successful restore, so browsing other desks in
    the desk pages (which rewrites "remote.family" and each family's ".ip",
    ".serial" and ".name") never moves it. */
struct SwitchDesk
{
    juce::String family; // "WING", "WING card" or "X32", as makeDesk takes it
    juce::String key;    // the driver's key: "wing", "wingcard" or "x32"
    juce::String ip;
    juce::String id;     // the serial (WING) or model-name (X32) of the keys above
    juce::String name;

    /** A family, a key that belongs to it and an address. */
    bool isValid() const;
};

/** The record in "remote.switchDesk"; an invalid record when there is none,
    it does not parse or its key is not its family's. */
SwitchDesk readSwitchDesk (const juce::PropertySet& settings);

/** Stores the record (its texts cleaned) in "remote.switchDesk". */
void writeSwitchDesk (juce::PropertySet& settings, const SwitchDesk& desk);

/** Removes "remote.switchDesk". */
void clearSwitchDesk (juce::PropertySet& settings);

/** The desk the switch means: the record when there is a valid one, else the
    desk last read for "remote.family" (its ".ip", ".serial" and ".name",
    the name defaulting to the driver's). Every text is cleaned. */
SwitchDesk findSwitchDesk (const juce::PropertySet& settings);

} // namespace tarvik
