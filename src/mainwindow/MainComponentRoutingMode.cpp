// The routing mode: the one-to-one line under the top bar, the routing-mode
// button and its menu, the confirmation before every channel is routed
// again, and the Routing window. The mode is read back from the engine's
// routing each time, so edits made anywhere show without a stored flag.
#include "mainwindow/MainComponent.h"
#include "mainwindow/DialogSteps.h"

#include "engine/AudioEngine.h"
#include "platform/SettingsValues.h"
#include "setup/RoutingPanel.h"
#include "telemetry/Session.h"
#include "ui/SkinPalette.h"
#include "ui/Skins.h"
#include "ui/Theme.h"
#include "ui/Typefaces.h"

namespace tarvik
{

namespace
{
constexpr const char* bandHiddenKey = "routing.bandHidden";
constexpr const char* modeKey = "routing.mode";
// The routing-mode button's menu (and the top bar's ROUTING box, which opens
// the same menu) holds the entry that brings the band back.
constexpr const char* hideTooltip = "Hide this line (the routing-mode button above the strips brings it back)";

enum ModeMenuItem
{
    deskItem = 1,
    mixerItem = 2,
    routingWindowItem = 3,
    showBandItem = 4
};

juce::String modeButtonText (RoutingMode mode)
{
    // Each ends in two blanks and a down-pointing triangle.
    const juce::String arrow (juce::CharPointer_UTF8 ("  \xe2\x96\xbe"));

    switch (mode)
    {
        case RoutingMode::oneToOne: return juce::String (juce::CharPointer_UTF8 ("Plug-ins on a desk \xc2\xb7 1 to 1")) + arrow;
        case RoutingMode::mixed: return "Mix in Orvel Rack" + arrow;
        case RoutingMode::custom: break;
    }

    return "Routing: custom" + arrow;
}

/** The same for a header row with little room. */
juce::String modeButtonShortText (RoutingMode mode)
{
    const juce::String arrow (juce::CharPointer_UTF8 ("  \xe2\x96\xbe"));

    switch (mode)
    {
        case RoutingMode::oneToOne: return "1 to 1" + arrow;
        case RoutingMode::mixed: return "Mixed" + arrow;
        case RoutingMode::custom: break;
    }

    return "Custom" + arrow;
}
} // namespace

//==============================================================================
MainComponent::ModeBand::ModeBand()
{
    addAndMakeVisible (mixInsteadButton);
    hideButton.setTooltip (hideTooltip);
    addAndMakeVisible (hideButton);
}

MainComponent::ModeBand::Layout MainComponent::ModeBand::layOut (int w, int h)
{
    Layout layout;
    const auto buttonHeight = juce::jmax (h - 8, 0);

    auto r = juce::jmax (w - 20, 0);
    const auto hideWidth = juce::jmin (r, 56);
    r -= hideWidth;
    layout.hide = { 10 + r, 4, hideWidth, buttonHeight };

    r -= juce::jmin (r, 8);
    const auto mixWidth = juce::jmin (r, 190);
    layout.mixInstead = { 10 + r - mixWidth, 4, mixWidth, buttonHeight };

    // The text ends 16 px before the "Mix in Orvel Rack instead" button.
    const auto room = juce::jmax (w - 44, 0);
    const auto x = 14 + juce::jmin (juce::jmax (w - 28, 0), 16);
    layout.text = { x, 0, room - juce::jmin (room, hideWidth + mixWidth + 20), juce::jmax (h, 0) };
    return layout;
}

void MainComponent::ModeBand::resized()
{
    const auto layout = layOut (getWidth(), getHeight());
    hideButton.setBounds (layout.hide);
    mixInsteadButton.setBounds (layout.mixInstead);
}

void MainComponent::ModeBand::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll (orvelui::shown (fillColour));

    g.setColour (orvelui::shown (lineColour));
    g.fillRect (0, 0, w, 1);
    g.fillRect (0, h - 1, w, 1);

    g.setColour (orvelui::SkinPalette::good);
    g.fillEllipse (14.0f, (float) h / 2.0f - 3.5f, 7.0f, 7.0f);

    g.setColour (orvelui::shown (textColour));
    g.setFont (orvelui::skinFont (0, 12.5f));
    g.drawFittedText (lineText, layOut (w, h).text, juce::Justification::centredLeft, 1, 0.85f);
}

//==============================================================================
bool MainComponent::isDeskRoutingMode() const
{
    return settings().getValue (modeKey, "desk") != "mixer";
}

void MainComponent::updateModeBand()
{
    const auto mode = engine.getRoutingMode();
    auto changed = false;
    const auto text = modeButtonText (mode);

    if (routingModeText != text)
    {
        routingModeText = text;
        routingModeShortText = modeButtonShortText (mode);
        routingModeButton.setButtonText (text); // the header row picks the long or the short one
        changed = true; // the header row measures the button's text
    }

    const auto show = mode == RoutingMode::oneToOne && ! platform::readSettingBool (settings(), bandHiddenKey, false);

    if (modeBand.isVisible() != show)
    {
        modeBand.setVisible (show);
        changed = true;
    }

    if (changed)
        resized();
}

void MainComponent::showRoutingModeMenu (juce::Component* anchor)
{
    const auto mode = engine.getRoutingMode();

    juce::PopupMenu menu;
    menu.addSectionHeader ("How are you using Orvel Rack?");
    menu.addItem (deskItem, "Plug-ins on a desk (1 to 1): each channel goes back on its own output", true,
                  mode == RoutingMode::oneToOne);
    menu.addItem (mixerItem, "Mix in Orvel Rack: every channel to Main L/R", true, mode == RoutingMode::mixed);
    menu.addSeparator();
    menu.addItem (routingWindowItem, "Routing window (every input and output)...");

    if (platform::readSettingBool (settings(), bandHiddenKey, false))
        menu.addItem (showBandItem, "Show the 1 to 1 line under the top bar");

    juce::Component::SafePointer<MainComponent> self (this);
    showRoutingMenuAt (std::move (menu), anchor, [self] (int result) {
        auto* component = self.getComponent();

        if (component == nullptr)
            return;

        switch (result)
        {
            case deskItem: confirmRoutingMode (component, true); break;
            case mixerItem: confirmRoutingMode (component, false); break;
            case routingWindowItem: component->showRoutingWindow(); break;
            case showBandItem:
                platform::writeSettingBool (component->settings(), bandHiddenKey, false);
                component->updateModeBand();
                break;
            default: break;
        }
    });
}

void MainComponent::showRoutingMenuAt (juce::PopupMenu menu, juce::Component* anchor,
                                       std::function<void (int)> onResult)
{
    auto options = juce::PopupMenu::Options();

    if (anchor != nullptr)
        options = options.withTargetComponent (anchor);

    if (routingMenuShower != nullptr)
        routingMenuShower (std::move (menu), options, std::move (onResult));
    else
        menu.showMenuAsync (options, [onResult] (int result) {
            if (onResult != nullptr)
                onResult (result);
        });
}

void MainComponent::confirmRoutingMode (juce::Component* parent, bool desk)
{
    auto* main = dynamic_cast<MainComponent*> (parent);

    if (main == nullptr && parent != nullptr)
        main = parent->findParentComponentOfClass<MainComponent>();

    if (main == nullptr)
        return;

    const juce::String title = desk ? "Plug-ins on a desk (1 to 1)" : "Mix in Orvel Rack";
    const juce::String message =
        juce::String (desk ? "Every channel comes in on its own input and goes back on the same output, before its "
                             "fader. Nothing goes to Main and Main L/R is switched off (give it an input to process "
                             "the desk's main mix)."
                           : "Every channel goes to Main L/R, the faders work, and Main plays on outputs 1-2. Direct "
                             "outs back to the desk are switched off.")
        + "\n\nThis changes where every channel goes. Undo is on the banner afterwards.";

    juce::Component::SafePointer<juce::Component> safeParent (parent);
    juce::Component::SafePointer<MainComponent> safeMain (main);
    main->getDialogs().askQuestion (title, message, "Route it", "Cancel", [safeParent, safeMain, desk] (int result) {
        if (result == 1 && safeParent != nullptr && safeMain != nullptr)
            safeMain->applyRoutingMode (desk);
    });
}

void MainComponent::applyRoutingMode (bool desk)
{
    settings().setValue (modeKey, desk ? "desk" : "mixer");
    devices().routeAutomatically (desk);
    refreshStrips();
    updateModeBand();

    if (homeScreen.isVisible())
        refreshWelcome();
}

juce::DialogWindow* MainComponent::showRoutingWindow()
{
    orvel::telemetry::Session::countFeature ("page_routing");

    auto panel = std::make_unique<RoutingPanel> (engine, *this);
    auto* panelView = panel.get();

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Routing";
    options.dialogBackgroundColour = Theme::panel;
    options.content.setOwned (panel.release());
    options.componentToCentreAround = this;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;

    juce::Component::SafePointer<juce::DialogWindow> dialog (openWindows.keep (options.launchAsync()));
    routingWindows.removeIf ([] (const auto& window) { return window == nullptr; });
    routingWindows.add (dialog);

    if (dialog != nullptr)
        dialog->setResizeLimits (routingWindowMinWidth, routingWindowMinHeight, routingWindowMaxWidth,
                                 routingWindowMaxHeight);

    juce::Component::SafePointer<MainComponent> self (this);
    panelView->onDone = makeCloseDialogStep (dialog);
    panelView->onChanged = [self] {
        if (self != nullptr)
            self->refreshStrips();
    };

    return dialog.getComponent();
}

} // namespace tarvik
