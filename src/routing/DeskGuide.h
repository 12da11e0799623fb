#pragma once

#include "routing/InterfaceInfo.h"

#include <vector>

namespace tarvik
{

/** One numbered step of a desk guide. */
struct DeskGuideStep
{
    juce::String title;
    juce::String text;
};

/** A written set-up guide for one desk family: how to send each desk
    channel to the computer and take it back on the same number, and how to
    take the computer out again. A plain value built in code. */
struct DeskGuide
{
    juce::String id; // "general", "SoundGrid", "Dante", "A&H card", "A&H", "SQ", "WING", "X32", "M32"
    juce::String title;
    juce::String intro;
    std::vector<DeskGuideStep> steps;
    juce::String goBack;
};

/** The text of the step "Check one channel end to end" that every guide holds. */
const juce::String& endToEndCheckText();

/** The guide for the interface (first rule that applies: SoundGrid, Dante,
    the X32 and M32 card guides, WING, the Allen & Heath guides, else the
    general guide named with its display name). Pure; message thread. */
DeskGuide getDeskGuide (const InterfaceInfo& info);

DeskGuide makeGeneralGuide (const juce::String& name);
DeskGuide makeSoundGridGuide();
DeskGuide makeDanteGuide();
DeskGuide makeAhCardGuide (const juce::String& model);
DeskGuide makeAhUsbGuide (const juce::String& model);
DeskGuide makeSqGuide();
DeskGuide makeWingGuide();
DeskGuide makeX32CardGuide (const juce::String& id, const juce::String& fullName, const juce::String& cardText);

} // namespace tarvik
