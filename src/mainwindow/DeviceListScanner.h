#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

namespace tarvik
{

/** The audio devices of the driver types, scanned on a thread of its own
    ("Orvel Rack device scan") with device types of its own: the device
    manager's types belong to the message thread, and one scan takes tens of
    milliseconds with a JACK server running. JUCE's ALSA type never tells of
    a change, so a card plugged in is seen only by scanning again.
    requestScan asks for a scan (requests that come while one runs make one
    more) and numbers the request; onScanned hears each finished list on the
    message thread, and getCoveredRequests tells up to which request that
    list was scanned after. Owned by the audio devices controller; message
    thread, but the scan. */
class DeviceListScanner final : private juce::Thread
{
public:
    /** Makes the device types the thread scans, on that thread. */
    using TypeMaker = std::function<void (juce::OwnedArray<juce::AudioIODeviceType>& types)>;

    /** The program's types: ALSA and JACK, as the device manager makes them. */
    static void makeSystemTypes (juce::OwnedArray<juce::AudioIODeviceType>& types);

    explicit DeviceListScanner (TypeMaker maker = makeSystemTypes);
    ~DeviceListScanner() override;

    /** Asks for a scan; returns at once with the number of the request
        (1, 2, ...). */
    int requestScan();

    /** The highest request the last finished scan began after: a list
        asked for by that request or an earlier one is this list or newer. */
    int getCoveredRequests() const noexcept { return covered; }

    /** The device keys (type name, "|", device name) of the last finished
        scan, in type order, and the names of the types it covers. Empty
        before the first scan ends. */
    const juce::StringArray& getKeys() const noexcept { return keys; }
    const juce::StringArray& getTypeNames() const noexcept { return typeNames; }
    bool hasScanned() const noexcept { return scanned; }

    /** A new set of the device types, made and scanned on the thread and
        then handed to done on the message thread, whose own they are from
        then on: for the device manager, whose types belong to the message
        thread, to open a device found after their last scan without a scan
        there. The sets come to the dones in the order asked; none comes
        once the scanner has gone. */
    using Types = std::shared_ptr<juce::OwnedArray<juce::AudioIODeviceType>>;
    void requestScannedTypes (std::function<void (Types)> done);

    /** Scans finished, for tests and the benchmark. */
    int getScanCount() const noexcept { return scanCount; }

    /** Called on the message thread when a scan ends; changed is false when
        the list is the one of the scan before. */
    std::function<void (bool changed)> onScanned;

private:
    void run() override;
    void take (const juce::StringArray& newKeys, const juce::StringArray& newTypeNames, int covers);
    void makeScannedTypes();

    TypeMaker makeTypes;
    juce::WaitableEvent wanted;
    std::atomic<int> requests { 0 };
    std::atomic<int> typeSetsWanted { 0 }; // sets asked for and not yet made
    std::deque<std::function<void (Types)>> typeSetDones; // message thread
    int covered = 0;
    juce::StringArray keys, typeNames;
    bool scanned = false;
    int scanCount = 0;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE (DeviceListScanner)
};

} // namespace tarvik
