#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace orvel::privacy
{

/** The maker's support mail address, shown on the cards and used by the data-deletion mail. */
extern const char* const supportMailAddress;

/** The maker's privacy page. */
extern const char* const privacyPageAddress;

/** The privacy page's address without its scheme, as the details card shows it. */
juce::String privacyPageWithoutScheme();

/** Opens a link that leaves the application (a web page, or a "mailto:" link
    for the user's mail program). Returns whether it could be handed on. */
using LinkOpener = std::function<bool (const juce::URL&)>;

/** Opens the link through the opener in use: JUCE's
    URL::launchInDefaultBrowser (xdg-open here) unless a ScopedLinkOpener
    replaced it. Message thread. */
bool openLink (const juce::URL& url);

/** Puts another opener in place for its lifetime, so that tests see the
    links instead of starting a browser or a mail program. */
class ScopedLinkOpener
{
public:
    explicit ScopedLinkOpener (LinkOpener replacement);
    ~ScopedLinkOpener();

private:
    LinkOpener previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedLinkOpener)
};

/** The mail asking the maker to delete this computer's data: "mailto:", the
    support address, "?subject=" and "&body=" with both texts escaped the way
    URL::addEscapeChars escapes text that is not a parameter. */
juce::URL dataDeletionMail (const juce::String& deviceId);

/** "mailto:" and the support address. */
juce::URL supportMail();

} // namespace orvel::privacy
