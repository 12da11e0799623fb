// Per-channel properties edited from small menus: the vocal-focus role and
// dips of the channel menu's focus control, and the channel colours of the
// swatches, the channel menu and the colour-by-name command.
#include "mainwindow/Channels.h"

#include "engine/AudioEngine.h"
#include "mainwindow/RouteBanner.h"
#include "routing/StripColours.h"
#include "telemetry/Session.h"
#include "views/ChannelStripView.h"

namespace tarvik
{
namespace
{
// Builds the vocal-focus menu and carries out its answer, and writes channel colours from the
// swatches, the channel menu or the channel names. The focus answer comes back as one number whose
// range tells role, switch or dip apart, so the ids given while building the menu and the tests in
// applyVocalFocusChoice have to change together. Roles and colours are written straight into the
// engine's channel records, and the window is told to redraw afterwards. A colour given to a
// stereo channel is also written to its partner at the next index.
constexpr int leadDips[] = { 3, 5, 8, 12 };
constexpr int voicesDips[] = { 0, 2, 3, 5 };
constexpr int colourBannerSeconds = 10;
constexpr int focusNoteItem = 30; // the disabled closing line

const char* roleName (int role)
{
    switch (role)
    {
        case roleLead: return "Lead";
        case roleVoice: return "Voice";
        case roleInstrument: return "Instrument";
        case roleOther: return "Other";
        case roleNeverDips: return "Never dips";
        // Covers roleAuto and any value not listed above.
        default: return "Auto";
    }
}
} // namespace

void Channels::showVocalFocusMenu (int channel, juce::Component* anchor)
{
    if (channel < 0 || channel >= engine::numChannels)
        return;

    std::vector<int> targets;

    // Takes the selection as it stands, unlike getCommandChannels, which leaves out channels
    // without a strip. The count in the header follows from this list.
    if (host.channelSelection().contains (channel) && host.channelSelection().size() >= 2)
        for (const auto c : host.channelSelection())
            targets.push_back (c);
    else
        targets.push_back (channel);

    const auto& ch = *engine.channels[channel];
    const auto chosen = ch.focus;

    juce::PopupMenu menu;
    menu.addSectionHeader ((targets.size() == 1 ? ch.name : juce::String ((int) targets.size()) + " channels")
                           + ": vocal focus (Main L/R only)");
    // The role in brackets is what the name gives now, worked out afresh on opening, so the user
    // sees what Auto would mean before choosing it.
    menu.addItem (1, juce::String ("Auto: from the name (") + roleName (classifyChannelRole (ch.name)) + ")", true,
                  chosen == roleAuto);

    const char* const roleTexts[] = { "Lead: the pastor, the lead voice. Everything else dips under it",
                                      "Voice: BVs, choir. The instruments dip under them",
                                      "Instrument: band, keys, drums. Dips under the voices",
                                      "Other: dips under the lead only", "Never dips" };

    // Relies on the roles being consecutive from roleLead, with one text each in the same order.
    // Ids are the role plus one because 0 means a dismissed menu.
    for (int role = roleLead; role <= roleNeverDips; ++role)
        menu.addItem (role + 1, roleTexts[role - 1], true, chosen == role);

    menu.addSeparator();
    menu.addItem (focusOnItem, "Vocal focus on (whole session)", true, engine.focusOn.load());

    juce::PopupMenu lead;
    // The stored level is a float, so it is rounded before comparing: 4.8 ticks "5 dB", while 4
    // ticks nothing.
    const auto leadDb = juce::roundToInt (engine.focusLeadDb.load());

    for (const auto dB : leadDips)
        lead.addItem (leadDipItemBase + dB, juce::String (dB) + " dB", true, leadDb == dB);

    menu.addSubMenu ("Everything dips under the lead by", lead);

    juce::PopupMenu voices;
    const auto voicesDb = juce::roundToInt (engine.focusVoicesDb.load());

    for (const auto dB : voicesDips)
        voices.addItem (voicesDipItemBase + dB, dB == 0 ? juce::String ("Not at all") : juce::String (dB) + " dB", true,
                        voicesDb == dB);

    menu.addSubMenu ("The instruments dip under the voices by", voices);

    menu.addSeparator();
    menu.addItem (focusNoteItem, "Only Orvel Rack's Main L/R and groups dip. What goes back to the desk is untouched.", false);

    juce::WeakReference<Channels> safeThis (this);
    auto onResult = [safeThis, targets] (int result) {
        if (safeThis != nullptr)
            safeThis->applyVocalFocusChoice (result, targets);
    };

    host.showCommandMenu (std::move (menu), anchor, std::move (onResult));
}

void Channels::applyVocalFocusChoice (int itemId, const std::vector<int>& targets)
{
    if (itemId <= 0)
        return;

    // Role ids end at roleNeverDips + 1 and must stay below focusOnItem, or the last roles would
    // flip the switch or be taken for it.
    if (itemId <= roleNeverDips + 1)
    {
        for (const auto c : targets)
            if (c >= 0 && c < engine::numChannels)
                engine.channels[c]->focus = itemId - 1;
    }
    else if (itemId == focusOnItem)
    {
        engine.focusOn.store (! engine.focusOn.load());
    }
    else if (itemId >= voicesDipItemBase)
    {
        engine.focusVoicesDb.store ((float) (itemId - voicesDipItemBase));
    }
    else if (itemId >= leadDipItemBase)
    {
        engine.focusLeadDb.store ((float) (itemId - leadDipItemBase));
    }

    orvel::telemetry::Session::countFeature ("focus_change");
    // Runs after the writes above, so the mixer works out the roles from the new choices.
    engine.mixer().refreshChannelRoles();
    host.refreshStrips();
}

//==============================================================================
juce::uint32 Channels::selectionAnchorColour() const
{
    const auto anchor = host.selectionAnchor();

    // Before the strips are first built the count is -1, and the anchor may point at no channel;
    // both give 0.
    if (anchor < 0 || anchor >= engine::numChannels || host.stripChannelCount() <= 0)
        return 0;

    return engine.channels[anchor]->colour;
}

void Channels::setSelectionColour (juce::uint32 colour)
{
    juce::Array<int> channels;

    for (const auto c : host.channelSelection())
        channels.add (c);

    // The anchor can itself be out of range; the bounds check in the loop then skips it and
    // nothing is coloured.
    if (channels.isEmpty())
        channels.add (host.selectionAnchor());

    for (const auto c : channels)
    {
        if (c < 0 || c >= engine::numChannels)
            continue;

        auto& ch = *engine.channels[c];
        ch.colour = colour;

        // The last channel has no next index, so the bound keeps the partner write inside the
        // array.
        if (ch.stereo.load() && c < engine::numChannels - 1)
            engine.channels[c + 1]->colour = colour;

        // A selected channel without a strip still gets its colour; there is just nothing to
        // repaint.
        if (auto* strip = host.findChannelStrip (c))
            strip->repaint();
    }

    host.refreshChainList();
    host.repaintColours();
}

void Channels::colourAllByName()
{
    orvel::telemetry::Session::countFeature ("colour_by_name");
    int coloured = 0, unmatched = 0;

    // Goes through the strips and not the channel records, so a stereo pair is judged by its
    // visible half's name and counted once.
    for (auto* strip : host.channelStrips())
    {
        const auto c = strip->getChannelIndex();
        auto& ch = *engine.channels[c];

        if (const auto colour = colourForName (ch.name))
        {
            ch.colour = colour->getARGB();

            if (ch.stereo.load() && c < engine::numChannels - 1)
                engine.channels[c + 1]->colour = ch.colour;

            ++coloured;
        }
        else
        {
            // A name that gives no colour leaves the channel's present colour alone, so colours
            // set by hand survive there.
            ++unmatched;
        }

        strip->repaint();
    }

    host.repaintColours();

    const auto detail = unmatched == 0
                            ? juce::String ("Vocals red, speech pink, drums orange, bass yellow, guitars green, keys blue, "
                                            "playback violet, FX teal.")
                            : juce::String (unmatched)
                                  + " names didn't say what they are; colour those with the swatches above the strips.";
    banner.show (RouteBanner::good, "Coloured " + juce::String (coloured) + " channels by name", detail, {},
                 colourBannerSeconds);
}

} // namespace tarvik
