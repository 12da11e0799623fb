// The strips after a change of the channel layout on the real main
// component: a channel that had a strip keeps it, only a new channel gets a
// new strip, and every strip then shows its channel as a strip made for it
// anew would (channels added in the middle, paired, removed, an undo).
#include "mainwindow/kit/MainComponentKit.h"

#include <gtest/gtest.h>

#include <set>

namespace tarvik
{
namespace
{
/** What a strip shows of its channel. */
juce::StringArray shownBy (ChannelStripView& strip)
{
    return { strip.getNameLabel().getText(),
             strip.getWidthButton().getButtonText(),
             strip.getInputButton().getButtonText(),
             strip.getOutputButton().getButtonText(),
             strip.getLevelValue().getText(),
             juce::String (juce::roundToInt (strip.getFader().getValue() * 100.0)),
             juce::String (juce::roundToInt (strip.getTrimKnob().getValue() * 100.0)),
             juce::String (juce::roundToInt (strip.getPanKnob().getValue() * 100.0)),
             strip.getMuteButton().getToggleState() ? "muted" : "open",
             strip.getSoloButton().getToggleState() ? "solo" : "-",
             strip.getMeterR().isVisible() ? "two meters" : "one meter",
             strip.getLayout().fader.toString(),
             strip.getLayout().inputButton.toString() };
}

struct KeptStrips : testing::Test
{
    KeptStrips()
    {
        component = kit.make();
        component->heartbeat().setHeartbeatRunning (false);

        for (int i = 0; i < 6; ++i)
        {
            auto& channel = *kit.engine.channels[i];
            channel.name = "Voice " + juce::String (i + 1);
            channel.faderDb = -3.0f * (float) i;
            channel.trimDb = (float) i;
            channel.pan = i % 2 == 0 ? -0.5f : 0.5f;
            channel.mute = i == 2;
        }

        component->rebuildStrips();
        component->refreshStrips();
    }

    ~KeptStrips() override { component.reset(); }

    /** Marks every strip with its channel: a strip made later has no mark. */
    void markStrips()
    {
        for (auto* strip : component->views().stripArea.getChannelStrips())
            strip->getProperties().set ("markedFor", strip->getChannelIndex());
    }

    /** Every strip shows its channel as a strip made for it now does. */
    void expectEveryStripAsNew()
    {
        for (auto* strip : component->views().stripArea.getChannelStrips())
        {
            ChannelStripView fresh (kit.engine, strip->getChannelIndex(), component->mixer());
            fresh.setInsertRows (strip->getInsertRows());
            fresh.setBounds (strip->getBounds());
            EXPECT_EQ (shownBy (*strip).joinIntoString (" | "), shownBy (fresh).joinIntoString (" | ")) << "channel " << strip->getChannelIndex();
        }
    }

    test::MainComponentKit kit { 6, 8 };
    std::unique_ptr<MainComponent> component;
};

TEST_F (KeptStrips, aChannelKeepsItsStripAndEveryStripShowsItsChannelAfterEachLayoutChange)
{
    struct Case
    {
        const char* name;
        std::function<void (KeptStrips&)> change;
        int stripsAfter;
    };

    const Case cases[] = {
        { "a channel added at the end", [] (KeptStrips& t) { t.component->channels().addChannels (-1, false, 1); }, 7 },
        { "a channel added first, the others moving on", [] (KeptStrips& t) {
              t.component->channels().addChannels (0, false, 1);
          }, 8 },
        { "the undo of that", [] (KeptStrips& t) {
              const auto& buttons = t.component->views().banner.getActionButtons();
              ASSERT_EQ (buttons.size(), 1);
              buttons[0]->onClick();
          }, 7 },
        { "a stereo pair made", [] (KeptStrips& t) { t.component->channels().makeStereo (1); }, 6 },
        { "a channel removed", [] (KeptStrips& t) { t.component->channels().removeChannels (1, { 0 }); }, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::set<int> hadStrips;

        for (auto* strip : component->views().stripArea.getChannelStrips())
            hadStrips.insert (strip->getChannelIndex());

        markStrips();

        c.change (*this);

        const auto& strips = component->views().stripArea.getChannelStrips();
        ASSERT_EQ (strips.size(), c.stripsAfter);

        for (auto* strip : strips)
        {
            const auto channel = strip->getChannelIndex();
            const auto mark = strip->getProperties()["markedFor"];

            if (hadStrips.count (channel) > 0)
                EXPECT_EQ ((int) mark, channel) << "channel " << channel << " keeps its strip";
            else
                EXPECT_TRUE (mark.isVoid()) << "channel " << channel << " is new";
        }

        expectEveryStripAsNew();
    }
}

} // namespace
} // namespace tarvik
