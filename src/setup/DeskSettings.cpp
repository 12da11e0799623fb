#include "setup/DeskSettings.h"

#include "desks/DeskFactory.h"
#include "desks/WingIds.h"
#include "desks/X32Ids.h"

namespace tarvik
{

namespace
{
constexpr const char* familyKey = "remote.family";
constexpr const char* switchDeskKey = "remote.switchDesk";
constexpr int maxAddressLength = 45;

SwitchDesk cleaned (SwitchDesk desk)
{
    desk.family = remote::cleanDeskText (desk.family);
    desk.key = remote::cleanDeskText (desk.key);
    desk.ip = remote::cleanDeskText (desk.ip, maxAddressLength);
    desk.id = remote::cleanDeskText (desk.id);
    desk.name = remote::cleanDeskText (desk.name);
    return desk;
}
} // namespace

juce::String getDeskFamily (const juce::PropertySet& settings)
{
    return settings.getValue (familyKey, "WING");
}

juce::String serialKeyPart (const juce::String& serial)
{
    juce::String part;

    for (auto p = serial.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        const auto control = c < 0x20 || (c >= 0x7f && c <= 0x9f);

        if (c == '.' || c == '%' || control)
            part << "%" << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
        else
            part << juce::String::charToString (c);
    }

    return part;
}

juce::String originalRoutingKey (const juce::String& deskKey, const juce::String& serial)
{
    return deskKey + ".original2." + serialKeyPart (serial);
}

juce::ValueTree savedDeskRouting (const juce::PropertySet& settings, const juce::String& deskKey, const juce::String& serial)
{
    const auto text = settings.getValue (originalRoutingKey (deskKey, serial)).trim();
    juce::XmlDocument document (text);
    const auto xml = document.getDocumentElement();

    // The parser forgives a value cut short; a cut one is no routing here.
    if (xml == nullptr || document.getLastParseError().isNotEmpty() || ! text.endsWithChar ('>'))
        return {};

    const auto& type = deskKey == "x32" ? remote::x32ids::X32Routing : remote::wingids::WingRouting;
    auto tree = juce::ValueTree::fromXml (*xml);
    return tree.hasType (type) ? tree : juce::ValueTree();
}

juce::String lastChannelKey (const juce::String& deskKey, const juce::String& serial)
{
    return deskKey + ".lastChannel2." + serialKeyPart (serial);
}

bool SwitchDesk::isValid() const
{
    return family.isNotEmpty() && ip.isNotEmpty() && key == remote::makeDesk (family)->getKey();
}

SwitchDesk readSwitchDesk (const juce::PropertySet& settings)
{
    const auto xml = juce::parseXML (settings.getValue (switchDeskKey));

    if (xml == nullptr || ! xml->hasTagName ("SwitchDesk"))
        return {};

    auto desk = cleaned ({ xml->getStringAttribute ("family"), xml->getStringAttribute ("key"),
                           xml->getStringAttribute ("ip"), xml->getStringAttribute ("id"),
                           xml->getStringAttribute ("name") });
    return desk.isValid() ? desk : SwitchDesk {};
}

void writeSwitchDesk (juce::PropertySet& settings, const SwitchDesk& record)
{
    const auto desk = cleaned (record);
    juce::XmlElement xml ("SwitchDesk");
    xml.setAttribute ("family", desk.family);
    xml.setAttribute ("key", desk.key);
    xml.setAttribute ("ip", desk.ip);
    xml.setAttribute ("id", desk.id);
    xml.setAttribute ("name", desk.name);
    settings.setValue (switchDeskKey, xml.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
}

void clearSwitchDesk (juce::PropertySet& settings)
{
    settings.removeValue (switchDeskKey);
}

SwitchDesk findSwitchDesk (const juce::PropertySet& settings)
{
    if (auto record = readSwitchDesk (settings); record.isValid())
        return record;

    SwitchDesk desk;
    desk.family = getDeskFamily (settings);
    const auto driver = remote::makeDesk (desk.family);
    desk.key = driver->getKey();
    desk.ip = settings.getValue (desk.key + ".ip");
    desk.id = settings.getValue (desk.key + ".serial");
    desk.name = settings.getValue (desk.key + ".name", driver->getName());
    desk = cleaned (desk);

    if (desk.name.isEmpty())
        desk.name = driver->getName();

    return desk;
}

} // namespace tarvik
