#pragma once

#include "privacy/Card.h"
#include "privacy/PrivacyControls.h"

namespace orvel::privacy
{

/** The short answer after the consent question. Owned by its overlay;
    message thread only. */
class ThanksCard final : public Card
{
public:
    explicit ThanksCard (bool sharingOn);

    /** "Thank you. Sharing is on." or "No problem. Nothing is shared." */
    juce::String getHeadline() const;
    static const char* const subline;

    int getPreferredWidth() override { return 400; }
    int getPreferredHeight (int) override { return 164; }

    void paint (juce::Graphics&) override;
    void resized() override;

    ChoiceButton& getOkButton() noexcept { return ok; }

private:
    bool sharingOn;
    ChoiceButton ok { "OK", false };
};

} // namespace orvel::privacy
