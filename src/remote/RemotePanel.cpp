#include "remote/RemotePanel.h"

#include "remote/RemoteQr.h"
#include "ui/Skins.h"
#include "ui/Typefaces.h"

namespace tarvik
{
namespace
{
    constexpr int margin = 24;
    constexpr int titleHeight = 30, blurbHeight = 36, switchRowHeight = 44, switchOffset = 70;
    constexpr int switchWidth = 200, switchHeight = 30;
    constexpr int bottomRowHeight = 64, bottomInsetY = 14, doneWidth = 100, newPinWidth = 110;
    constexpr int columnWidth = 230, columnGap = 24, cardCorner = 10, cardInset = 10, noNetworkHeight = 80;
    constexpr int labelHeight = 16, entryGap = 12, pinHeight = 44, addressLine = 20, minAddressHeight = 22;
    constexpr int connectedHeight = 22, hintHeight = 54, offHeight = 40;
    constexpr int maxValueLines = 3;
    constexpr float labelTracking = 0.14f;

    constexpr juce::uint32 textDesign = 0xffeee9e0, dimDesign = 0xffa9a296, faintDesign = 0xff6e685e;
    constexpr juce::uint32 accentDesign = 0xffddb66e, lightAccentDesign = 0xfff5dda2;
    constexpr juce::uint32 amberDesign = 0xffe7a33e, mintDesign = 0xff7fe0bd;

    const char* const blurbText = "Scenes, mutes, levels and Desk only on any phone or tablet, in its web browser. Nothing to install.";

    // The addresses drawn: one a line, at most three.
    int shownAddressLines (const juce::StringArray& addresses)
    {
        return juce::jmin (maxValueLines, addresses.size());
    }

    void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
    {
        g.setColour (orvelui::shown (faintDesign));
        orvelui::drawTrackedText (g, text, area.toFloat(), orvelui::skinFont (2, 10.5f), labelTracking,
                                  juce::Justification::centredLeft);
    }
} // namespace

RemotePanel::RemotePanel (RemoteServer& serverToShow, juce::PropertySet& settingsToUse)
    : server (serverToShow), settings (settingsToUse)
{
    remoteSwitch.setColour (juce::ToggleButton::textColourId, orvelui::shown (textDesign));
    remoteSwitch.setColour (juce::ToggleButton::tickColourId, orvelui::shown (accentDesign));
    remoteSwitch.setToggleState (server.isRunning(), juce::dontSendNotification);
    doneButton.getProperties().set ("primary", true);

    remoteSwitch.onClick = [this] {
        if (onEnabledChanged != nullptr)
            onEnabledChanged (remoteSwitch.getToggleState());

        refresh();
    };

    newPinButton.onClick = [this] { makeNewPin(); };

    doneButton.onClick = [this] {
        if (onClose != nullptr)
            onClose();
    };

    for (auto* button : std::initializer_list<juce::Component*> { &remoteSwitch, &newPinButton, &doneButton })
        addAndMakeVisible (button);

    setSize (panelWidth, panelHeight);
    refresh();
    startTimer (refreshMs);
}

RemotePanel::~RemotePanel()
{
    stopTimer();
}

void RemotePanel::refresh()
{
    running = server.isRunning();
    remoteSwitch.setToggleState (running, juce::dontSendNotification);
    addresses = running ? server.getAddresses() : juce::StringArray();
    connected = running ? server.countConnectedPhones() : 0;
    newPinButton.setEnabled (running);

    // Encoding costs more than a refresh should: only a new first address
    // makes the code again.
    const auto wanted = addresses.isEmpty() ? juce::String() : addresses[0];

    if (wanted != qrText)
    {
        qrText = wanted;
        qrImage = wanted.isEmpty() ? juce::Image() : makeQrImage (wanted);
    }

    repaint();
}

void RemotePanel::makeNewPin()
{
    // A press must change the digits the phones see, so the old PIN is
    // never drawn again.
    const auto old = server.getPin();
    auto pin = RemoteServer::makeRandomPin();

    while (pin == old)
        pin = RemoteServer::makeRandomPin();

    server.setPin (pin);
    settings.setValue ("remote.pin", pin);
    repaint();
}

juce::String RemotePanel::connectedText (int phones)
{
    if (phones <= 0)
        return "No phones yet";

    return juce::String (phones) + (phones == 1 ? " phone or tablet" : " phones or tablets");
}

//==============================================================================
RemotePanel::Layout RemotePanel::getLayout() const
{
    Layout layout;
    auto content = getLocalBounds().reduced (margin);
    layout.titleRow = content.removeFromTop (titleHeight);
    layout.blurb = content.removeFromTop (blurbHeight);
    content.removeFromTop (switchRowHeight);

    if (! running)
    {
        layout.off = content.withHeight (juce::jmin (offHeight, content.getHeight()));
        return layout;
    }

    auto left = content.removeFromLeft (columnWidth);
    content.removeFromLeft (columnGap);

    if (qrImage.isValid())
    {
        layout.card = left.withHeight (juce::jmin (columnWidth, left.getHeight()));
        const auto inner = layout.card.reduced (cardInset);
        const auto side = juce::jmin (inner.getWidth(), inner.getHeight());
        layout.qr = inner.withSizeKeepingCentre (side, side);
    }
    else
    {
        layout.noNetwork = left.withHeight (juce::jmin (noNetworkHeight, left.getHeight()));
    }

    auto entry = [&content] (juce::Rectangle<int>& label, juce::Rectangle<int>& value, int valueHeight) {
        label = content.removeFromTop (labelHeight);
        value = content.removeFromTop (valueHeight);
        content.removeFromTop (entryGap);
    };

    entry (layout.pinLabel, layout.pinValue, pinHeight);
    entry (layout.addressLabel, layout.addressValue, juce::jmax (minAddressHeight, addressLine * shownAddressLines (addresses)));
    entry (layout.connectedLabel, layout.connectedValue, connectedHeight);
    layout.hint = content.removeFromTop (hintHeight);
    return layout;
}

void RemotePanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto switchY = juce::jmin (switchOffset, juce::jmax (0, h - 2 * margin));
    const auto switchRest = juce::jmax (0, h - 2 * margin - switchY);
    remoteSwitch.setBounds (margin, margin + switchY, juce::jmax (0, juce::jmin (switchWidth, w - 2 * margin)),
                            juce::jmin (switchHeight, switchRest));

    auto row = getLocalBounds().removeFromBottom (juce::jmin (bottomRowHeight, h)).reduced (margin, bottomInsetY);
    doneButton.setBounds (row.removeFromRight (juce::jmin (doneWidth, row.getWidth())));
    newPinButton.setBounds (row.removeFromLeft (juce::jmin (newPinWidth, row.getWidth())));
}

void RemotePanel::paint (juce::Graphics& g)
{
    g.fillAll (orvelui::shown (tileDesign));
    const auto layout = getLayout();

    g.setColour (orvelui::shown (textDesign));
    g.setFont (orvelui::skinFont (2, 20.0f));
    g.drawText (title, layout.titleRow, juce::Justification::centredLeft, true);

    g.setColour (orvelui::shown (dimDesign));
    g.setFont (orvelui::skinFont (0, 13.0f));
    g.drawFittedText (blurbText, layout.blurb, juce::Justification::topLeft, 2);

    if (! running)
    {
        g.setColour (orvelui::shown (faintDesign));
        g.setFont (orvelui::skinFont (0, 14.0f));
        g.drawFittedText (offText, layout.off, juce::Justification::topLeft, 2);
        return;
    }

    if (qrImage.isValid())
    {
        // The code is drawn as stored, black on white, whatever the skin:
        // a camera needs the contrast. Square pixels keep the modules sharp.
        g.setColour (juce::Colours::white);
        g.fillRoundedRectangle (layout.card.toFloat(), (float) cardCorner);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImage (qrImage, layout.qr.toFloat(), juce::RectanglePlacement::centred);
    }
    else
    {
        g.setColour (orvelui::shown (amberDesign));
        g.setFont (orvelui::skinFont (0, 13.0f));
        g.drawFittedText (noNetworkText, layout.noNetwork, juce::Justification::topLeft, 4);
    }

    drawLabel (g, "PIN", layout.pinLabel);
    g.setColour (orvelui::shown (lightAccentDesign));
    g.setFont (orvelui::skinFont (1, 34.0f));
    g.drawFittedText (server.getPin(), layout.pinValue, juce::Justification::topLeft, maxValueLines);

    drawLabel (g, "OR TYPE THIS IN THE BROWSER", layout.addressLabel);
    g.setColour (orvelui::shown (textDesign));
    g.setFont (orvelui::skinFont (1, 14.0f));

    if (addresses.isEmpty())
        g.drawFittedText ("-", layout.addressValue, juce::Justification::topLeft, 1);

    for (int i = 0; i < shownAddressLines (addresses); ++i)
        g.drawFittedText (addresses[i], layout.addressValue.withTrimmedTop (addressLine * i).withHeight (addressLine),
                          juce::Justification::topLeft, 1);

    drawLabel (g, "CONNECTED", layout.connectedLabel);
    g.setColour (orvelui::shown (connected > 0 ? mintDesign : dimDesign));
    g.setFont (orvelui::skinFont (1, 15.0f));
    g.drawFittedText (connectedText (connected), layout.connectedValue, juce::Justification::topLeft, maxValueLines);

    g.setColour (orvelui::shown (faintDesign));
    g.setFont (orvelui::skinFont (0, 12.5f));
    g.drawFittedText (hintText, layout.hint, juce::Justification::topLeft, 3);
}

} // namespace tarvik
