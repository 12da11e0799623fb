#pragma once

#include "privacy/Card.h"
#include "privacy/PrivacyControls.h"

namespace orvel::privacy
{

/** The consent question, asked once: share anonymous usage and crash
    reports, yes or no, with a link to the full list. Owned by its overlay;
    message thread only. */
class QuestionCard final : public Card
{
public:
    QuestionCard();

    /** "Yes, share anonymously" (true) or "No thanks" (false). */
    std::function<void (bool yes)> choice;
    /** "See exactly what we collect". */
    std::function<void()> details;

    static const char* const titleText;
    static const char* const bodyText;

    /** Where everything goes for a size; rows that do not fit get no height. */
    struct Layout
    {
        juce::Rectangle<int> mark, makerName, title, body, yes, no, detailsLink, changeNote;
    };

    Layout layoutFor (int width, int height) const;

    int getPreferredWidth() override { return 600; }
    int getPreferredHeight (int width) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    ChoiceButton& getYesButton() noexcept { return yes; }
    ChoiceButton& getNoButton() noexcept { return no; }
    Link& getDetailsLink() noexcept { return detailsLink; }

private:
    ChoiceButton yes { "Yes, share anonymously", true };
    ChoiceButton no { "No thanks", false };
    Link detailsLink { "See exactly what we collect", 13.0f };
};

} // namespace orvel::privacy
