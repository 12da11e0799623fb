// The phone remote: its PIN, its state text and its actions.
#include "mainwindow/MainComponent.h"

namespace tarvik
{

juce::String MainComponent::chooseRemotePin (const juce::String& storedText, bool& mustStore)
{
    // Only four ASCII digits make a PIN a phone can type: anything else
    // (other lengths, letters, which the server would drop and leave an
    // empty PIN nobody can match) is replaced and the new one stored.
    const auto isPin = storedText.length() == 4 && storedText.containsOnly ("0123456789");
    mustStore = ! isPin;
    return isPin ? storedText : RemoteServer::makeRandomPin();
}

juce::String MainComponent::getRemoteState()
{
    const juce::ScopedLock sl (stateLock);
    return stateText;
}

juce::var MainComponent::handleRemoteAction (const juce::var&)
{
    auto* answer = new juce::DynamicObject();
    answer->setProperty ("ok", false);
    answer->setProperty ("message", "This action isn't available yet.");
    return juce::var (answer);
}

void MainComponent::setRemoteEnabled (bool) {}

void MainComponent::performShowAction (const juce::String&, int, bool) {}

} // namespace tarvik
