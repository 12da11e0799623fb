// The MIDI messages of the user keys' MIDI-out kind and the outputs they go out on.
#include "mainwindow/UserKeyMidiOut.h"

#include "engine/userkeys/UserKey.h"

#include <algorithm>

namespace tarvik
{
namespace
{
class SystemPort final : public MidiOutPort
{
public:
    explicit SystemPort (std::unique_ptr<juce::MidiOutput> output) : output (std::move (output)) {}

    void sendNow (const juce::MidiMessage& message) override { output->sendMessageNow (message); }

private:
    std::unique_ptr<juce::MidiOutput> output;
};
} // namespace

juce::Array<juce::MidiDeviceInfo> SystemMidiOutPorts::listDevices()
{
    return juce::MidiOutput::getAvailableDevices();
}

std::unique_ptr<MidiOutPort> SystemMidiOutPorts::open (const juce::MidiDeviceInfo& device)
{
    auto output = juce::MidiOutput::openDevice (device.identifier);

    if (output == nullptr)
        return nullptr;

    return std::make_unique<SystemPort> (std::move (output));
}

std::vector<juce::MidiMessage> userKeyMidiMessages (const UserKey& key)
{
    const auto channel = juce::jlimit (1, 16, key.outChannel);
    const auto number = juce::jlimit (0, 127, key.outNumber);
    const auto value = juce::jlimit (0, 127, key.outValue);

    if (key.outType == 0)
        return { juce::MidiMessage::noteOn (channel, number, (juce::uint8) juce::jmax (value, 1)),
                 juce::MidiMessage::noteOff (channel, number, (juce::uint8) 0) };

    if (key.outType == 1)
        return { juce::MidiMessage::controllerEvent (channel, number, value) };

    return { juce::MidiMessage::programChange (channel, number) };
}

//==============================================================================
UserKeyMidiOut::UserKeyMidiOut (std::unique_ptr<MidiOutPorts> newPorts)
{
    setPorts (std::move (newPorts));
}

void UserKeyMidiOut::setPorts (std::unique_ptr<MidiOutPorts> newPorts)
{
    outputs.clear();
    ports = newPorts != nullptr ? std::move (newPorts) : std::make_unique<SystemMidiOutPorts>();
}

bool UserKeyMidiOut::send (const UserKey& key)
{
    if (key.outDevice.isEmpty())
        return false;

    const auto devices = ports->listDevices();
    auto& entry = outputs[key.outDevice];

    // An output whose device went away keeps sending into nothing, also
    // once the device is back on another port: let it go and look again.
    if (entry.port != nullptr)
    {
        const auto stillListed = std::any_of (devices.begin(), devices.end(), [&] (const juce::MidiDeviceInfo& d) {
            return d.name == key.outDevice && d.identifier == entry.identifier;
        });

        if (! stillListed)
            entry = {};
    }

    if (entry.port == nullptr)
    {
        for (const auto& device : devices)
        {
            if (device.name != key.outDevice)
                continue;

            if (auto port = ports->open (device))
            {
                entry.port = std::move (port);
                entry.identifier = device.identifier;
            }

            break; // the first device of that name, opened or not
        }
    }

    if (entry.port == nullptr)
        return false;

    for (const auto& message : userKeyMidiMessages (key))
        entry.port->sendNow (message);

    return true;
}

bool UserKeyMidiOut::isOpen (const juce::String& deviceName) const
{
    const auto found = outputs.find (deviceName);
    return found != outputs.end() && found->second.port != nullptr;
}

} // namespace tarvik
