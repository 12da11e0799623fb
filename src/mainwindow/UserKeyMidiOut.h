#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <map>
#include <memory>
#include <vector>

namespace tarvik
{

struct UserKey;

/** One open MIDI output a user key sends through. */
class MidiOutPort
{
public:
    virtual ~MidiOutPort() = default;

    /** Sends the message at once, not scheduled. */
    virtual void sendNow (const juce::MidiMessage& message) = 0;
};

/** Where MIDI outputs come from: the system's devices in the program (the
    default, SystemMidiOutPorts), a recording sender in tests. Message thread. */
class MidiOutPorts
{
public:
    virtual ~MidiOutPorts() = default;

    /** The output devices connected now, in the system's order. */
    virtual juce::Array<juce::MidiDeviceInfo> listDevices() = 0;

    /** Opens the device; null when it could not be opened. */
    virtual std::unique_ptr<MidiOutPort> open (const juce::MidiDeviceInfo& device) = 0;
};

/** juce::MidiOutput::getAvailableDevices and openDevice. */
class SystemMidiOutPorts final : public MidiOutPorts
{
public:
    juce::Array<juce::MidiDeviceInfo> listDevices() override;
    std::unique_ptr<MidiOutPort> open (const juce::MidiDeviceInfo& device) override;
};

/** The messages a MIDI-out key sends, in order: channel clamped to 1..16,
    number and value to 0..127; type 0 a note-on at velocity max(value, 1)
    followed by its note-off, type 1 one controller change, any other type
    one program change of that number. */
std::vector<juce::MidiMessage> userKeyMidiMessages (const UserKey& key);

/** The MIDI outputs the user keys have opened, by device name. An output is
    opened on the first press that needs it and stays open while its device
    is connected; at each press an output whose device is no longer listed
    is dropped and the device looked for again, so a device unplugged and
    plugged back in is sent to on its new port.

    Owned by the main component (its `midiOutputs`); the outputs close when
    it goes. Message thread only. */
class UserKeyMidiOut
{
public:
    /** ports null: the system's devices. */
    explicit UserKeyMidiOut (std::unique_ptr<MidiOutPorts> ports = nullptr);

    /** Puts in another source of outputs (tests); every open output closes. */
    void setPorts (std::unique_ptr<MidiOutPorts> ports);

    /** Sends the key's message on the first listed device named outDevice.
        Returns false, sending nothing, when outDevice is empty or no such
        device is connected or it could not be opened. */
    bool send (const UserKey& key);

    /** Whether an output of that device name is open now. */
    bool isOpen (const juce::String& deviceName) const;

private:
    struct Entry
    {
        juce::String identifier; // of the device it was opened on
        std::unique_ptr<MidiOutPort> port;
    };

    std::unique_ptr<MidiOutPorts> ports;
    std::map<juce::String, Entry> outputs;
};

} // namespace tarvik
