#pragma once

#include "privacy/Card.h"
#include "privacy/PrivacyAppInfo.h"
#include "privacy/PrivacyControls.h"

namespace orvel::privacy
{

/** The privacy settings: two switches that change the consent for real
    (telemetry's setConsent, then the usage session follows), a link to the
    full list and the data-deletion mail. Holds the switch states (read from
    the consent file when made) and its note. Owned by its overlay; message
    thread only. */
class SettingsCard final : public Card
{
public:
    explicit SettingsCard (const PrivacyAppInfo& appInfo);

    /** The link "What we collect". */
    std::function<void()> openDetails;
    /** After a switch changed the consent. */
    std::function<void()> onChanged;

    static const char* const sharingOffNote;
    static const char* const nothingToDeleteNote;

    /** Opens the mail asking for this computer's data to be deleted, or, with
        no device id in the consent file, shows that nothing was shared. */
    void requestDataDeletion();

    juce::String getNote() const { return note; }

    struct Layout
    {
        juce::Rectangle<int> title, done, divider, heading, usageRow, crashRow, usageSwitch, crashSwitch,
                             detailsLink, deleteLink, note, footer;
    };

    Layout layoutFor (int width, int height) const;

    int getPreferredWidth() override { return 640; }
    /** 403 while a note is shown, else 377. */
    int getPreferredHeight (int width) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    Switch& getUsageSwitch() noexcept { return usageSwitch; }
    Switch& getCrashSwitch() noexcept { return crashSwitch; }
    ChoiceButton& getDoneButton() noexcept { return done; }
    Link& getDetailsLink() noexcept { return detailsLink; }
    Link& getDeleteLink() noexcept { return deleteLink; }

private:
    void switchChanged();
    void setNote (const juce::String& text);

    juce::String note;
    ChoiceButton done { "Done", false };
    Switch usageSwitch, crashSwitch;
    Link detailsLink { "What we collect", 13.0f };
    Link deleteLink { "Delete this computer's data", 13.0f };
};

} // namespace orvel::privacy
