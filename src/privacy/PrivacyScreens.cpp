/*
 * Opens privacy cards in an overlay over a host component: either the settings card with its way
 * to the details and back, or a single card chosen by name. The callbacks hold the overlay through
 * a SafePointer, so one that runs after the overlay was deleted does nothing. Each turn between
 * settings and details builds a new card and hands it to the overlay.
 */
#include "privacy/PrivacyScreens.h"

#include "privacy/CrashCard.h"
#include "privacy/DetailsCard.h"
#include "privacy/Overlay.h"
#include "privacy/SettingsCard.h"
#include "privacy/ThanksCard.h"

namespace orvel::privacy
{
namespace
{
    using OverlayRef = juce::Component::SafePointer<Overlay>;

    void wireSettings (SettingsCard& card, OverlayRef overlay, const PrivacyAppInfo& appInfo, std::function<void()> onChanged)
    {
        card.onChanged = onChanged;
        card.openDetails = [overlay, appInfo, onChanged] {
            if (overlay == nullptr)
                return;

            auto details = std::make_unique<DetailsCard> (appInfo);
            details->back = [overlay, appInfo, onChanged] {
                if (overlay == nullptr)
                    return;

                // A new settings card starts without callbacks, so it is wired again here;
                // otherwise its details link would do nothing after the first Back.
                auto settings = std::make_unique<SettingsCard> (appInfo);
                wireSettings (*settings, overlay, appInfo, onChanged);
                overlay->pushCard (std::move (settings));
            };
            overlay->pushCard (std::move (details));
        };
    }

    std::unique_ptr<Card> makeCard (const PrivacyAppInfo& appInfo, const juce::String& which)
    {
        if (which == "details")
            return std::make_unique<DetailsCard> (appInfo);
        if (which == "crash")
            return std::make_unique<CrashCard> (appInfo);
        if (which == "thanks")
            return std::make_unique<ThanksCard> (true);
        if (which == "settings")
            return std::make_unique<SettingsCard> (appInfo);
        return {};
    }
}

Overlay* showPrivacySettings (juce::Component& host, const PrivacyAppInfo& appInfo, std::function<void()> onChanged)
{
    auto card = std::make_unique<SettingsCard> (appInfo);
    auto& settings = *card;
    // The overlay must exist before the wiring, because the callbacks refer to it. The reference
    // taken above stays valid, as moving a unique_ptr does not move the card.
    auto* overlay = Overlay::show (host, std::move (card), {});
    wireSettings (settings, overlay, appInfo, std::move (onChanged));
    return overlay;
}

Overlay* showPrivacyCard (juce::Component& host, const PrivacyAppInfo& appInfo, const juce::String& which)
{
    auto card = makeCard (appInfo, which);
    return card != nullptr ? Overlay::show (host, std::move (card), {}) : nullptr;
}

} // namespace orvel::privacy
