// Opening a device by its key on the device manager's types. A device they
// have not listed (plugged in after their last scan: the scanner's list
// shows it first) opens on a set of the same types made and scanned on the
// scanner's thread, which takes the place of the manager's: the window does
// not scan for it.
#include "mainwindow/AudioDevices.h"
#include "mainwindow/DeviceListScanner.h"

#include "engine/AudioEngine.h"
#include "platform/MessageThreadWaits.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace tarvik
{

namespace
{
    juce::String typeOfKey (const juce::String& key)
    {
        return key.containsChar ('|') ? key.upToFirstOccurrenceOf ("|", false, false) : key;
    }

    juce::String nameOfKey (const juce::String& key) { return key.fromFirstOccurrenceOf ("|", false, false); }

    bool lists (juce::AudioIODeviceType& type, const juce::String& name)
    {
        return type.getDeviceNames (true).contains (name) || type.getDeviceNames (false).contains (name);
    }

    bool holdsDeviceSelector (juce::Component& component)
    {
        if (dynamic_cast<juce::AudioDeviceSelectorComponent*> (&component) != nullptr)
            return true;

        for (auto* child : component.getChildren())
            if (holdsDeviceSelector (*child))
                return true;

        return false;
    }

    /** A device selector (the audio settings, the quick set-up) holds the
        manager's types: they must not go while one shows. */
    bool deviceSelectorShows()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); window != nullptr && holdsDeviceSelector (*window))
                return true;

        return false;
    }
} // namespace

void AudioDevices::openDevice (const juce::String& key, std::function<void (const juce::String& error)> done)
{
    auto& manager = engine.deviceManager;
    const auto typeName = typeOfKey (key);
    const auto asked = ++opensAsked;
    juce::AudioIODeviceType* type = nullptr;

    // The type first, on the types as they are: what it opens by itself
    // comes from what they have listed.
    if (manager.getCurrentAudioDeviceType() != typeName)
        manager.setCurrentAudioDeviceType (typeName, true);

    for (auto* each : manager.getAvailableDeviceTypes())
        if (each->getTypeName() == typeName)
            type = each;

    if (type == nullptr || lists (*type, nameOfKey (key)))
    {
        done (openOnManagerTypes (key));
        return;
    }

    scanner->requestScannedTypes ([this, key, asked, done = std::move (done)] (DeviceListScanner::Types scannedTypes) {
        // A device chosen meanwhile is the one wanted: this open is dropped.
        if (asked != opensAsked)
            return;

        if (! takeScannedTypes (*scannedTypes))
        {
            // Under a selector (or types of another set) the manager's type
            // is scanned here, as JUCE's selector itself does: the guard
            // reports it.
            for (auto* each : engine.deviceManager.getAvailableDeviceTypes())
            {
                if (each->getTypeName() == typeOfKey (key))
                {
                    platform::markLongWait ("a scan of audio devices");
                    each->scanForDevices();
                }
            }
        }

        done (openOnManagerTypes (key));
    });
}

bool AudioDevices::takeScannedTypes (juce::OwnedArray<juce::AudioIODeviceType>& scannedTypes)
{
    auto& manager = engine.deviceManager;
    const auto& current = manager.getAvailableDeviceTypes();

    // Only the same types in the same order take the place of the manager's
    // (what the audio settings list and each type's remembered set-up rely
    // on), and never under a selector that holds them.
    if (scannedTypes.size() != current.size() || deviceSelectorShows())
        return false;

    for (int i = 0; i < current.size(); ++i)
        if (scannedTypes[i]->getTypeName() != current[i]->getTypeName())
            return false;

    // The open device was made by a type that goes; the open replaces it.
    manager.closeAudioDevice();
    const std::vector<juce::AudioIODeviceType*> going (current.begin(), current.end());

    for (auto* type : going)
        manager.removeAudioDeviceType (type);

    while (! scannedTypes.isEmpty())
        manager.addAudioDeviceType (std::unique_ptr<juce::AudioIODeviceType> (scannedTypes.removeAndReturn (0)));

    return true;
}

juce::String AudioDevices::openOnManagerTypes (const juce::String& key)
{
    auto& manager = engine.deviceManager;
    const auto type = typeOfKey (key);
    const auto name = nameOfKey (key);

    if (manager.getCurrentAudioDeviceType() != type)
        manager.setCurrentAudioDeviceType (type, true);

    auto setup = manager.getAudioDeviceSetup();
    setup.inputDeviceName = name;

    for (auto* deviceType : manager.getAvailableDeviceTypes())
        if (deviceType->getTypeName() == type && deviceType->getDeviceNames (false).contains (name))
            setup.outputDeviceName = name;

    // A set-up copied from a smaller device keeps its channel bits: every
    // channel of this one is switched on once it is open.
    const auto error = manager.setAudioDeviceSetup (setup, true);

    if (error.isEmpty())
        engine.enableAllDeviceChannels();

    return error;
}

} // namespace tarvik
