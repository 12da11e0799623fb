#include "routing/DeskGuide.h"

namespace tarvik
{
namespace
{
DeskGuideStep endToEndStep()
{
    return { "Check one channel end to end", endToEndCheckText() };
}

DeskGuideStep saveRoutingStep()
{
    return { "Save it", "Store a scene so the routing comes back next time." };
}
} // namespace

const juce::String& endToEndCheckText()
{
    static const juce::String text ("Put something you can't miss on channel 1 in Orvel Rack (an EQ with a big boost, "
                                    "say) and listen to channel 1 on the desk. Bypass it and the difference should go "
                                    "away. Do the same on your last channel.");
    return text;
}

DeskGuide getDeskGuide (const InterfaceInfo& info)
{
    if (info.kind == InterfaceKind::network && info.model == "SoundGrid")
        return makeSoundGridGuide();

    if (info.kind == InterfaceKind::network && info.brand.isEmpty())
        return makeDanteGuide();

    if (info.brand == "Behringer" && info.model == "X32")
        return makeX32CardGuide ("X32", "Behringer X32", "an X-USB, X-LIVE or X-DANTE card");

    if (info.brand == "Midas" && info.model == "M32")
        return makeX32CardGuide ("M32", "Midas M32", "a DN32-USB, DN32-LIVE or DN32-DANTE card");

    if (info.brand == "Behringer" && info.model == "WING")
        return makeWingGuide();

    if (info.brand == "Allen & Heath")
    {
        if (info.model == "SQ")
            return makeSqGuide();

        if (info.model == "Avantis" || info.model == "dLive")
            return makeAhCardGuide (info.model);

        return makeAhUsbGuide (info.model);
    }

    return makeGeneralGuide (info.displayName());
}

DeskGuide makeGeneralGuide (const juce::String& name)
{
    return { "general",
             "Set up " + name,
             "Orvel Rack takes channel N in on input N and sends it back on output N. On the desk, make each "
             "channel's signal go out to the computer and come back the same way.",
             { { "Match the sample rate", "Set Orvel Rack's audio settings to the desk's sample rate." },
               { "Send each channel to the computer",
                 "Patch each channel's insert send, or a direct out taken before the desk's processing, to the "
                 "computer output with the same number." },
               { "Take the processed sound back",
                 "Use the return with the same number as the channel's insert return, or as the channel's source." },
               endToEndStep(),
               saveRoutingStep() },
             "Switch the inserts out, or set the channel sources back to the desk's own inputs." };
}

DeskGuide makeSoundGridGuide()
{
    return { "SoundGrid",
             "Set up SoundGrid",
             "Orvel Rack uses the SoundGrid driver like any audio interface; the routing between the network and "
             "this computer is set in Waves SoundGrid Studio. Orvel Rack's plugins run on this computer, not on a "
             "SoundGrid server.",
             { { "Install the driver",
                 "Install Waves SoundGrid Studio, which includes the SoundGrid driver (Core Audio on Mac, ASIO on "
                 "Windows). Connect the computer's network port to the SoundGrid network (the desk's card or a "
                 "switch)." },
               { "Assign the devices",
                 "In SoundGrid Studio, assign the desk's SoundGrid card (WING: the WSG card) and this computer's "
                 "driver. Set the sample rate to the desk's, and the driver's channel count to what you need." },
               { "Route the desk to the computer and back",
                 "In SoundGrid Studio's patch page: the card's outputs 1, 2, 3 ... go to the driver's inputs 1, 2, "
                 "3 ...; the driver's outputs 1, 2, 3 ... go back to the card's inputs 1, 2, 3 ... Keep the network "
                 "buffer as small as stays clean." },
               { "Choose SoundGrid in Orvel Rack",
                 "Audio settings: choose the SoundGrid driver as the device. Orvel Rack's strips then hear the "
                 "card's channels." },
               { "Set up the desk",
                 "WING with a WSG card: Menu > Routing > Set up a WING over the network (its SoundGrid / Dante "
                 "card). Orvel Rack sends each mic out on the card and makes Orvel Rack each channel's Alt source. "
                 "Other desks: send each channel's insert or direct out to its card output and take the card input "
                 "with the same number back." },
               endToEndStep() },
             "WING: SETUP > Audio > Input Select > Main, or \"Desk only\" in Orvel Rack. Every channel goes back to "
             "its own mic." };
}

DeskGuide makeDanteGuide()
{
    return { "Dante",
             "Set up Dante",
             "Dante carries any desk. Orvel Rack's side is ready; the routing between the desk and this computer "
             "is set in Dante Controller.",
             { { "Channel count and rate",
                 "In Dante Virtual Soundcard, set the channel count to what you need (up to 64) and match the desk's "
                 "sample rate. Use a latency of 1 ms or more on a busy network." },
               { "Route the desk to the computer",
                 "In Dante Controller: the desk's Dante outputs 1, 2, 3 ... go to the soundcard's inputs 1, 2, 3 "
                 "...; the soundcard's outputs 1, 2, 3 ... go back to the desk's Dante inputs 1, 2, 3 ..." },
               { "On the desk",
                 "Send each channel's insert send (or direct out before processing) to its Dante output, and take "
                 "the Dante input with the same number back as the insert return or the channel's source." },
               endToEndStep() },
             "Switch the desk's inserts out, or set the channel sources back to the stagebox." };
}

DeskGuide makeAhCardGuide (const juce::String& model)
{
    return { "A&H card",
             "Set up the Allen & Heath " + model,
             "The " + model
                 + " reaches Orvel Rack through an I/O card (Dante, gigaACE or DX), used as each channel's insert. "
                   "Gain and the rest of the channel stay on the desk.",
             { { "Connect the card",
                 "With a Dante card: in Dante Controller, route the desk's card outputs 1, 2, 3 ... to Dante "
                 "Virtual Soundcard inputs 1, 2, 3 ..., and the soundcard's outputs back to the card's inputs. Match "
                 "the sample rate." },
               { "Put the card in each channel's insert",
                 "Select the channel, open Processing > Insert, and choose the card port with the same number as "
                 "both send and return. Switch the insert in." },
               endToEndStep(),
               { "Save it", "Store a scene so the inserts come back next time." } },
             "Switch the inserts out to go back to the desk's own sound." };
}

DeskGuide makeAhUsbGuide (const juce::String& model)
{
    return { "A&H",
             "Set up the Allen & Heath " + model,
             "USB sends each input to Orvel Rack, and the channels take the processed sound back from USB. Menu "
             "names differ between models; check them against the desk's manual.",
             { { "Set USB streaming up",
                 "In the desk's Setup > Audio / USB page, turn on USB streaming and note how many channels it "
                 "carries. Set Orvel Rack's audio settings to the desk's sample rate." },
               { "Send the inputs to USB",
                 "Patch USB sends 1, 2, 3 ... from the channel inputs (the insert send or a pre-processing point)." },
               { "Take the processed sound back",
                 "Use each channel's insert with USB as send and return if the desk offers it. Otherwise set the "
                 "channel's source to USB with the same number." },
               endToEndStep(),
               saveRoutingStep() },
             "Switch the inserts out, or set the channel sources back to Local." };
}

DeskGuide makeSqGuide()
{
    return { "SQ",
             "Set up the Allen & Heath SQ",
             "Orvel Rack sits in each channel's insert over USB-B (32 x 32). Preamps, gain and the rest of the "
             "channel stay on the desk exactly as they are.",
             { { "Turn on USB-B",
                 "SETUP > Audio > USB: choose USB-B. (SQ-Drive recording can't run at the same time.) The SQ runs at "
                 "96 kHz, so set Orvel Rack's audio settings to 96 kHz and the smallest buffer that stays clean." },
               { "Put USB in each channel's insert",
                 "Select channel 1, open Processing > Insert, and choose USB 1 as both send and return. Switch the "
                 "insert in. Do the same for each channel you want: channel 2 = USB 2 and so on, up to 32." },
               { "Check the meters", "Every channel with its insert in should show signal on its meter in Orvel Rack." },
               endToEndStep(),
               { "Save it", "Store a scene (and save the show) so the inserts come back next time." } },
             "The inserted channels go quiet: switch their inserts out (Processing > Insert) to go back to the "
             "desk's own sound." };
}

DeskGuide makeWingGuide()
{
    return { "WING",
             "Set up the Behringer WING",
             "USB sends each preamp to Orvel Rack. Each channel keeps its mic as the Main source and gets Orvel Rack "
             "as its Alt source, so one switch takes every channel through Orvel Rack and back. Or connect the "
             "WING's network port and let Orvel Rack do all of this: Menu > Routing > Set up a WING over the "
             "network.",
             { { "Match the sample rate",
                 "Check the WING's sample rate in SETUP and set Orvel Rack's audio settings to the same (48 kHz is "
                 "usual)." },
               { "Send the preamps to USB",
                 "ROUTING > Outputs > USB: USB 1, 2, 3 ... = LCL 1, 2, 3 ... (or A 1, 2, 3 ... from an AES50 "
                 "stagebox). Pick the raw inputs, never channels or USB itself: that makes a feedback loop." },
               { "Check the meters",
                 "Set gains as normal. Every channel in Orvel Rack should show signal on its meter." },
               { "Give each channel Orvel Rack as its Alt source",
                 "Select the channel, then Home > Input. Leave Main on the mic (LCL or A). Set Alt to USB with the "
                 "same number: channel 1 = USB 1, channel 2 = USB 2 and so on." },
               { "Switch to the Alt sources",
                 "SETUP > Audio > Input Select: choose Alt. Every channel with an Alt source now listens to Orvel "
                 "Rack." },
               endToEndStep(),
               { "Save it", "Save a snapshot so the sources and USB routing come back with the show." } },
             "SETUP > Audio > Input Select back to Main. Every channel returns to its mic straight away." };
}

DeskGuide makeX32CardGuide (const juce::String& id, const juce::String& fullName, const juce::String& cardText)
{
    return { id,
             "Set up the " + fullName,
             "The card sends each preamp to Orvel Rack, and the desk's channels listen to the card instead of the "
             "preamps. Works with "
                 + cardText
                 + ". Or connect the desk's network port and let Orvel Rack do all of this: Menu > Routing > Set up "
                   "an X32 / M32 over the network.",
             { { "Set the card to 32 x 32",
                 "SETUP > Card: choose 32 In / 32 Out. Check the sample rate in SETUP > Config and set Orvel Rack's "
                 "audio settings to the same rate (48 kHz or 44.1 kHz)." },
               { "Send the preamps to the card",
                 "ROUTING > Card Out: Card 1-8 = Local 1-8, Card 9-16 = Local 9-16, Card 17-24 = Local 17-24, Card "
                 "25-32 = Local 25-32. With a stagebox (S16, S32, DL16) pick AES50-A 1-8 and so on instead. Only pick "
                 "inputs here, never Card or Aux In: that makes a feedback loop." },
               { "Set your gains and check the meters",
                 "Set preamp gains as normal. Every channel in Orvel Rack should now show signal on its meter." },
               { "Take the processed sound back",
                 "ROUTING > Inputs (called Home on older firmware): Inputs 1-8 = Card 1-8, 9-16 = Card 9-16, 17-24 = "
                 "Card 17-24, 25-32 = Card 25-32. Leave any block on Local that you don't want through Orvel Rack. "
                 "Then turn a channel's GAIN knob and watch Orvel Rack's meter: if it no longer moves, set gain from "
                 "SETUP > Preamps or the editor app instead." },
               endToEndStep(),
               { "Save both routings",
                 "LIBRARY > Routing: save this as \"Orvel Rack\". Set Inputs back to Local, save that as \"Desk "
                 "only\", then load \"Orvel Rack\" again. Save your scene too." } },
             "Recall the \"Desk only\" routing preset (or ROUTING > Inputs back to Local). Every channel goes back to "
             "its preamp, dry, straight away." };
}

} // namespace tarvik
