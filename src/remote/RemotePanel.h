#pragma once

#include "remote/RemoteServer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvik
{

/** The "Phone & tablet remote" page: the switch that runs the phone remote,
    the QR code and the addresses a phone opens, the PIN in large digits, a
    new PIN and the number of phones connected. It reads everything from the
    window's server once a second and keeps nothing of its own.

    Owned by its dialog (the window's PhoneRemote opens it); the server and
    the settings are not owned and outlive it. Message thread only. */
class RemotePanel : public juce::Component,
                    private juce::Timer
{
public:
    static constexpr int panelWidth = 620;
    static constexpr int panelHeight = 560;
    static constexpr int refreshMs = 1000;
    /** The panel's fill and its dialog's background, as a design colour. */
    static constexpr juce::uint32 tileDesign = 0xff171614;

    static constexpr const char* title = "Phone & tablet remote";
    static constexpr const char* noNetworkText = "This computer isn't on a network. Connect it to the same Wi-Fi as the phones.";
    static constexpr const char* offText = "The remote is off. Switch it on, then scan the code with the phone's camera.";
    static constexpr const char* hintText = "Phones must be on the same Wi-Fi as this computer. If a firewall on this "
                                            "computer asks or blocks incoming connections, allow TCP ports 8420-8429.";

    RemotePanel (RemoteServer& server, juce::PropertySet& settings);
    ~RemotePanel() override;

    /** Called with the switch's new state after the user flipped it. */
    std::function<void (bool)> onEnabledChanged;
    /** Called by "Done". */
    std::function<void()> onClose;

    /** Reads the server again: the switch, addresses, phone count, "New PIN"
        and the QR code (made again only when the first address changed). */
    void refresh();

    /** Gives the server a new PIN (never the one it had), stores it as
        "remote.pin" and repaints. */
    void makeNewPin();

    /** Where paint puts each part for the addresses of the last refresh. */
    struct Layout
    {
        juce::Rectangle<int> titleRow, blurb;
        juce::Rectangle<int> card, qr;          // the white card and the code in it (running, with a code)
        juce::Rectangle<int> noNetwork;         // the amber text (running, no address)
        juce::Rectangle<int> pinLabel, pinValue, addressLabel, addressValue, connectedLabel, connectedValue, hint;
        juce::Rectangle<int> off;               // the text while the remote is off
    };

    Layout getLayout() const;

    juce::ToggleButton& getSwitch() noexcept        { return remoteSwitch; }
    juce::TextButton& getNewPinButton() noexcept    { return newPinButton; }
    juce::TextButton& getDoneButton() noexcept      { return doneButton; }
    const juce::Image& getQrImage() const noexcept  { return qrImage; }
    const juce::String& getQrText() const noexcept  { return qrText; }
    const juce::StringArray& getAddresses() const noexcept { return addresses; }
    int getConnected() const noexcept               { return connected; }

    /** "No phones yet", "1 phone or tablet" or n + " phones or tablets". */
    static juce::String connectedText (int phones);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override { refresh(); }

    RemoteServer& server;
    juce::PropertySet& settings;

    juce::ToggleButton remoteSwitch { "Remote on" };
    juce::TextButton newPinButton { "New PIN" };
    juce::TextButton doneButton { "Done" };

    juce::Image qrImage;
    juce::String qrText;
    bool running = false;   // the server ran at the last refresh
    juce::StringArray addresses;
    int connected = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemotePanel)
};

} // namespace tarvik
