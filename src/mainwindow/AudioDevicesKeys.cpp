// How audio devices are known, classified and counted, and the routing
// remembered with each of them.
#include "mainwindow/AudioDevices.h"
#include "mainwindow/DeviceListScanner.h"
#include "mainwindow/RouteBanner.h"

#include "engine/AudioEngine.h"
#include "platform/MessageThreadWaits.h"
#include "routing/DeviceRouting.h"
#include "routing/EngineRouting.h"

namespace tarvik
{

namespace
{
constexpr int maxDeviceChannels = 128;
/** The forgotten device's key and the routing in force then, as XML: kept
    until the routing changes, so a restart does not store it again. */
constexpr const char* forgottenKey = "deviceRouting.forgotten";
constexpr int gaveWayTone = RouteBanner::problem;
constexpr int gaveWaySeconds = 10;
} // namespace

InterfaceInfo AudioDevices::identifyDevice (const juce::String& key) const
{
    auto info = identifyInterface (deviceNameOfKey (key));

    // The user's own list names whole keys: the same name under another
    // driver type is another device.
    if (info.kind == InterfaceKind::generic && key.isNotEmpty() && manualDesks.contains (key, false))
        info.kind = InterfaceKind::desk;

    return info;
}

void AudioDevices::getDeviceChannelCounts (int& inputs, int& outputs) const
{
    if (auto* device = engine.deviceManager.getCurrentAudioDevice())
    {
        // Every channel the device offers, also the ones not switched on.
        inputs = device->getInputChannelNames().size();
        outputs = device->getOutputChannelNames().size();
    }
    else
    {
        inputs = engine.numInputs.load();
        outputs = engine.numOutputs.load();
    }

    inputs = juce::jlimit (0, maxDeviceChannels, inputs);
    outputs = juce::jlimit (0, maxDeviceChannels, outputs);
}

juce::StringArray AudioDevices::availableAudioDevices() const
{
    // A scan takes tens of milliseconds with a JACK server: it runs on the
    // scanner's thread, and the list of its last scan is what is known.
    const auto& scannedTypes = scanner->getTypeNames();
    juce::StringArray keys;

    for (auto* type : engine.deviceManager.getAvailableDeviceTypes())
    {
        const auto typeName = type->getTypeName();

        if (scannedTypes.contains (typeName))
        {
            for (const auto& key : scanner->getKeys())
                if (key.startsWith (typeName + "|"))
                    keys.add (key);
        }
        else
        {
            for (const auto& name : type->getDeviceNames (true))
                keys.add (makeDeviceKey (typeName, name));
        }
    }

    return keys;
}

juce::StringArray AudioDevices::homeScreenDeviceKeys (bool askForScan)
{
    if (askForScan)
        scanner->requestScan();

    return availableAudioDevices();
}

juce::String AudioDevices::makeCurrentDeviceKey() const
{
    if (auto* device = engine.deviceManager.getCurrentAudioDevice())
        return makeDeviceKey (device->getTypeName(), device->getName());

    return {};
}

juce::String AudioDevices::gaveWayHeadline (int lines)
{
    return lines == 1 ? juce::String ("A mix gave way to a channel") : juce::String (lines) + " mixes gave way to channels";
}

void AudioDevices::rememberDeviceRouting()
{
    const auto changes = engine.mixer().findBusIoConflicts();

    if (! changes.isEmpty())
        banner.show (gaveWayTone, gaveWayHeadline (changes.size()), changes.joinIntoString (". ") + ".", {}, gaveWaySeconds);

    // While the outputs wait for a desk that went away, the routing in force
    // belongs to that desk and must not overwrite what this device keeps.
    if (currentDeviceKey.isEmpty() || engine.outputsSilenced.load())
        return;

    auto routing = makeRoutingTree (engine);

    // A forgotten device stays forgotten through the autosaves and the
    // shutdown; only a routing of its own from then on is kept again.
    if (isDeviceRoutingForgotten (currentDeviceKey))
    {
        if (routing.isEquivalentTo (forgottenRouting))
            return;

        clearForgottenRouting();
    }

    storeDeviceRouting (deviceRouting, currentDeviceKey, routing);
    settings.setValue ("deviceRouting", routingStoreToXml (deviceRouting));
}

void AudioDevices::forgetDeviceRouting()
{
    removeDeviceRouting (deviceRouting, currentDeviceKey);
    settings.setValue ("deviceRouting", routingStoreToXml (deviceRouting));

    if (currentDeviceKey.isNotEmpty())
    {
        forgottenRoutingKey = currentDeviceKey;
        forgottenRouting = makeRoutingTree (engine);

        juce::XmlElement mark ("ForgottenRouting");
        mark.setAttribute ("device", forgottenRoutingKey);

        if (auto routing = forgottenRouting.createXml())
            mark.addChildElement (routing.release());

        settings.setValue (forgottenKey, &mark);
    }
}

void AudioDevices::clearForgottenRouting()
{
    forgottenRoutingKey.clear();
    forgottenRouting = {};

    if (settings.containsKey (forgottenKey))
        settings.removeValue (forgottenKey);
}

void AudioDevices::readForgottenRouting()
{
    const auto mark = settings.getXmlValue (forgottenKey);

    if (mark == nullptr || ! mark->hasTagName ("ForgottenRouting") || mark->getFirstChildElement() == nullptr)
        return;

    forgottenRoutingKey = mark->getStringAttribute ("device");
    forgottenRouting = juce::ValueTree::fromXml (*mark->getFirstChildElement());

    if (! forgottenRouting.isValid())
        forgottenRoutingKey.clear();
}

} // namespace tarvik
