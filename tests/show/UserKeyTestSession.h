#pragma once

#include "engine/AudioEngine.h"
#include "engine/kit/FakePlugins.h"
#include "show/UserKeyEditor.h"
#include "support/TestSupport.h"
#include "ui/Theme.h"
#include "ui/UiTestHelpers.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarvik::test
{

/** A session as the demo start prepares it, with fake plug-ins:
    Kick (0): Gate, EQ; Snare (1): none; Vox (2): Comp, EQ, De-esser;
    Keys (3, paired with 4, whose hidden half holds "Hidden"): EQ; Bass (5): none;
    bus Drums (1000): Glue; bus Verbs (1001): Plate, Hall; Main L/R: Limiter. */
class UserKeySession : public orvelui::test::UiKitTest
{
protected:
    static constexpr int kick = 0, snare = 1, vox = 2, keys = 3, bass = 5;
    static constexpr int drums = engine::busTargetBase, verbs = engine::busTargetBase + 1;
    static constexpr int listWidth = 640;

    void SetUp() override
    {
        UiKitTest::SetUp();
        engine.prepare (48000.0, 256, 8, 8);
        engine.mixer().setChannelCount (6);
        const char* names[] = { "Kick", "Snare", "Vox", "Keys", "Keys R", "Bass" };

        for (int i = 0; i < 6; ++i)
        {
            engine.channels[i]->name = names[i];
            engine.channels[i]->colour = 0xff000000u | (juce::uint32) (0x203040 * (i + 1));
        }

        juce::String error;
        ASSERT_TRUE (engine.mixer().setChannelStereo (keys, true, error)) << error;
        ASSERT_EQ (engine.mixer().addBus ("Drums", true, false), 0);
        ASSERT_EQ (engine.mixer().addBus ("Verbs", true, false), 1);

        add (kick, "Gate");
        add (kick, "EQ");
        add (vox, "Comp");
        add (vox, "EQ");
        add (vox, "De-esser");
        add (keys, "EQ");
        add (keys + 1, "Hidden");
        add (drums, "Glue");
        add (verbs, "Plate");
        add (verbs, "Hall");
        add (engine::mainTarget, "Limiter");
    }

    void TearDown() override
    {
        for (auto target : allTargetIds())
            engine.mixer().getChain (target)->clear();

        UiKitTest::TearDown();
    }

    /** Appends a fake plug-in named name to a chain; returns its slot. */
    PluginSlot& add (int target, const juce::String& name)
    {
        auto slot = makeFakeSlot (FakeKind::gain, 1.0);
        slot->description.name = name;
        return insert (target, std::move (slot));
    }

    PluginSlot& insert (int target, std::unique_ptr<PluginSlot> slot)
    {
        auto& chain = *engine.mixer().getChain (target);
        chain.insertSlot (std::move (slot), -1);
        return *chain.getSlot (chain.getNumSlots() - 1);
    }

    /** The test bundle's plug-in, running in this process, appended to a chain. */
    PluginSlot& addBundle (int target, const juce::String& bundle)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, testPluginBundle (bundle).getFullPathName());
        EXPECT_FALSE (types.isEmpty()) << bundle;
        juce::String error;
        auto slot = std::make_unique<PluginSlot>();
        slot->description = types.isEmpty() ? juce::PluginDescription() : *types[0];
        slot->processor = format.createInstanceFromDescription (slot->description, 48000.0, 256, error);
        EXPECT_NE (slot->processor, nullptr) << error;
        return insert (target, std::move (slot));
    }

    PluginSlot& slotAt (int target, int index) { return *engine.mixer().getChain (target)->getSlot (index); }

    AudioEngine engine;
};

/** A menu shower that keeps the menu and its answer for the test to give. */
struct CapturedMenu
{
    UserKeyEditor::MenuShower shower()
    {
        return [this] (juce::PopupMenu m, juce::PopupMenu::Options o, std::function<void (int)> callback) {
            menu = std::move (m);
            options = o;
            answer = std::move (callback);
            ++shown;
        };
    }

    /** The items' texts, "*" after a ticked one, "#" before a section header. */
    juce::StringArray texts() const
    {
        juce::StringArray result;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            result.add ((item.isSectionHeader ? "#" : "") + item.text + (item.isTicked ? "*" : ""));
        }

        return result;
    }

    juce::PopupMenu menu;
    juce::PopupMenu::Options options;
    std::function<void (int)> answer;
    int shown = 0;
};

/** Keeps a PNG in the build folder, for a look, over the window colour. */
inline void keepPicture (const juce::Image& picture, const juce::String& name)
{
    juce::Image image (juce::Image::ARGB, picture.getWidth(), picture.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (Theme::window);
        g.drawImageAt (picture, 0, 0);
    }

    const auto folder = buildFolder().getChildFile ("user-key-editor");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);

    if (stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, stream);
}

} // namespace tarvik::test
