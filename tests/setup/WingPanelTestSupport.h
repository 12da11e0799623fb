#pragma once

#include "desks/DeskDiscovery.h"
#include "desks/testdesk/TestDesk.h"
#include "setup/WingPanel.h"

#include <map>

namespace tarvik::test
{

/** A network where no desk answers and nothing is sent: the panel's search
    ends at once in choosing. */
inline WingPanel::Network quietNetwork()
{
    WingPanel::Network network;
    network.discover = [] (const remote::Desk&, int, const juce::String&) { return std::vector<remote::DeskFound>(); };
    return network;
}

/** Discovery aimed at test desks on loopback instead of broadcast: each desk
    is asked on its own port, the typed address standing in for the
    broadcast only when withTypedAddress and the address is not empty. A
    found desk is read on the port of the test desk that answered with its
    id. */
inline WingPanel::Network loopbackNetwork (std::vector<const TestDesk*> desks, std::map<juce::String, int> portById,
                                           bool onlyTypedAddress = false)
{
    WingPanel::Network network;
    network.discover = [desks, onlyTypedAddress] (const remote::Desk& driver, int, const juce::String& typed)
    {
        std::vector<remote::DiscoveryTarget> targets;
        for (const auto* d : desks)
            if (! onlyTypedAddress || typed.isNotEmpty())
                targets.push_back ({ onlyTypedAddress ? typed : d->getIp(), d->getPort() });

        if (targets.empty())
            return std::vector<remote::DeskFound>();

        return driver.getKey() == "x32" ? remote::discoverX32sAt (targets, 300) : remote::discoverWingsAt (targets, 300);
    };
    network.portOf = [portById] (const remote::DeskFound& found)
    {
        const auto it = portById.find (found.id);
        return it != portById.end() ? it->second : 1;
    };
    return network;
}

} // namespace tarvik::test
