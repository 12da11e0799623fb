// The desk panel's parts: the change list, the family word, and the job
// that runs desk work on its own thread and outlives a closed panel.
#include "desks/DeskFactory.h"
#include "desks/testdesk/WingTable.h"
#include "setup/WingPanel.h"
#include "setup/WingPanelTestSupport.h"
#include "support/TestSupport.h"
#include "ui/UiKit.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
// Checks the change list by its sizes and pixels, then builds real panels over a network that
// finds nothing, so the opening search sends nothing out. The job tests share a fixture that loads
// a blank WING into a loopback test desk and pumps messages until the panel is choosing. Work
// given to runJob runs on another thread and posts its result back as a function taking the panel,
// so a test pumps until an atomic value changes. A job still running when its panel closes is
// adopted, and waitForAdopted waits for such jobs to end.
TEST (WingPanelLines, areTwentySixPixelsAnEntryPlusEight)
{
    WingPanel::Lines lines;
    lines.setSize (300, 1);

    for (const auto count : { 0, 1, 3, 40 })
    {
        // Each call replaces the earlier entries: after 3 come 40, not 43. An empty list still
        // measures 8 px, and 3 entries give 3 * 26 + 8 = 86.
        lines.setLines (std::vector<WingPanel::Line> ((size_t) count, { "Ch 1 · Kick", juce::Colours::white, false }));
        EXPECT_EQ (lines.getHeight(), count * 26 + 8) << count;
        EXPECT_EQ (lines.getWidth(), 300);
        EXPECT_EQ ((int) lines.getLines().size(), count);
    }
}

TEST (WingPanelLines, anEntryTooLongStopsEightPixelsShortOfTheEdge)
{
    orvelui::initUiKit();
    WingPanel::Lines lines;
    lines.setSize (200, 1);
    lines.setLines ({ { "Heading", juce::Colours::red, true },
                      { juce::String::repeatedString ("Lead vocal wireless ", 10), juce::Colours::white, false } });

    const auto image = test::renderComponent (lines);
    int entryPixels = 0, pastTheEnd = 0, headingRed = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // Faint edge pixels count as background, so antialiasing decides none of the counts.
            const auto p = image.getPixelAt (x, y);
            if (p.getAlpha() < 40)
                continue;
            // The second entry covers rows 30 to 55, after 4 px of margin and one 26 px line. At
            // width 200 the limit is x = 192: a pixel at 191 is text, one at 192 is overrun.
            if (y >= 30 && y < 56)
                (x >= 192 ? pastTheEnd : entryPixels)++;
            if (y >= 12 && y < 28 && p.getRed() > 200 && p.getGreen() < 80)
                ++headingRed;
        }

    // Without this minimum, an entry that drew nothing at all would pass the overrun check.
    EXPECT_GT (entryPixels, 100);
    EXPECT_EQ (pastTheEnd, 0);
    EXPECT_GT (headingRed, 20) << "the heading sits in its 16 px row, 8 below the line's top";
}

TEST (WingPanel, namesItsFamilyFromTheDriverAndTheDeskChosen)
{
    struct Case
    {
        const char* family;
        const char* model;
        const char* text;
    };

    orvelui::initUiKit();
    for (const auto& c : { Case { "WING card", "ngc-full", "WING" }, Case { "WING", "", "WING" },
                           Case { "X32", "M32R", "M32" }, Case { "X32", "X32 Compact", "X32" },
                           Case { "X32", "", "X32 / M32" } })
    {
        juce::PropertySet settings;
        WingPanel panel (settings, 0, remote::makeDesk (c.family), test::quietNetwork());
        // The model is set directly, as no search finds a desk here. A WING driver ignores it,
        // while the X32 driver reads M32R as M32 and, with no model, names both families.
        panel.chosen.model = c.model;
        EXPECT_EQ (panel.deskFamilyText(), c.text) << c.family << " " << c.model;
        // The driver's full name is stored, not the shortened text: "WING card" is kept although
        // the panel shows "WING".
        EXPECT_EQ (settings.getValue ("remote.family"), juce::String (c.family)) << "the next opening starts here";
        EXPECT_EQ (panel.getWidth(), WingPanel::defaultWidth);
        EXPECT_EQ (panel.getHeight(), WingPanel::defaultHeight);
    }

    // Each panel started its search and left it running when it went: let
    // those end before the test does, so none posts into a closing program.
    EXPECT_TRUE (WingPanel::Job::waitForAdopted (20000));
}

/** A WING on loopback and a panel for it. */
struct WingPanelJobs : testing::Test
{
    WingPanelJobs()
    {
        orvelui::initUiKit();
        test::loadWing (desk, test::WingModel::blank());
        panel = std::make_unique<WingPanel> (settings, 0, remote::makeDesk ("WING"), test::quietNetwork());
        test::pumpUntil ([this] { return panel->stage == WingPanel::Stage::choosing; });
    }

    // The body runs before the members are destroyed, so jobs of panels a test has closed end
    // while their test desk still exists.
    ~WingPanelJobs() override { WingPanel::Job::waitForAdopted(); }

    /** A read of the test desk, as the panel's read runs it. */
    WingPanel::Work readWork (std::shared_ptr<std::atomic<int>> delivered)
    {
        // Address and port are copied, so the work touches nothing of the fixture from its own
        // thread.
        return [ip = desk.getIp(), port = desk.getPort(), delivered] (const remote::Desk& driver, std::atomic<float>& progress,
                                                                       const WingPanel::ResultPoster& post)
        {
            remote::OscLink link (ip, port);
            juce::ValueTree state;
            juce::String error;
            const auto ok = driver.readState (link, state, error, [&progress] (float p) { progress = p; });
            // The panel arrives as an argument and is not captured, so a late result holds no
            // stale pointer. A failed read stores 2, which also ends a wait for a non-zero value.
            post ([delivered, ok, state] (WingPanel& p)
                  {
                      juce::ignoreUnused (p, state);
                      delivered->store (ok ? 1 : 2);
                  });
        };
    }

    // Declared first and so destroyed last: the panel goes before the settings it refers to and
    // the desk.
    test::TestDesk desk;
    juce::PropertySet settings;
    std::unique_ptr<WingPanel> panel;
};

TEST_F (WingPanelJobs, aReadRunsOnTheDeskRemoteThreadAndItsResultReachesThePanel)
{
    ASSERT_TRUE (desk.isRunning());
    auto delivered = std::make_shared<std::atomic<int>> (0);
    // Written before the result is posted and read after the atomic value changes, so the plain
    // string needs no lock.
    auto threadName = std::make_shared<juce::String>();
    auto read = readWork (delivered);

    ASSERT_TRUE (panel->runJob ([read, threadName] (const remote::Desk& d, std::atomic<float>& progress, const WingPanel::ResultPoster& post)
                                {
                                    *threadName = juce::Thread::getCurrentThread()->getThreadName();
                                    read (d, progress, post);
                                }));
    ASSERT_TRUE (test::pumpUntil ([&] { return delivered->load() != 0; }, 20000));
    EXPECT_EQ (delivered->load(), 1) << "the read succeeded";
    EXPECT_EQ (*threadName, "Desk remote");
    EXPECT_FLOAT_EQ (panel->getProgress(), 1.0f);
    EXPECT_GT (desk.countQueries(), 100);
}

TEST_F (WingPanelJobs, aSecondOperationWhileOneRunsIsRefused)
{
    auto release = std::make_shared<juce::WaitableEvent>();
    auto ran = std::make_shared<std::atomic<int>> (0);
    const auto held = [release, ran] (const remote::Desk&, std::atomic<float>&, const WingPanel::ResultPoster&)
    {
        ++*ran;
        // The limit lets the thread end even when a failed assertion leaves the test before the
        // signal.
        release->wait (20000);
    };

    ASSERT_TRUE (panel->runJob (held));
    EXPECT_TRUE (panel->isJobRunning());
    EXPECT_FALSE (panel->runJob (held)) << WingPanel::busyText;
    EXPECT_TRUE (juce::String (WingPanel::busyText).contains ("the desk is still busy"));

    release->signal();
    ASSERT_TRUE (test::pumpUntil ([&] { return ! panel->isJobRunning(); }));
    // One run shows that the refused work was dropped, not queued.
    EXPECT_EQ (ran->load(), 1);

    release->reset();
    // Signalled ahead of the job: the event stays set until a wait consumes it, so the second run
    // passes straight through.
    release->signal();
    EXPECT_TRUE (panel->runJob (held)) << "the next operation starts once the last one ended";
    ASSERT_TRUE (test::pumpUntil ([&] { return ! panel->isJobRunning(); }));
    EXPECT_EQ (ran->load(), 2);
}

TEST_F (WingPanelJobs, aPanelClosedMidReadOfASilentDeskGoesAtOnceAndDropsTheLateResult)
{
    ASSERT_TRUE (desk.isRunning());
    auto delivered = std::make_shared<std::atomic<int>> (0);
    desk.goSilentAfterQueries (20);
    ASSERT_TRUE (panel->runJob (readWork (delivered)));
    ASSERT_TRUE (test::pumpUntil ([&] { return desk.countQueries() >= 20; }));

    // The read now waits on a desk that went quiet.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    panel.reset();
    const auto took = juce::Time::getMillisecondCounterHiRes() - started;
    EXPECT_LT (took, 100.0) << "closing never waits for the desk";
    EXPECT_EQ (WingPanel::Job::countAdopted(), 1);

    EXPECT_TRUE (WingPanel::Job::waitForAdopted (20000)) << "the read ends on its own time-outs";
    // Messages must be dispatched once the job has ended, or the result would be missing merely
    // because nothing had delivered it.
    test::pumpFor (100);
    EXPECT_EQ (delivered->load(), 0) << "the late result found no panel";
    EXPECT_EQ (WingPanel::Job::countAdopted(), 0);
}
} // namespace
} // namespace tarvik
