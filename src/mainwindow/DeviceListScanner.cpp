/*
 * Scans audio devices on a background thread and hands the results to the message thread. One
 * event wakes the thread for two kinds of work, each with its own counter: plain scans, which end
 * in take, and new sets of types, which go to the callbacks queued in typeSetDones. Results cross
 * over by callAsync with a copy of the shared alive flag, so one that arrives after destruction is
 * dropped.
 */
#include "mainwindow/DeviceListScanner.h"

#include "platform/MessageThreadWaits.h"
#include "routing/DeviceRouting.h"

namespace tarvik
{

void DeviceListScanner::makeSystemTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    for (auto* type : { juce::AudioIODeviceType::createAudioIODeviceType_ALSA(),
                        juce::AudioIODeviceType::createAudioIODeviceType_JACK() })
        if (type != nullptr)
            types.add (type);
}

DeviceListScanner::DeviceListScanner (TypeMaker maker) : juce::Thread ("Orvel Rack device scan"), makeTypes (std::move (maker))
{
    startThread (juce::Thread::Priority::low);
}

DeviceListScanner::~DeviceListScanner()
{
    // Cleared before the thread stops: a result already posted reads its own copy of the flag and
    // leaves this object alone.
    alive->store (false);
    signalThreadShouldExit();
    // The thread waits on this event without a time-out, so the exit flag alone would not wake it
    // and stopThread would wait for ever.
    wanted.signal();
    // A scan under way ends within its driver's own time-outs.
    stopThread (-1);
}

int DeviceListScanner::requestScan()
{
    // Counted before the signal, so the woken thread finds the request.
    const auto request = ++requests;
    wanted.signal();
    return request;
}

void DeviceListScanner::run()
{
    // Made, scanned and destroyed on this thread only.
    juce::OwnedArray<juce::AudioIODeviceType> types;

    if (makeTypes)
        makeTypes (types);

    int scansBegun = 0; // the requests the last scan began after

    while (! threadShouldExit())
    {
        wanted.wait (-1);

        if (threadShouldExit())
            break;

        // Several signals can merge into one wake, so the counter, not the event, tells how many
        // sets are due.
        while (typeSetsWanted.load() > 0 && ! threadShouldExit())
        {
            makeScannedTypes();
            --typeSetsWanted;
        }

        if (requests.load() <= scansBegun)
            continue;

        // Every request counted so far is answered by this scan; one that
        // comes while it runs signals again and gets the next.
        const auto covers = requests.load();
        // If requests 2 and 3 come while the scan for 1 runs, the next scan covers 3 and answers
        // both.
        scansBegun = covers;
        juce::StringArray found, names;

        for (auto* type : types)
        {
            platform::markLongWait ("a scan of audio devices");
            type->scanForDevices();
            names.add (type->getTypeName());

            for (const auto& name : type->getDeviceNames (true))
                found.add (makeDeviceKey (type->getTypeName(), name));
        }

        juce::MessageManager::callAsync ([this, found, names, covers, flag = alive] {
            if (flag->load())
                take (found, names, covers);
        });
    }
}

void DeviceListScanner::requestScannedTypes (std::function<void (Types)> done)
{
    // Queued before the count rises, so the set finds its callback when it arrives.
    typeSetDones.push_back (std::move (done));
    ++typeSetsWanted;
    wanted.signal();
}

void DeviceListScanner::makeScannedTypes()
{
    auto types = std::make_shared<juce::OwnedArray<juce::AudioIODeviceType>>();

    if (makeTypes)
        makeTypes (*types);

    for (auto* type : *types)
    {
        platform::markLongWait ("a scan of audio devices");
        type->scanForDevices();
    }

    juce::MessageManager::callAsync ([this, types, flag = alive] {
        if (! flag->load() || typeSetDones.empty())
            return;

        auto done = std::move (typeSetDones.front());
        typeSetDones.pop_front();

        if (done)
            done (types);
    });
}

void DeviceListScanner::take (const juce::StringArray& newKeys, const juce::StringArray& newTypeNames, int covers)
{
    // The first scan counts as a change even when it finds nothing.
    const auto changed = ! scanned || newKeys != keys || newTypeNames != typeNames;
    keys = newKeys;
    typeNames = newTypeNames;
    scanned = true;
    covered = juce::jmax (covered, covers);
    ++scanCount;

    if (onScanned)
        onScanned (changed);
}

} // namespace tarvik
