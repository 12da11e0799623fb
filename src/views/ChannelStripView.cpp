/*
 * Shows one engine channel as a strip of controls and writes the user's edits back to it. The
 * channel record is the shared state: control callbacks store into its fields and, for edits that
 * concern the selection or other views, then tell MixerActions. In the other direction the refresh
 * methods copy the record into the controls without notification, so showing a value never counts
 * as an edit. Peaks and the mute, solo and arm states are picked up by pollMeters, which has to be
 * called repeatedly. The controls must be built before the first refresh, and a button text that
 * affects the layout must be set before resized measures it.
 */
#include "views/ChannelStripView.h"

#include "engine/AudioEngine.h"
#include "telemetry/Session.h"
#include "ui/Skins.h"
#include "ui/Theme.h"
#include "ui/Typefaces.h"
#include "views/LevelLaws.h"
#include "views/StripDrawing.h"

namespace tarvik
{
namespace
{
    // The text is not ASCII, which juce::String's plain char constructor expects, so it goes
    // through fromUTF8.
    const juce::String arrow = juce::String::fromUTF8 ("\xe2\x86\x92 ");
    constexpr float dimmedAlpha = 0.3f;
    constexpr auto faderTooltip = "Fader. Double-click for 0 dB. Click the number below to type a value.";

    juce::Font buttonTextFont() { return orvelui::skinFont (1, 9.5f); }

    void drawCaptionText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Justification j)
    {
        g.setColour (Theme::textMuted);
        orvelui::drawTrackedText (g, text, area.toFloat(), orvelui::skinFont (1, 9.0f), 0.12f, j);
    }
}

// The channel is held by reference, so index must name an existing channel and the engine must
// outlive the strip. The first refresh already asks actions for the mix target, so actions has to
// be usable during construction.
ChannelStripView::ChannelStripView (AudioEngine& engineToUse, int index, MixerActions& actionsToUse)
    : engine (engineToUse), channel (*engineToUse.channels[index]), channelIndex (index), actions (actionsToUse)
{
    build();
    refreshRouting();
}

ChannelStripView::~ChannelStripView()
{
    // Pairs with addMouseListener in build. The destructor body runs while the label member still
    // exists.
    nameLabel.removeMouseListener (this);
}

void ChannelStripView::build()
{
    // An opaque component promises to cover all its bounds, because JUCE does not paint what lies
    // behind it. The drawing is also kept in an image, so a change to anything paint reads shows
    // only after a repaint.
    setOpaque (true);
    setBufferedToImage (true);

    widthButton.setTooltip ("Mono or stereo. Stereo uses this input and the next one as left and right.");
    widthButton.setColour (juce::TextButton::buttonColourId, Theme::controlHigh);
    widthButton.setColour (juce::TextButton::textColourOffId, Theme::textDim);
    widthButton.getProperties().set ("smallFont", true);
    // The button does not change its own text or colour here. Both come from channel.stereo when
    // refreshWidthAndInput runs.
    widthButton.onClick = [this] { actions.makeStereo (channelIndex); };
    addAndMakeVisible (widthButton);

    inputButton.getProperties().set ("compact", true);
    inputButton.setColour (juce::TextButton::buttonColourId, Theme::well);
    inputButton.onClick = [this] { actions.showChannelInputMenu (channelIndex, &inputButton); };
    addAndMakeVisible (inputButton);

    outputButton.setTooltip ("Where this channel goes: Main L/R or a group, and/or straight to an interface output");
    outputButton.getProperties().set ("compact", true);
    outputButton.onClick = [this] { actions.showChannelOutputMenu (channelIndex, &outputButton); };
    addAndMakeVisible (outputButton);

    focusButton.setTooltip ("Vocal focus (Orvel Rack's Main L/R mix only): Lead (the pastor) on top, the voices next, the band under them");
    focusButton.getProperties().set ("compact", true);
    focusButton.onClick = [this] { actions.showVocalFocusMenu (channelIndex, &focusButton); };
    addAndMakeVisible (focusButton);

    nameLabel.setFont (orvelui::skinFont (2, 12.0f));
    nameLabel.setColour (juce::Label::textColourId, Theme::text);
    nameLabel.setColour (juce::Label::backgroundWhenEditingColourId, Theme::well);
    nameLabel.setColour (juce::Label::textWhenEditingColourId, Theme::text);
    nameLabel.setColour (juce::Label::outlineWhenEditingColourId, Theme::accent);
    nameLabel.setBorderSize (juce::BorderSize<int> (0, 2, 0, 2));
    // The arguments are single click, double click and whether losing focus discards the text:
    // only a double-click edits, and clicking elsewhere keeps what was typed.
    nameLabel.setEditable (false, true, false);
    nameLabel.setTooltip ("Click to select (Cmd/Ctrl-click or Shift-click to select several). Double-click to rename. "
                          "Right-click for routing and colour.");
    // A press on the label goes to the label and not to its parent, so the strip listens in order
    // to get it in its own mouseDown. The false leaves out the label's children, such as an open
    // text editor.
    nameLabel.addMouseListener (this, false);
    nameLabel.onTextChange = [this] { rename (nameLabel.getText()); };
    addAndMakeVisible (nameLabel);

    setupKnob (trimKnob, -24.0, 24.0, 0.1, *this);
    trimKnob.setTooltip ("Trim (digital input gain). Double-click for 0 dB.");
    trimKnob.getProperties().set ("helpTitle", "Trim");
    trimKnob.textFromValueFunction = [] (double dB) { return dbText ((float) dB); };
    // Runs for a drag and for a typed value alike, since commitDb sets the knob with a
    // notification. Unlike the fader, this callback reports nothing to actions, so a trim edit
    // stays with this channel.
    trimKnob.onValueChange = [this] {
        channel.trimDb.store ((float) trimKnob.getValue());
        updateValueLabels();
    };

    setupKnob (panKnob, -1.0, 1.0, 0.01, *this);
    panKnob.setColour (juce::Slider::rotarySliderFillColourId, Theme::textQuiet);
    panKnob.setTooltip ("Pan. Double-click to centre.");
    panKnob.getProperties().set ("helpTitle", "Pan");
    panKnob.textFromValueFunction = [] (double pan) { return panText ((float) pan); };
    // As with trim, the new pan is stored in this channel alone.
    panKnob.onValueChange = [this] {
        channel.pan.store ((float) panKnob.getValue());
        updateValueLabels();
    };

    styleValueLabel (trimValue, 12.0f);
    trimValue.setJustificationType (juce::Justification::centred);
    trimValue.setTooltip ("Click to type a trim value in dB");
    trimValue.onCommit = [this] (const juce::String& text) { return commitDb (text, trimKnob, 24.0f); };
    addAndMakeVisible (trimValue);

    styleValueLabel (panValue, 12.0f);
    panValue.setJustificationType (juce::Justification::centred);
    panValue.setTooltip ("Click to type a pan value: C, L30, R100");
    panValue.onCommit = [this] (const juce::String& text) {
        float pan = 0.0f;
        const auto ok = parsePanText (text, pan);

        // Setting the knob runs its onValueChange, which does the store, so there is one path into
        // channel.pan.
        if (ok)
            panKnob.setValue (pan, juce::sendNotificationSync);

        // Needed even after a successful parse: the slider sends no notification when the typed
        // pan equals its present value, and refused text never reaches the slider. In both cases
        // this puts the record's value back in the box.
        updateValueLabels();
        return ok;
    };
    addAndMakeVisible (panValue);

    setupFaderRange (fader);
    fader.setTooltip ("Fader. Double-click for 0 dB. Click the number below to type a value. Moves every selected channel together.");
    fader.onValueChange = [this] { faderMoved(); };
    addAndMakeVisible (fader);

    meterL.setBackground (Theme::panelHigh);
    meterR.setBackground (Theme::panelHigh);
    addAndMakeVisible (meterL);
    addAndMakeVisible (meterR);

    styleValueLabel (levelValue, 12.0f);
    levelValue.setTooltip ("Click to type a level in dB (e.g. -6, +3, -inf)");
    // Through the fader, so a typed level moves the selection as a drag would.
    levelValue.onCommit = [this] (const juce::String& text) { return commitDb (text, fader, 10.0f); };
    addAndMakeVisible (levelValue);

    styleToggle (fxButton, orvelui::shown (0xff1f5c59), Theme::green);
    fxButton.setTooltip ("Turn all plugins on this channel on or off");
    fxButton.onClick = [this] {
        // The button is lit while the plug-ins run and fxOff holds the opposite, hence the
        // negation. The store has to come first because refreshInserts reads fxOff back into the
        // button.
        channel.chain.fxOff.store (! fxButton.getToggleState());
        engine.mixer().updateLatencyCompensation();
        refreshInserts();
        actions.chainsChanged (channelIndex);
    };
    addAndMakeVisible (fxButton);

    styleToggle (muteButton, Theme::danger, juce::Colour (0xffffffff));
    muteButton.setTooltip ("Mute. With several channels selected (Shift- or Cmd/Ctrl-click the strips), one click mutes them all.");
    // The strip writes its own channel first and then reports the resulting state, not a request
    // to flip, together with the flag it belongs to. Solo and arm below work the same way.
    muteButton.onClick = [this] {
        const auto on = muteButton.getToggleState();
        channel.mute.store (on);
        actions.channelToggled (channelIndex, MixerActions::muteFlag, on);
    };
    addAndMakeVisible (muteButton);

    styleToggle (soloButton, Theme::warn, Theme::onAccent);
    soloButton.setTooltip ("Solo (affects the main mix only, never the monitor buses). With several channels selected, "
                           "one click solos them all.");
    soloButton.onClick = [this] {
        const auto on = soloButton.getToggleState();
        channel.solo.store (on);
        actions.channelToggled (channelIndex, MixerActions::soloFlag, on);
    };
    addAndMakeVisible (soloButton);

    styleToggle (armButton, Theme::danger, juce::Colour (0xffffffff));
    armButton.setTooltip ("Record this channel's input as its own file in a multitrack recording (REC in the top bar). "
                          "A stereo channel makes one stereo file. With several channels selected, one click arms them all.");
    armButton.getProperties().set ("helpTitle", "Arm for recording");
    armButton.onClick = [this] {
        const auto on = armButton.getToggleState();
        channel.armed.store (on);

        // Counts only a click that arms this strip. Disarming is not counted, and a state that
        // arrives through pollMeters does not run this callback.
        if (on)
            orvel::telemetry::Session::countFeature ("channel_arm");

        actions.channelToggled (channelIndex, MixerActions::armFlag, on);
    };
    addAndMakeVisible (armButton);

    // All numSlots rows are created once and owned by the array. Changing the number of shown rows
    // only hides, shows and moves them in resized.
    for (int i = 0; i < ChannelStripLayout::numSlots; ++i)
        addAndMakeVisible (slots.add (new InsertSlotView (channelIndex, i, &actions)));

    // Over everything: a right-click anywhere but on a loaded slot opens the channel menu.
    catcher.passThrough = [this] (juce::Point<int> point) {
        // The catcher covers the strip from its origin, so its point can be compared with the
        // slots' bounds directly. The visibility test matters because resized does not move hidden
        // slots: they keep their old bounds, which may now lie under another part.
        for (auto* slot : slots)
            if (slot->isVisible() && slot->getState() == InsertSlotView::loaded && slot->getBounds().contains (point))
                return true;

        return false;
    };
    catcher.onRightClick = [this] (const juce::MouseEvent&) { openChannelMenu(); };
    // Must stay the last child added, as JUCE puts later children in front of earlier ones.
    addAndMakeVisible (catcher);
}

//==============================================================================
bool ChannelStripView::commitDb (const juce::String& text, juce::Slider& slider, float maxDb)
{
    // Shared by the trim and level boxes. The parsed number goes through the slider, so its
    // onValueChange does the storing and reporting, and the return value tells the box whether the
    // text was understood.
    float dB = 0.0f;
    const auto ok = parseDbText (text, dB);

    // Clamps rather than refuses: with the fader's maxDb of 10, a parsed 15 becomes 10, and a
    // number under the slider's minimum becomes that minimum. maxDb must not be below the minimum,
    // or jlimit has no valid range.
    if (ok)
        slider.setValue (juce::jlimit ((float) slider.getMinimum(), maxDb, dB), juce::sendNotificationSync);

    // Also runs after refused text or an unchanged value, where no slider callback has refreshed
    // the boxes.
    updateValueLabels();
    return ok;
}

void ChannelStripView::rename (const juce::String& text)
{
    const auto trimmed = text.trim();
    // A name of nothing but spaces falls back to the channel's number counted from 1: index 4
    // gives "Input 5".
    channel.name = trimmed.isNotEmpty() ? trimmed : "Input " + juce::String (channelIndex + 1);
    // The label gets the stored name, so trimming and the fallback become visible. Without
    // notification, this does not call rename again.
    nameLabel.setText (channel.name, juce::dontSendNotification);
    actions.chainsChanged (channelIndex);
}

std::atomic<float>& ChannelStripView::levelTarget()
{
    // Asks actions each time instead of using the mixTarget field. Target 2 gives sends[2], and -1
    // or a number past the last bus gives the channel's own fader level. After the target changes,
    // refreshMixTarget must run before the next drag, or the fader and lastLevel still describe
    // the previous level.
    const auto target = actions.getMixTarget();
    return target >= 0 && target < engine::numBuses ? channel.sends[target] : channel.faderDb;
}

void ChannelStripView::faderMoved()
{
    const auto v = (float) fader.getValue();
    // The step since the last known level, so other channels can be moved by the same amount and
    // keep their offsets: from -10 to -7 dB the delta is 3.
    const auto delta = v - lastLevel;
    // Has to follow each move, or the next delta would count this one again. Code that moves the
    // fader silently must set lastLevel as well, as refreshMixTarget does.
    lastLevel = v;
    levelTarget().store (v);
    updateValueLabels();
    actions.channelFaderMoved (channelIndex, delta);
}

void ChannelStripView::openChannelMenu()
{
    // A right-click on a channel that is already selected leaves a multiple selection as it is.
    // Otherwise this channel is selected first, with 0 for no modifier keys.
    if (! actions.isChannelSelected (channelIndex))
        actions.selectChannel (channelIndex, 0);

    actions.showChannelMenu (channelIndex, &nameLabel);
}

void ChannelStripView::mouseDown (const juce::MouseEvent& e)
{
    // Tested before the left button because on macOS a Ctrl-click is a left press that counts as a
    // popup click.
    if (e.mods.isPopupMenu())
    {
        openChannelMenu();
        return;
    }

    // The raw modifier flags go along, so that actions can tell a plain click from a Shift- or
    // Cmd/Ctrl-click.
    if (e.mods.isLeftButtonDown())
        actions.selectChannel (channelIndex, e.mods.getRawFlags());
}

//==============================================================================
void ChannelStripView::setSelected (bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;

    selected = shouldBeSelected;
    // The meters hold a background colour of their own, so it has to change together with the card
    // that paint draws.
    const auto background = selected ? Theme::control : Theme::panelHigh;
    meterL.setBackground (background);
    meterR.setBackground (background);
    repaint();
}

void ChannelStripView::setInsertRows (int rows)
{
    if (rows != insertRows)
    {
        insertRows = rows;
        // The strip's size is unchanged, so JUCE would not call this by itself. The layout limits
        // rows to the available slots.
        resized();
    }
}

int ChannelStripView::getNumInserts() const
{
    return channel.chain.getNumSlots();
}

//==============================================================================
void ChannelStripView::refreshRouting()
{
    // Forces the next pollMeters to set the focus button again. refreshFocusButton compares only
    // role and dip, so switching the focus on or off while the dip is 0 would look unchanged
    // without this reset.
    lastRole = -1;
    // Comes early because it lays the strip out again, and refreshMixTarget below repaints an area
    // taken from that layout.
    refreshWidthAndInput();
    refreshOutput();

    // Setting a label's text closes its editor: a rename under way stays open.
    if (! nameLabel.isBeingEdited())
        nameLabel.setText (channel.name, juce::dontSendNotification);

    // With a notification, the knob's callback would store the value it was just given back into
    // the channel, as if the user had moved it.
    trimKnob.setValue (channel.trimDb.load(), juce::dontSendNotification);
    panKnob.setValue (channel.pan.load(), juce::dontSendNotification);
    muteButton.setToggleState (channel.mute.load(), juce::dontSendNotification);
    soloButton.setToggleState (channel.solo.load(), juce::dontSendNotification);
    armButton.setToggleState (channel.armed.load(), juce::dontSendNotification);

    refreshMixTarget();
    refreshInserts();
    repaint();
}

void ChannelStripView::refreshWidthAndInput()
{
    const auto stereo = channel.stereo.load();
    widthButton.setButtonText (stereo ? "STEREO" : "MONO");
    widthButton.setTooltip (stereo ? "Stereo: this channel uses two inputs as left and right. Click for mono."
                                   : "Mono. Click to make this channel stereo (it pairs with the next input).");
    widthButton.setColour (juce::TextButton::buttonColourId, stereo ? orvelui::shown (0xff3a2e12) : Theme::controlHigh);
    widthButton.setColour (juce::TextButton::textColourOffId, stereo ? Theme::accentLight : Theme::textDim);
    meterR.setVisible (stereo);

    // A negative input means automatic, where the channel takes the input with its own index. n
    // counts from 0 and getPhysicalInputNumber turns it into the number shown.
    const auto automatic = channel.input.load() < 0;
    const auto n = automatic ? channelIndex : channel.input.load();
    const auto deviceInputs = engine.numInputs.load();

    if (stereo)
        inputButton.setButtonText ("IN " + juce::String (engine.deviceLabels().getPhysicalInputNumber (n)) + "-"
                                   + juce::String (engine.deviceLabels().getPhysicalInputNumber (n + 1)));
    else
        inputButton.setButtonText ("IN " +
                                   juce::String (engine.deviceLabels().getPhysicalInputNumber (n)).paddedLeft ('0', 2));

    juce::Colour colour;

    // Checked before the other cases, because a channel set to no input still has an input number.
    // It replaces the text set above.
    if (channel.noInput.load())
    {
        inputButton.setButtonText ("NO IN");
        colour = Theme::textMuted;
        inputButton.setTooltip ("No input: this channel hears nothing. Its plug-ins, name and routing stay. "
                                "Click to give it an input again.");
    }
    else if ((stereo ? n + 1 : n) >= deviceInputs)
    {
        // A stereo channel needs n + 1 to exist too. With 8 device inputs, n = 7 is fine in mono
        // (7 < 8) but lands here in stereo (8 >= 8).
        colour = Theme::warn;
        inputButton.setTooltip ("Your interface has " + juce::String (deviceInputs)
                                + " inputs, so this channel has no input yet. Click to choose one, or add inputs on "
                                  "the interface (for Dante: Dante Controller / Dante Virtual Soundcard).");
    }
    else if (automatic)
    {
        colour = Theme::textDim;
        inputButton.setTooltip ("This channel's input (automatic). Click to choose another one; several channels can share an input.");
    }
    else
    {
        colour = Theme::accentLight;
        inputButton.setTooltip ("This channel listens to a chosen input. Click to change it, or set it back to automatic.");
    }

    inputButton.setColour (juce::TextButton::textColourOffId, colour);
    // Comes last, since the button widths are measured from the texts set above and the meter bars
    // depend on the stereo flag.
    resized();
}

juce::String ChannelStripView::directOutText() const
{
    // A negative number means no direct output. The empty string returned for it is what
    // refreshOutput tests.
    const auto out = channel.directOut.load();

    if (out < 0)
        return {};

    const auto width = channel.outWidth.load();
    const auto stereo = channel.stereo.load();
    // An outWidth of 2 is always a pair, 0 follows the channel's own width, and other values give
    // a single output.
    const auto pairStereo = width == 2 || (width == 0 && stereo);
    juce::String text;

    // Clearing and setting the lowest bit finds the even-odd pair that holds out: both 4 and 5
    // give 4 and 5, which are then turned into physical numbers.
    if (pairStereo)
        text << engine.deviceLabels().getPhysicalOutputNumber (out & ~1) << "-"
             << engine.deviceLabels().getPhysicalOutputNumber (out | 1);
    else
        text << engine.deviceLabels().getPhysicalOutputNumber (out);

    // The suffix appears only when the output's width differs from the channel's, for example a
    // mono channel sent to a pair gets " st".
    if (pairStereo != stereo)
        text << (pairStereo ? " st" : " mono");

    return text;
}

void ChannelStripView::refreshOutput()
{
    const auto out = directOutText();
    const auto toMain = channel.toMain.load();
    const auto group = channel.group.load();
    // isGroupBus is asked before buses is indexed, so a group value that names no group bus reads
    // as "Main".
    const auto dest =
        engine.mixer().isGroupBus (group) ? engine.buses[group]->name.toUpperCase() : juce::String ("Main");

    juce::String text;

    // Examples with a direct output of "3-4": to the main mix gives "Main + 3-4", without it "Out
    // 3-4". With neither there is "No output", which gets no arrow and the warning colour.
    if (toMain)
        text = out.isEmpty() ? dest : dest + " + " + out;
    else
        text = out.isEmpty() ? juce::String ("No output") : "Out " + out;

    outputButton.setButtonText (text == "No output" ? text : arrow + text);
    outputButton.setColour (juce::TextButton::textColourOffId,
                            toMain ? Theme::text : (out.isEmpty() ? Theme::warn : Theme::greenLight));
}

void ChannelStripView::refreshMixTarget()
{
    // Set first, because faderTitle and computeDeskMixes read this field. levelTarget asks actions
    // again for itself.
    mixTarget = actions.getMixTarget();
    // Taking the level as the new starting point keeps the jump between a fader level and a send
    // level out of the next delta.
    lastLevel = levelTarget().load();
    fader.setValue (lastLevel, juce::dontSendNotification);

    const auto sendMode = mixTarget >= 0;
    fader.getProperties().set ("helpTitle", faderTitle());

    if ((bool) fader.getProperties().getWithDefault ("sendMode", false) != sendMode)
    {
        fader.getProperties().set ("sendMode", sendMode);
        fader.repaint();
    }

    levelValue.setColour (juce::Label::textColourId, sendMode ? Theme::accentLight : Theme::text);
    // Before updateValueLabels, which reads deskMixes to decide between "Desk" and a number.
    refreshDeskMixes();
    updateValueLabels();
    fader.repaint();
    // paint draws the well behind the readout, so that area of the strip is repainted too, with 14
    // px above and below it.
    repaint (layout.level.getX(), layout.level.getY() - 14, layout.level.getWidth(), layout.level.getHeight() + 28);
}

bool ChannelStripView::computeDeskMixes() const
{
    // True when the fader and pan have nothing to act on. That needs the channel's own level on
    // the fader (no send), no route to the main mix, and a direct output taken before the fader.
    if (mixTarget >= 0 || channelIndex >= engine::numChannels || channel.toMain.load() || channel.directOut.load() < 0
        || ! channel.directOutPre.load())
        return false;

    // An active bus fed after the fader still depends on it, so one such send above -59.5 dB is
    // enough to say no: -40 does, -60 does not. Pre-fader buses are skipped, as this fader does
    // not change them.
    for (const auto bus : engine.mixer().getActiveBuses())
        if (! engine.buses[bus]->preFader.load() && channel.sends[bus].load() > -59.5f)
            return false;

    return true;
}

void ChannelStripView::refreshDeskMixes()
{
    const auto holds = computeDeskMixes();

    // Ends here when nothing changed, so repeated refreshes cause no extra repaint. The value
    // texts are left to the caller, which updates them afterwards.
    if (holds == deskMixes)
        return;

    deskMixes = holds;

    // Only the controls that depend on the fader or pan are disabled and dimmed. Trim, the plug-in
    // rows and the switches stay usable.
    for (auto* part : std::initializer_list<juce::Component*> { &fader, &panKnob, &panValue, &levelValue })
    {
        part->setEnabled (! holds);
        part->setAlpha (holds ? dimmedAlpha : 1.0f);
    }

    fader.setTooltip (holds ? "The desk mixes this channel: it goes back on its own output before this fader, so the "
                              "fader and pan do nothing here. Trim and plug-ins still work."
                            : faderTooltip);
    repaint();
}

juce::String ChannelStripView::faderTitle() const
{
    // Covers the -1 of no target as well as a number past the last bus, so getUnchecked below has
    // a valid index.
    if (! juce::isPositiveAndBelow (mixTarget, engine.buses.size()))
        return "Fader";

    // A card drops a title longer than 28 characters: a long mix name is cut.
    const auto title = "Send to " + engine.buses.getUnchecked (mixTarget)->name;
    // "Send to " takes 8 characters, so a mix name of up to 20 fits. From 21 on, the whole title
    // becomes "Send".
    return title.length() <= 28 ? title : juce::String ("Send");
}

void ChannelStripView::updateValueLabels()
{
    // The fader's card reads as its label: "Desk" while the desk mixes.
    if (deskMixes)
        fader.getProperties().set ("helpValue", "Desk");
    else
        fader.getProperties().remove ("helpValue");

    // Each box is skipped while its editor is open, so a refresh during typing does not disturb
    // the entry. The level is read from the current target, a send or the fader.
    if (! levelValue.isBeingEdited())
        levelValue.setText (deskMixes ? juce::String ("Desk") : dbText (levelTarget().load()), juce::dontSendNotification);

    if (! trimValue.isBeingEdited())
        trimValue.setText (dbText (channel.trimDb.load()), juce::dontSendNotification);

    if (! panValue.isBeingEdited())
        panValue.setText (panText (channel.pan.load()), juce::dontSendNotification);
}

void ChannelStripView::refreshInserts()
{
    const auto on = ! channel.chain.fxOff.load();
    fxButton.setToggleState (on, juce::dontSendNotification);
    fxButton.setButtonText (on ? "ON" : "OFF");

    const auto rate = engine.sampleRate.load();

    std::optional<juce::StringArray> sidechainUsers; // asked once for all the rows

    // Hidden rows are refreshed as well, so a row shown later by setInsertRows is already up to
    // date. One optional is handed to all of them so the first to need the list can fill it for
    // the rest.
    for (auto* slot : slots)
        slot->refresh (channel.chain, rate, sidechainUsers);

    const auto count = getNumInserts();

    // The strip as a whole is repainted only when the number of plug-ins changed, since this can
    // be called often.
    if (count != lastInsertCount)
    {
        lastInsertCount = count;
        repaint();
    }
}

void ChannelStripView::refreshFocusButton()
{
    const auto focusOn = engine.focusOn.load();
    const auto role = channel.effectiveRole.load();
    // Rounded to whole dB before the comparison: a dip moving from 2.6 to 2.9 stays 3 and changes
    // nothing. With the focus off it counts as 0.
    const auto dip = focusOn ? juce::roundToInt (channel.focusDipDb.load()) : 0;

    // This runs on each meter poll, so the button is left alone unless something it shows has
    // changed.
    if (role == lastRole && dip == lastDip)
        return;

    lastRole = role;
    lastDip = dip;
    ++focusUpdates;

    juce::String text;

    if (! focusOn)
        text = "OFF";
    else
        switch (role)
        {
            // Role 5 also reads "OFF" while the focus is on, but in textDim instead of the
            // textMuted used when the whole focus is off. A dip is appended for whichever role is
            // shown, so role 2 with a dip of 3 reads "VOX -3".
            case 1: text = "LEAD"; break;
            case 2: text = "VOX"; break;
            case 3: text = "INST"; break;
            case 5: text = "OFF"; break;
            default: text = "OTHER"; break;
        }

    if (dip > 0)
        text << " -" << dip;

    focusButton.setButtonText (text);
    focusButton.setColour (juce::TextButton::textColourOffId,
                           ! focusOn ? Theme::textMuted
                                     : (role == 1 ? Theme::accent : (dip > 0 ? Theme::warn : Theme::textDim)));
}

void ChannelStripView::pollMeters()
{
    refreshFocusButton();

    // Reading and clearing in one atomic step means a peak written between the two cannot be lost.
    // It also means the peak is gone once taken, so a second reader would see 0.
    shownPeakLeft = channel.peakLeft.exchange (0.0f);
    meterL.setLevel (shownPeakLeft);

    // Taken in mono too and then dropped, so an old right peak does not flash up when the channel
    // turns stereo.
    const auto right = channel.peakRight.exchange (0.0f);

    if (meterR.isVisible())
    {
        shownPeakRight = right;
        meterR.setLevel (right);
    }

    // Brings in states that were changed in the record by something other than this strip's
    // buttons. Without notification, this does not run onClick and so is not reported as a new
    // edit.
    const auto sync = [] (juce::TextButton& button, bool on) {
        if (button.getToggleState() != on)
            button.setToggleState (on, juce::dontSendNotification);
    };

    sync (muteButton, channel.mute.load());
    sync (soloButton, channel.solo.load());
    sync (armButton, channel.armed.load());
}

//==============================================================================
void ChannelStripView::resized()
{
    const auto font = buttonTextFont();
    ChannelStripLayout::Input input;
    input.width = getWidth();
    input.height = getHeight();
    input.stereo = channel.stereo.load();
    input.shownSlots = insertRows;
    input.widthTextWidth = orvelui::textWidth (input.stereo ? "STEREO" : "MONO", font);
    // Measured from the text the button has now, which is why refreshWidthAndInput sets it before
    // calling this.
    input.inputTextWidth = orvelui::textWidth (inputButton.getButtonText(), font);
    layout = ChannelStripLayout::compute (input);

    catcher.setBounds (getLocalBounds());
    nameLabel.setBounds (layout.nameLabel);
    widthButton.setBounds (layout.widthButton);
    inputButton.setBounds (layout.inputButton);
    fxButton.setBounds (layout.fxButton);

    for (int i = 0; i < slots.size(); ++i)
    {
        auto* slot = slots[i];
        slot->shownSlots = layout.visibleSlots;
        // Rows past the shown count are only hidden and keep their previous bounds.
        slot->setVisible (i < layout.visibleSlots);

        if (i < layout.visibleSlots)
            slot->setBounds (layout.slots[i]);
    }

    trimKnob.setBounds (layout.trimKnob);
    panKnob.setBounds (layout.panKnob);
    trimValue.setBounds (layout.trimValue);
    panValue.setBounds (layout.panValue);
    focusButton.setBounds (layout.focusButton);
    outputButton.setBounds (layout.outputButton);
    muteButton.setBounds (layout.muteButton);
    soloButton.setBounds (layout.soloButton);
    armButton.setBounds (layout.armButton);
    levelValue.setBounds (layout.level);
    meterL.setBounds (layout.meterLeft);
    meterR.setBounds (layout.meterRight);
    fader.setBounds (layout.fader);
    // Needed because this is also called with the size unchanged, and paint draws the name box,
    // captions and wells from the new layout.
    repaint();
}

void ChannelStripView::paint (juce::Graphics& g)
{
    drawStripCard (g, getLocalBounds().toFloat(), selected);

    const auto name = layout.name.toFloat();
    g.setColour (Theme::well);
    g.fillRoundedRectangle (name, 7.0f);
    g.setColour (orvelui::shown (0xffffffff).withAlpha ((juce::uint8) 13));
    // A 1 px line is centred on its path, so the half-pixel inset keeps it within the box and on
    // whole pixels. jmax keeps the size from going negative on an empty strip.
    g.drawRoundedRectangle ({ name.getX() + 0.5f, name.getY() + 0.5f, juce::jmax (0.0f, name.getWidth() - 1.0f),
                              juce::jmax (0.0f, name.getHeight() - 1.0f) },
                            7.0f, 1.0f);

    {
        // The channel colour, strongest along the top edge.
        juce::Graphics::ScopedSaveState state (g);
        // The colour bands are plain rectangles, so they are clipped to the rounded box to keep
        // its corners. The saved state ends the clip with this block, before the captions are
        // drawn.
        juce::Path box;
        box.addRoundedRectangle (name, 7.0f);
        g.reduceClipRegion (box);
        const auto colour = juce::Colour (channel.colour);
        // Three layers over each other: a faint tint on the whole box, a stronger one on the top
        // 11 px and the full colour on the top 5. jmin keeps them inside a box that is less tall.
        g.setColour (colour.withAlpha ((juce::uint8) 33));
        g.fillRect (name);
        g.setColour (colour.withAlpha ((juce::uint8) 76));
        g.fillRect (name.withHeight (juce::jmin (11.0f, name.getHeight())));
        g.setColour (colour);
        g.fillRect (name.withHeight (juce::jmin (5.0f, name.getHeight())));
    }

    if (channel.recallSafe.load())
    {
        // The padlock starts 16 px from the box's right edge. The name label ends 17 px from it (5
        // px inset, width less 22), so the label, which paints over the strip, does not cover the
        // lock.
        const auto px = name.getRight() - 16.0f, py = name.getY() + 11.0f;
        g.setColour (Theme::accent);
        juce::Path shackle;
        // The upper half of an ellipse, centred at px + 4.5 over the 9 px wide body that is filled
        // below it.
        shackle.addCentredArc (px + 4.5f, py + 4.0f, 2.8f, 3.0f, 0.0f, -juce::MathConstants<float>::halfPi,
                               juce::MathConstants<float>::halfPi, true);
        g.strokePath (shackle, juce::PathStrokeType (1.4f));
        g.fillRoundedRectangle ({ px, py + 4.5f, 9.0f, 6.5f }, 1.5f);
    }

    drawCaptionText (g, "TRIM", layout.trimCaption, juce::Justification::centredTop);
    drawCaptionText (g, "PAN", layout.panCaption, juce::Justification::centredTop);
    drawCaptionText (g, "PLUGINS", layout.pluginsCaption, juce::Justification::centredLeft);

    drawFaderScale (g, fader, layout.scale);
    drawWell (g, layout.level);
}

void ChannelStripView::paintOverChildren (juce::Graphics& g)
{
    // Drawn here rather than in paint so that the band lies over the fader and meters, which are
    // children. The empty test skips a strip too small to have a fader area.
    if (! deskMixes || layout.overlay.isEmpty())
        return;

    const auto area = layout.overlay;
    // 34 px high and centred on the fader area, with the title from 3 px down and the output line
    // from 17 px down.
    const juce::Rectangle<int> band (area.getX(), area.getCentreY() - 17, area.getWidth(), 34);

    g.setColour (Theme::panelHigh.withAlpha ((juce::uint8) 245));
    g.fillRect (band);
    g.setColour (Theme::hairline);
    g.fillRect (band.withHeight (1));
    g.fillRect (band.withY (band.getBottom() - 1).withHeight (1));

    g.setColour (Theme::textDim);
    orvelui::drawTrackedText (g, "DESK MIXES", juce::Rectangle<float> ((float) band.getX(), band.getY() + 3.0f, (float) band.getWidth(), 18.0f),
                              orvelui::skinFont (2, 9.0f), 0.12f, juce::Justification::centred);

    g.setColour (Theme::greenLight);
    g.setFont (orvelui::skinFont (0, 9.5f));
    // deskMixes is set only when a direct output was chosen, so there is an output number to name.
    g.drawText (
        "back on out " + juce::String (engine.deviceLabels().getPhysicalOutputNumber (channel.directOut.load())),
        juce::Rectangle<int> (band.getX(), band.getY() + 17, band.getWidth(), 13), juce::Justification::centred, true);
}

} // namespace tarvik
