/*
 * Offers to send a crash report and hands the answer to the choice callback. One column layout,
 * worked out by layoutFor from the card's size, serves both paint for the two texts and resized
 * for the controls, so they stay aligned. getPreferredHeight measures the same texts with the same
 * fonts and line factors.
 */
#include "privacy/CrashCard.h"

#include "privacy/PrivacyKit.h"

namespace orvel::privacy
{
namespace
{
    constexpr int margin = 32;
    constexpr int top = 28;
    constexpr int bottomMargin = 28;
    constexpr float titleFactor = 1.2f;
    constexpr float bodyFactor = 1.55f;

    juce::Font titleFont() { return privacyFont (22.0f, true); }
    juce::Font bodyFont() { return privacyFont (15.0f, false); }
}

const char* const CrashCard::bodyText = "Send the crash report so we can fix it? It holds technical details only: the app "
                                        "and version, your system, and where in our code it stopped. No audio or file names.";

CrashCard::CrashCard (const PrivacyAppInfo& appInfo)
    : titleText (appInfo.appName + " closed unexpectedly last time")
{
    setTitle (titleText);

    always.setToggleState (false, juce::dontSendNotification);
    send.onClick = [this] { if (choice) choice (true, always.getToggleState()); };
    // Declining passes false for the tick whatever its state, so a refusal cannot switch on
    // automatic sending.
    dontSend.onClick = [this] { if (choice) choice (false, false); };

    addAndMakeVisible (always);
    addAndMakeVisible (send);
    addAndMakeVisible (dontSend);
}

CrashCard::Layout CrashCard::layoutFor (int width, int height) const
{
    const auto cw = juce::jmax (0, width - 2 * margin);
    CardColumn column (top, height - bottomMargin);
    Layout layout;

    layout.title = column.take (margin, cw, wrappedTextHeight (titleText, titleFont(), (float) cw, titleFactor));
    column.gap (16);
    layout.body = column.take (margin, cw, wrappedTextHeight (bodyText, bodyFont(), (float) cw, bodyFactor));
    column.gap (16);
    layout.always = column.take (margin, cw, 22);
    column.gap (20);

    const auto buttons = column.take (margin, cw, 46);
    // At the preferred width of 560, cw is 496 and each button gets (496 - 12) / 2 = 242 pixels,
    // with 12 between them.
    const auto sendWidth = (cw - 12) / 2;
    layout.send = buttons.withWidth (sendWidth);
    layout.dontSend = buttons.withTrimmedLeft (sendWidth + 12);
    return layout;
}

int CrashCard::getPreferredHeight (int width)
{
    const auto cw = (float) (width - 2 * margin);
    // 176 is the fixed part of layoutFor: 28 + 16 + 16 + 22 + 20 + 46 + 28. A changed gap, control
    // height or margin there must be changed here too.
    return wrappedTextHeight (titleText, titleFont(), cw, titleFactor)
         + wrappedTextHeight (bodyText, bodyFont(), cw, bodyFactor) + 176;
}

void CrashCard::paint (juce::Graphics& g)
{
    Card::paint (g);
    const auto layout = layoutFor (getWidth(), getHeight());
    drawWrappedText (g, titleText, titleFont(), colour (colours::brightText), layout.title.toFloat(), titleFactor);
    drawWrappedText (g, bodyText, bodyFont(), colour (colours::bodyText), layout.body.toFloat(), bodyFactor);
}

void CrashCard::resized()
{
    const auto layout = layoutFor (getWidth(), getHeight());
    always.setBounds (layout.always);
    send.setBounds (layout.send);
    dontSend.setBounds (layout.dontSend);
}

} // namespace orvel::privacy
