#pragma once

#include "PrivacyTestHelpers.h"

#include "privacy/Overlay.h"
#include "privacy/PrivacyAppInfo.h"
#include "telemetry/SupportFolder.h"

namespace orvel::privacy::test
{

/** This application's texts, as the program hands them to the cards. */
inline const PrivacyAppInfo appInfo { "Orvel Rack", "orvel-rack", "Features used: scenes, routing, plug-in search, presets, the phone remote" };

/** The component the overlays cover, as the main component does: an opaque
    window of its own on the virtual display. */
class HostWindow final : public juce::Component
{
public:
    static constexpr juce::uint32 background = 0xff111110;

    HostWindow()
    {
        setOpaque (true);
        setSize (1000, 760);
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setVisible (true);
    }

    ~HostWindow() override { removeFromDesktop(); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (background)); }
};

/** The overlays over a host, front to back. */
inline std::vector<Overlay*> overlaysOver (juce::Component& host)
{
    std::vector<Overlay*> found;

    for (int i = host.getNumChildComponents(); --i >= 0;)
        if (auto* overlay = dynamic_cast<Overlay*> (host.getChildComponent (i)))
            found.push_back (overlay);

    return found;
}

/** The one visible overlay over the host, or null when none or several show. */
inline Overlay* theOverlay (juce::Component& host)
{
    Overlay* shown = nullptr;

    for (auto* overlay : overlaysOver (host))
    {
        if (! overlay->isVisible())
            continue;

        if (shown != nullptr)
            return nullptr;

        shown = overlay;
    }

    return shown;
}

/** A press and release of the left button at a point of the component,
    through its window as the mouse gives it. */
inline void clickAt (juce::Component& component, juce::Point<int> local)
{
    auto* peer = component.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto position = peer->getComponent().getLocalPoint (&component, local).toFloat();
    const auto time = juce::Time::currentTimeMillis();
    using Source = juce::MouseInputSource;

    peer->handleMouseEvent (Source::InputSourceType::mouse, position, juce::ModifierKeys::leftButtonModifier,
                            Source::defaultPressure, Source::defaultOrientation, time);
    peer->handleMouseEvent (Source::InputSourceType::mouse, position, juce::ModifierKeys(),
                            Source::defaultPressure, Source::defaultOrientation, time + 20);
}

/** A click in the middle of a control. */
inline void click (juce::Component& control)
{
    clickAt (control, control.getLocalBounds().getCentre());
}

/** A key pressed in the window that holds the component, after the
    component (or a child) has taken the keyboard focus. */
inline ::testing::AssertionResult pressKey (juce::Component& focused, const juce::KeyPress& key)
{
    if (! tarvik::test::grabFocusUntilHeld (focused, true))
        return ::testing::AssertionFailure() << "the component never held the keyboard focus";

    focused.getPeer()->handleKeyPress (key);
    return ::testing::AssertionSuccess();
}

/** Overlays and cards over a host window, with the consent and crash files
    in a support folder of the test's own. */
class OverlayTest : public PrivacyTest
{
protected:
    void SetUp() override
    {
        PrivacyTest::SetUp();

        if (! tarvik::test::haveDisplay())
            GTEST_SKIP() << "needs a display for a real window (run under xvfb-run)";

        host = std::make_unique<HostWindow>();
    }

    void TearDown() override
    {
        host.reset();
        tarvik::test::pumpFor (10); // posted deletions run before the look and feel goes
        PrivacyTest::TearDown();
    }

    /** Lets posted deletions and focus grabs run. */
    static void settle() { tarvik::test::pumpFor (30); }

    void writeConsentText (const juce::String& json) const
    {
        ASSERT_TRUE (telemetry::createPrivateFolder (telemetry::supportFolder()));
        ASSERT_TRUE (telemetry::consentFile().replaceWithText (json));
    }

    /** A crash record waiting in the crash folder. */
    juce::File waitingCrashRecord (const juce::String& product, int number) const
    {
        telemetry::createPrivateFolder (telemetry::crashFolder());
        const auto file = telemetry::crashFolder().getChildFile ("crash-" + product + "-" + juce::String (number) + ".json");
        file.replaceWithText (R"({"type": "crash"})");
        return file;
    }

    tarvik::test::ScopedTempFolder support;
    tarvik::test::ScopedEnvironment supportDir { "ORVEL_AUDIO_SUPPORT_DIR", support.get().getFullPathName() };
    std::unique_ptr<HostWindow> host;
};

} // namespace orvel::privacy::test
