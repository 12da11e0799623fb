#pragma once

#include "privacy/Card.h"
#include "privacy/PrivacyAppInfo.h"
#include "privacy/PrivacyControls.h"

namespace orvel::privacy
{

/** The full list of what is and is not collected, with the support mail and
    the privacy page. Its links leave the application through openLink.
    Owned by its overlay; message thread only. */
class DetailsCard final : public Card
{
public:
    explicit DetailsCard (const PrivacyAppInfo& appInfo);

    /** The link "Back"; when empty, "Back" calls the card's close callback. */
    std::function<void()> back;

    juce::StringArray getCollectedItems() const { return collected; }
    juce::StringArray getNeverCollectedItems() const { return neverCollected; }
    static juce::String introText();
    static juce::String footerText();

    struct Layout
    {
        juce::Rectangle<int> title, backLink, intro, collectedBox, neverCollectedBox, footerBox, footerText,
                             mailLink, pageLink;
    };

    Layout layoutFor (int width, int height) const;

    /** The footer box: its text (14, factor 1.55) at width - 120, plus 52. */
    int getFooterHeight (int width) const;

    /** The height of one list box at the card's width: 34, plus each item and 9. */
    int listHeight (const juce::StringArray& items, int width) const;

    int getPreferredWidth() override { return 760; }
    int getPreferredHeight (int width) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    Link& getBackLink() noexcept { return backLink; }
    Link& getMailLink() noexcept { return mailLink; }
    Link& getPageLink() noexcept { return pageLink; }

private:
    void drawListBox (juce::Graphics&, juce::Rectangle<int> area, const juce::String& title, juce::uint32 titleColour,
                      juce::uint32 outlineColour, const juce::StringArray& items) const;

    juce::StringArray collected, neverCollected;
    Link backLink;
    Link mailLink;
    Link pageLink;
};

} // namespace orvel::privacy
