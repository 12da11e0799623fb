// The scene bar in the running program: a restored running order shows in
// the top bar's scene area as the bar draws it.
#include "ReferenceViews.h"
#include "engine/AudioEngine.h"
#include "engine/scenes/SceneManager.h"
#include "show/SceneBar.h"
#include "ui/Skins.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::ProgramTest;

const char* const fourScenes = "<Scenes current=\"1\">"
                               "<Scene name=\"Welcome\" fade=\"0\" plugins=\"1\"/>"
                               "<Scene name=\"First song\" fade=\"2\" plugins=\"1\"/>"
                               "<Scene name=\"Sermon\" fade=\"0\" plugins=\"1\"/>"
                               "<Scene name=\"Last song\" fade=\"0\" plugins=\"1\"/>"
                               "</Scenes>";

TEST_F (ProgramTest, aRestoredRunningOrderShowsItsSceneWithGoAndBackEnabledInTheSceneArea)
{
    ORVEL_REQUIRE_DISPLAY();
    seedAutosave (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TarvikSession version=\"3\">") + fourScenes
                  + "</TarvikSession>");

    int exitCode = -1;
    const auto image = shot ({ "--demo", "12", "--no-welcome" }, exitCode);
    ASSERT_EQ (exitCode, 0);
    ASSERT_TRUE (image.isValid());

    // The same running order drawn here, in the place the top bar leaves it.
    test::ReferenceBar top;
    const auto area = top.bar->getSceneArea();
    ASSERT_GE (area.getWidth(), 300);

    AudioEngine engine;
    engine.sceneManager->readFrom (juce::ValueTree::fromXml (fourScenes));
    ASSERT_EQ (engine.sceneManager->getCurrentIndex(), 1);
    SceneBar bar (*engine.sceneManager);
    bar.setSize (area.getWidth(), area.getHeight());

    // Over the top bar's own background, as in the window.
    auto reference = top.image.createCopy();
    {
        juce::Graphics g (reference);
        g.setOrigin (area.getPosition());
        bar.paintEntireComponent (g, true);
    }

    EXPECT_TRUE (bar.getGoButton().isEnabled());
    EXPECT_TRUE (bar.getBackButton().isEnabled());

    const auto go = bar.getGoButton().getBounds(), back = bar.getBackButton().getBounds();
    const auto inWindow = [&area] (juce::Rectangle<int> r) { return r.translated (area.getX(), area.getY()); };
    EXPECT_EQ (test::differingPixels (image, reference, inWindow (go.expanded (2))), 0) << "GO";
    EXPECT_EQ (test::differingPixels (image, reference, inWindow (back.expanded (2))), 0) << "Back";
    EXPECT_EQ (test::differingPixels (image, reference, inWindow (bar.getTextArea())), 0)
        << "SCENE 2 OF 4, First song, NEXT Sermon";

    // GO in the accent's gold, Back in its enabled text colour.
    const auto goPixel = image.getPixelAt (area.getX() + go.getX() + 6, area.getY() + go.getCentreY());
    EXPECT_GT ((int) goPixel.getRed(), (int) goPixel.getBlue() + 60) << goPixel.toDisplayString (true);
    EXPECT_GT (test::countPixels (image, inWindow (back), orvelui::shown (0xffeee9e0), 60), 3);
    EXPECT_GT (test::countPixels (image, inWindow (bar.getTextArea()), orvelui::shown (0xffeee9e0), 30), 20)
        << "the current name in bright text";
}

} // namespace
} // namespace tarvik
