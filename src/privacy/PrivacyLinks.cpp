/*
 * Builds the mail and web links of the consent cards and sends links out through one replaceable
 * opener. openLink asks currentOpener at each call, and ScopedLinkOpener swaps what is stored
 * there.
 */
#include "privacy/PrivacyLinks.h"

namespace orvel::privacy
{

const char* const supportMailAddress = "privacy@orvelaudio.com";
const char* const privacyPageAddress = "https://orvelaudio.com/privacy";

namespace
{
    LinkOpener& currentOpener()
    {
        // Made on first use and returned by reference, so the swap in ScopedLinkOpener changes
        // what openLink finds.
        static LinkOpener opener = [] (const juce::URL& url) { return url.launchInDefaultBrowser(); };
        return opener;
    }
}

juce::String privacyPageWithoutScheme()
{
    const juce::String address (privacyPageAddress);
    return address.fromFirstOccurrenceOf ("://", false, false);
}

bool openLink (const juce::URL& url)
{
    const auto& opener = currentOpener();
    // An empty opener counts as a link not handed on; calling an empty std::function would throw.
    return opener != nullptr && opener (url);
}

ScopedLinkOpener::ScopedLinkOpener (LinkOpener replacement)
    : previous (std::move (currentOpener()))
{
    currentOpener() = std::move (replacement);
}

// Nested replacements must end in reverse order, because each puts back the opener it found when
// it was made.
ScopedLinkOpener::~ScopedLinkOpener()
{
    currentOpener() = std::move (previous);
}

juce::URL dataDeletionMail (const juce::String& deviceId)
{
    const juce::String subject ("Delete this computer's data");
    const auto body = "Please delete the usage and crash data from this computer.\n\nDevice ID: " + deviceId;

    // Written out whole: parsing would decode the query and escape it again
    // the parameter way.
    return juce::URL::createWithoutParsing (juce::String ("mailto:") + supportMailAddress
                                            + "?subject=" + juce::URL::addEscapeChars (subject, false)
                                            + "&body=" + juce::URL::addEscapeChars (body, false));
}

juce::URL supportMail()
{
    return juce::URL::createWithoutParsing (juce::String ("mailto:") + supportMailAddress);
}

} // namespace orvel::privacy
