/*
 * Builds the five privacy cards and checks their sizes, texts and callbacks without a window. The
 * tests size a card from its own preferred width and height, compare the layout with numbers
 * worked out beside it, then press its buttons and look at what the callbacks recorded. Text
 * heights come from the same measuring helper the layout is expected to follow, so the sums hold
 * whatever font the machine has. The settings tests also read the consent back from disk, inside a
 * temporary support folder that their fixture puts in place before a card exists. Several tests
 * leave a PNG behind, which nothing compares.
 */
#include "PrivacyTestHelpers.h"

#include "privacy/CrashCard.h"
#include "privacy/DetailsCard.h"
#include "privacy/PrivacyLinks.h"
#include "privacy/QuestionCard.h"
#include "privacy/SettingsCard.h"
#include "privacy/ThanksCard.h"
#include "telemetry/Consent.h"
#include "telemetry/SupportFolder.h"

namespace orvel::privacy
{
namespace
{
using test::PrivacyTest;

// The details card has to show the third text word for word as its second collected item, and the
// crash card puts the first one in its title, so a change here changes what those tests expect.
const PrivacyAppInfo appInfo { "Orvel Rack", "orvel-rack", "Features used: scenes, routing, plug-in search, presets, the phone remote" };

/** A card at its preferred size for its preferred width. */
void sizeToPreferred (Card& card)
{
    // The width comes first because the height depends on it: a narrower card wraps its text onto
    // more lines.
    const auto width = card.getPreferredWidth();
    card.setSize (width, card.getPreferredHeight (width));
}

/** Keeps a PNG of the card in the build folder, for a look. */
void keepPicture (Card& card, const juce::String& name)
{
    // The picture goes under the build folder, one file for each name, so a second call with the
    // same name replaces the first picture.
    const auto folder = tarvik::test::buildFolder().getChildFile ("privacy-cards");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // A JUCE FileOutputStream writes on from the end of a file that exists, so without this the
    // new PNG would land behind the old one and viewers would still show the old picture.
    file.deleteFile();

    // The image starts out clear, so the rounded corners of the card need the dark fill below to
    // show against something.
    juce::Image image (juce::Image::ARGB, card.getWidth(), card.getHeight(), true);
    {
        // The inner scope ends the Graphics object before the image is encoded, so all drawing has
        // reached the pixels by then.
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff050608));
        card.paintEntireComponent (g, true);
    }

    juce::FileOutputStream stream (file);
    // An ASSERT in a helper leaves only the helper: the test is marked as failed but runs on after
    // the call.
    ASSERT_TRUE (stream.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
}

// The numbers come from margins of 34 on both sides: 600 - 68 leaves 532 for the text, and two
// buttons with a gap of 12 get (532 - 12) / 2 = 260 each.
TEST_F (PrivacyTest, theQuestionCardAtSixHundredLaysOutItsBodyAndTwoEqualButtons)
{
    QuestionCard card;
    sizeToPreferred (card);
    EXPECT_EQ (card.getWidth(), 600);

    const auto body = wrappedTextHeight (QuestionCard::bodyText, privacyFont (15.0f, false), 532.0f, 1.55f);
    // 266 is everything but the body: 134 above it, 22 down to the buttons, 46 for a button, 18
    // down to the link, 18 for the link and 28 below.
    EXPECT_EQ (card.getHeight(), body + 266);

    const auto layout = card.layoutFor (600, card.getHeight());
    EXPECT_EQ (layout.body, juce::Rectangle<int> (34, 134, 532, body));
    EXPECT_EQ (card.getYesButton().getBounds(), juce::Rectangle<int> (34, 134 + body + 22, 260, 46));
    EXPECT_EQ (card.getNoButton().getBounds(), juce::Rectangle<int> (34 + 260 + 12, 134 + body + 22, 260, 46));
    EXPECT_EQ (card.getDetailsLink().getBounds(), juce::Rectangle<int> (34, 134 + body + 86, card.getDetailsLink().getIdealWidth(), 18));
    EXPECT_EQ (card.getHeight() - card.getDetailsLink().getBottom(), 28) << "bottom margin";
    EXPECT_EQ (card.getTitle(), "Help make Orvel Audio better?");
    EXPECT_EQ (card.getDescription(), QuestionCard::bodyText);

    std::vector<bool> answers;
    card.choice = [&] (bool yes) { answers.push_back (yes); };
    // Calling onClick directly runs the callback at once, so this test needs no message loop.
    card.getYesButton().onClick();
    card.getNoButton().onClick();
    EXPECT_EQ (answers, (std::vector<bool> { true, false }));

    keepPicture (card, "question");
}

// Joins the usual fixture to a height parameter, so each height runs as a test of its own with the
// same set-up.
class QuestionCardCut : public PrivacyTest, public ::testing::WithParamInterface<int> {};

// Compares the layout at the full preferred height with the layout at a smaller one, row by row.
// At 368 the limit is 368 - 28 = 340. At 150 it is 122, which lies above the body's top at 134, so
// the body and the rows under it must all come out with no height.
TEST_P (QuestionCardCut, rowsThatDoNotFitGetNoHeightAndNothingMovesUp)
{
    QuestionCard card;
    // layoutFor works out rectangles for any size it is given, so the card itself is never resized
    // here.
    const auto full = card.layoutFor (600, card.getPreferredHeight (600));
    const auto height = GetParam();
    const auto cut = card.layoutFor (600, height);
    const auto limit = height - 28;

    const std::vector<std::pair<juce::Rectangle<int>, juce::Rectangle<int>>> rows {
        { full.title, cut.title }, { full.body, cut.body }, { full.yes, cut.yes }, { full.no, cut.no },
        { full.detailsLink, cut.detailsLink } };

    for (const auto& [whole, shown] : rows)
    {
        // A row that starts below the limit keeps its place and has no height, so its bottom
        // equals its top. The jmax allows for that, as the limit alone would fail such a row.
        EXPECT_LE (shown.getBottom(), juce::jmax (limit, shown.getY())) << "never below the bottom margin";

        if (whole.getBottom() <= limit)
            EXPECT_EQ (shown, whole) << "a row that fits stays where it was";
        else if (whole.getY() >= limit)
            EXPECT_EQ (shown.getHeight(), 0) << "a row below the limit has no height";
        else
            EXPECT_EQ (shown, whole.withBottom (limit)) << "a row across the limit is cut, not moved";
    }
}

// 368: a main window 400 high; the others cut into the buttons and the body.
INSTANTIATE_TEST_SUITE_P (Heights, QuestionCardCut, ::testing::Values (368, 300, 240, 150));

// The margins here are 40, which leaves 680 of the 760 for the intro and the boxes. The footer
// text gets 640, as its box keeps another 20 free on both sides.
TEST_F (PrivacyTest, theDetailsCardListsTheApplicationsFeaturesSecondAndFollowsItsHeightFormula)
{
    DetailsCard card (appInfo);
    sizeToPreferred (card);
    EXPECT_EQ (card.getWidth(), 760);

    const auto collected = card.getCollectedItems();
    ASSERT_EQ (collected.size(), 6);
    EXPECT_EQ (collected[1], appInfo.featuresText);
    EXPECT_EQ (card.getNeverCollectedItems().size(), 5);
    EXPECT_TRUE (DetailsCard::footerText().endsWith (juce::String ("email ") + supportMailAddress + "."));

    const auto font = privacyFont (14.0f, false);
    const auto intro = wrappedTextHeight (DetailsCard::introText(), font, 680.0f, 1.45f);
    const auto footerText = wrappedTextHeight (DetailsCard::footerText(), font, 640.0f, 1.55f);
    EXPECT_EQ (card.getFooterHeight (760), footerText + 52);
    // The two lists stand side by side, so only the taller one adds to the height. The 220 covers
    // the parts that do not depend on wrapped text.
    EXPECT_EQ (card.getHeight(), intro + footerText
                                     + juce::jmax (card.listHeight (collected, 760), card.listHeight (card.getNeverCollectedItems(), 760))
                                     + 220);

    const auto layout = card.layoutFor (760, card.getHeight());
    // (680 - 16) / 2 = 332, so the left box runs from 40 to 372 and the right one from 388 to 720,
    // where the right margin begins.
    EXPECT_EQ (layout.collectedBox.getWidth(), (680 - 16) / 2);
    EXPECT_EQ (layout.neverCollectedBox.getX(), layout.collectedBox.getRight() + 16);
    EXPECT_EQ (layout.neverCollectedBox.getRight(), 720);
    EXPECT_EQ (layout.footerBox.getBottom(), card.getHeight() - 34);
    EXPECT_EQ (layout.collectedBox.getBottom() + 18, layout.footerBox.getY());
    EXPECT_GE (layout.collectedBox.getHeight(), card.listHeight (collected, 760)) << "the lists fit their boxes";
    EXPECT_EQ (card.getMailLink().getY(), card.getHeight() - 68);
    EXPECT_EQ (card.getPageLink().getX(), card.getMailLink().getRight() + 14);
    EXPECT_EQ (card.getBackLink().getRight(), 720);

    keepPicture (card, "details");
}

TEST_F (PrivacyTest, theDetailsCardsLinksGoToTheMailAndThePageAndBackFallsBackToClose)
{
    std::vector<juce::String> opened;
    // Takes the place of the real link opener while it is in scope, so a click records the address
    // here and starts no mail program or browser. Returning true reports the link as opened.
    ScopedLinkOpener opener ([&] (const juce::URL& url) { opened.push_back (url.toString (true)); return true; });

    DetailsCard card (appInfo);
    card.getMailLink().onClick();
    card.getPageLink().onClick();
    EXPECT_EQ (opened, (std::vector<juce::String> { juce::String ("mailto:") + supportMailAddress, privacyPageAddress }));
    EXPECT_EQ (card.getPageLink().getButtonText(), "Full details: " + privacyPageWithoutScheme());
    EXPECT_FALSE (privacyPageWithoutScheme().contains ("://"));

    // The order matters: with only close set, the back link has to fall back to it. Once back is
    // set it must run alone, so closes stays at 1.
    int closes = 0, backs = 0;
    card.close = [&] { ++closes; };
    card.getBackLink().onClick();
    EXPECT_EQ (closes, 1);
    card.back = [&] { ++backs; };
    card.getBackLink().onClick();
    EXPECT_EQ (backs, 1);
    EXPECT_EQ (closes, 1);
}

TEST_F (PrivacyTest, theThanksCardSaysWhatTheAnswerWasAndOkCloses)
{
    ThanksCard yes (true), no (false);
    EXPECT_EQ (yes.getHeadline(), "Thank you. Sharing is on.");
    EXPECT_EQ (no.getHeadline(), "No problem. Nothing is shared.");

    sizeToPreferred (yes);
    // The OK button is centred, (400 - 120) / 2 = 140, and ends at 96 + 44 = 140, which leaves 24
    // below it.
    EXPECT_EQ (yes.getBounds(), juce::Rectangle<int> (0, 0, 400, 164));
    EXPECT_EQ (yes.getOkButton().getBounds(), juce::Rectangle<int> (140, 96, 120, 44));

    int closes = 0;
    yes.close = [&] { ++closes; };
    yes.getOkButton().onClick();
    EXPECT_EQ (closes, 1);

    keepPicture (yes, "thanks-yes");
    sizeToPreferred (no);
    keepPicture (no, "thanks-no");
}

TEST_F (PrivacyTest, theCrashCardNamesTheAppStartsUntickedAndReportsItsThreeAnswers)
{
    CrashCard card (appInfo);
    sizeToPreferred (card);
    EXPECT_EQ (card.getWidth(), 560);
    EXPECT_EQ (card.getTitleText(), "Orvel Rack closed unexpectedly last time");
    EXPECT_EQ (card.getTitle(), card.getTitleText());

    // The text column is 560 - 64 = 496 wide. Title and body wrap in it separately, with their own
    // fonts and line spacing, and 176 covers the rest of the height.
    const auto cw = 560.0f - 64.0f;
    EXPECT_EQ (card.getHeight(), wrappedTextHeight (card.getTitleText(), privacyFont (22.0f, true), cw, 1.2f)
                                     + wrappedTextHeight (CrashCard::bodyText, privacyFont (15.0f, false), cw, 1.55f) + 176);
    EXPECT_EQ (card.getHeight() - card.getSendButton().getBottom(), 28);
    EXPECT_EQ (card.getDontSendButton().getX(), card.getSendButton().getRight() + 12);

    // Ticked in advance it would turn crash reporting on for good with one click.
    EXPECT_FALSE (card.getAlwaysTick().getToggleState());
    keepPicture (card, "crash");

    // Each pair is (send, always). The tick is still set when the last button is clicked, yet that
    // answer must be (false, false): declining to send never turns on sending for good.
    std::vector<std::pair<bool, bool>> answers;
    card.choice = [&] (bool send, bool always) { answers.emplace_back (send, always); };
    card.getSendButton().onClick();
    card.getAlwaysTick().setToggleState (true, juce::dontSendNotification);
    card.getSendButton().onClick();
    card.getDontSendButton().onClick();
    EXPECT_EQ (answers, (std::vector<std::pair<bool, bool>> { { true, false }, { true, true }, { false, false } }));
}

/** A settings card over a temporary support folder, inside a host that lays
    the card out from its preferred height, as the overlay does. */
class SettingsCardTest : public PrivacyTest
{
protected:
    // Stands in for the overlay. It asks for the preferred height again on every resize, so a note
    // that makes the card taller takes effect when the host is laid out anew. It does not own the
    // card.
    struct Host final : juce::Component
    {
        void resized() override
        {
            for (auto* child : getChildren())
                if (auto* card = dynamic_cast<Card*> (child))
                    card->setSize (card->getPreferredWidth(), card->getPreferredHeight (card->getPreferredWidth()));
        }
    };

    // triggerClick only posts the click, so the message loop has to run before the result can be
    // read. Unlike a direct call of onClick it also flips a switch's toggle state, which the
    // consent tests depend on.
    void click (juce::Button& button)
    {
        button.triggerClick();
        tarvik::test::pumpFor (30);
    }

    // The order of these members counts. The folder must exist before the next line reads its
    // path, and as members go in reverse order, the variable is put back before the folder goes.
    tarvik::test::ScopedTempFolder support;
    tarvik::test::ScopedEnvironment supportDir { "ORVEL_AUDIO_SUPPORT_DIR", support.get().getFullPathName() };
    Host host;
    // Declared before the opener, whose callback writes to it, so it outlives that callback.
    std::vector<juce::String> opened;
    // toString (false) leaves out parameters that JUCE has split off from an address, so the mail
    // test sees a subject and body only when they are part of the address text itself.
    ScopedLinkOpener opener { [this] (const juce::URL& url) { opened.push_back (url.toString (false)); return true; } };
};

// Walks through on and on, usage off, both off, then crash on again. The note belongs to the state
// with both off, so it must appear with the second click and go with the third.
TEST_F (SettingsCardTest, bothSwitchesOffWriteTheConsentShowTheNoteAndGrowTheCard)
{
    ASSERT_TRUE (telemetry::setConsent (true, true));
    SettingsCard card (appInfo);
    // The card goes in before the host gets its size, because setSize calls Host::resized, which
    // lays out only the children already there.
    host.addAndMakeVisible (card);
    host.setSize (800, 600);
    EXPECT_EQ (card.getHeight(), 377);
    EXPECT_TRUE (card.getUsageSwitch().getToggleState());
    EXPECT_TRUE (card.getCrashSwitch().getToggleState());
    keepPicture (card, "settings");

    int changes = 0;
    card.onChanged = [&] { ++changes; };

    click (card.getUsageSwitch());
    EXPECT_FALSE (telemetry::readConsent().usage);
    EXPECT_TRUE (telemetry::readConsent().crash);
    EXPECT_TRUE (card.getNote().isEmpty());
    // Crash reports are still on, so there is no note yet and the card keeps its height.
    EXPECT_EQ (card.getHeight(), 377);

    click (card.getCrashSwitch());
    const auto consent = telemetry::readConsent();
    EXPECT_TRUE (consent.asked);
    EXPECT_FALSE (consent.usage);
    EXPECT_FALSE (consent.crash);
    EXPECT_FALSE (telemetry::isUsageSharingOn());
    EXPECT_EQ (card.getNote(), SettingsCard::sharingOffNote);
    // The note's row takes 26: the card grows from 377 to 403 and the footer moves from 345 to
    // 371, while the note takes the footer's old place.
    EXPECT_EQ (card.getHeight(), 403);
    EXPECT_EQ (changes, 2);

    const auto layout = card.layoutFor (card.getWidth(), card.getHeight());
    EXPECT_EQ (layout.note.getY(), 345);
    EXPECT_EQ (layout.footer.getY(), 371);
    keepPicture (card, "settings-note");

    click (card.getCrashSwitch());
    EXPECT_TRUE (telemetry::readConsent().crash);
    EXPECT_TRUE (card.getNote().isEmpty());
    EXPECT_EQ (card.getHeight(), 377);
    EXPECT_EQ (card.layoutFor (card.getWidth(), card.getHeight()).footer.getY(), 345);
    EXPECT_TRUE (opened.empty());
}

// The support folder is new and nothing has been written to it, so the card has no stored answer
// to show and must not present sharing as on.
TEST_F (SettingsCardTest, aComputerThatNeverAnsweredShowsBothSwitchesOff)
{
    SettingsCard card (appInfo);
    EXPECT_FALSE (card.getUsageSwitch().getToggleState());
    EXPECT_FALSE (card.getCrashSwitch().getToggleState());

    const auto layout = card.layoutFor (640, 377);
    // Margins of 36 leave 640 - 72 = 568 for a row. The first row ends at 123 + 78 = 201, and a
    // gap of 16 puts the second at 217.
    EXPECT_EQ (layout.usageRow, juce::Rectangle<int> (36, 123, 568, 78));
    EXPECT_EQ (layout.crashRow, juce::Rectangle<int> (36, 217, 568, 78));
    // The switch ends 20 before the row's right edge, at x 528, and is centred in the row: 123 +
    // (78 - 34) / 2 = 145.
    EXPECT_EQ (layout.usageSwitch, juce::Rectangle<int> (36 + 568 - 20 - 56, 145, 56, 34));
    EXPECT_EQ (layout.done, juce::Rectangle<int> (604 - 96, 30, 96, 30));
    EXPECT_EQ (layout.deleteLink.getX(), layout.detailsLink.getRight() + 20);
}

// Answering no to both leaves the consent without a device ID, so there is nothing a mail could
// ask to have deleted. The card says so in the note row and grows to 403, as it does for the other
// note.
TEST_F (SettingsCardTest, deletingWithoutADeviceIdShowsItsNoteAndOpensNothing)
{
    ASSERT_TRUE (telemetry::setConsent (false, false));
    ASSERT_TRUE (telemetry::readConsent().deviceId.isEmpty());

    SettingsCard card (appInfo);
    host.addAndMakeVisible (card);
    host.setSize (800, 600);
    click (card.getDeleteLink());

    EXPECT_TRUE (opened.empty());
    EXPECT_EQ (card.getNote(), SettingsCard::nothingToDeleteNote);
    EXPECT_EQ (card.getHeight(), 403);
}

TEST_F (SettingsCardTest, deletingWithADeviceIdOpensTheEscapedMail)
{
    ASSERT_TRUE (telemetry::setConsent (true, false));
    const auto deviceId = telemetry::readConsent().deviceId;
    // Without an ID the click would take the other path and open no mail, so the test stops here
    // if there is none.
    ASSERT_EQ (deviceId.length(), 36);

    SettingsCard card (appInfo);
    click (card.getDeleteLink());

    ASSERT_EQ (opened.size(), 1u);
    const auto expected = juce::String ("mailto:") + supportMailAddress
                        + "?subject=Delete%20this%20computer's%20data"
                        + "&body=Please%20delete%20the%20usage%20and%20crash%20data%20from%20this%20computer.%0a%0aDevice%20ID%3a%20"
                        + deviceId;
    // Escapes may be written as %0a or %0A with the same meaning, so both sides are compared in
    // lower case. The two %0a make the blank line before the device ID.
    EXPECT_EQ (opened[0].toLowerCase(), expected.toLowerCase());
    EXPECT_TRUE (card.getNote().isEmpty());
}

// These two only report to the owner of the card, which decides what to close or show, so no host
// or message loop is needed.
TEST_F (SettingsCardTest, doneAndWhatWeCollectCallTheirCallbacks)
{
    SettingsCard card (appInfo);
    int closes = 0, details = 0;
    card.close = [&] { ++closes; };
    card.openDetails = [&] { ++details; };

    card.getDoneButton().onClick();
    card.getDetailsLink().onClick();
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (details, 1);
}
} // namespace
} // namespace orvel::privacy
