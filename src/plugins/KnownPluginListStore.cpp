#include "plugins/KnownPluginListStore.h"

namespace tarvik
{

KnownPluginListStore::KnownPluginListStore (juce::KnownPluginList& l, juce::PropertiesFile& s) : list (l), settings (s)
{
    restore (list, settings);
    list.addChangeListener (this);
}

KnownPluginListStore::~KnownPluginListStore()
{
    list.removeChangeListener (this);
}

bool KnownPluginListStore::restore (juce::KnownPluginList& list, juce::PropertiesFile& settings)
{
    auto xml = settings.getXmlValue (settingsKey);

    if (xml == nullptr || ! xml->hasTagName ("KNOWNPLUGINS"))
        return false;

    list.recreateFromXml (*xml);
    return true;
}

void KnownPluginListStore::store (const juce::KnownPluginList& list, juce::PropertiesFile& settings)
{
    if (auto xml = list.createXml())
        settings.setValue (settingsKey, xml.get());

    settings.saveIfNeeded();
}

void KnownPluginListStore::changeListenerCallback (juce::ChangeBroadcaster*)
{
    store (list, settings);
}

} // namespace tarvik
