// The window's side of the running order: the scene bar's text opens the
// list in a call-out under it, the list follows the scene manager, and its
// rename and trigger learning go through the window.
#include "engine/scenes/SceneManager.h"
#include "mainwindow/kit/MainComponentKit.h"
#include "mainwindow/kit/UsageCounts.h"
#include "views/ViewTestHelpers.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
/** Clicks the real scene bar's text area and lets the call-out come up. */
SceneListPanel* openList (MainComponent& component)
{
    auto& bar = component.views().sceneBar;
    bar.mouseUp (test::mouseAt (bar, bar.getTextArea().getCentre().toFloat(), {}));
    test::pumpFor (50);
    return component.showControl().getSceneListPanel();
}

TEST (MainComponentScenes, theBarsTextOpensTheListInACallOutUnderTheBarAndTheListFollowsTheScenes)
{
    test::ScopedUsageCounts usage;
    test::MainComponentKit kit;
    auto component = kit.make();
    auto& scenes = *kit.engine.sceneManager;

    auto* panel = openList (*component);
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (usage.count ("page_scene_list"), 1);

    auto* box = dynamic_cast<juce::CallOutBox*> (panel->getParentComponent());
    ASSERT_NE (box, nullptr) << "the call-out owns the panel";
    EXPECT_EQ (box->getParentComponent(), component.get());
    EXPECT_GE (box->getY(), component->views().sceneBar.getY()) << "opened under the bar";

    EXPECT_FALSE (panel->getList().isVisible());
    scenes.store ({});
    EXPECT_TRUE (panel->getList().isVisible()) << "refreshed through the scene manager's change";
    EXPECT_TRUE (panel->getUpdateButton().isEnabled());
    EXPECT_TRUE (component->views().sceneBar.getBackButton().isEnabled() == false);
    EXPECT_EQ (panel->getGoTriggerButton().getButtonText(), "GO: not set");

    // Rename goes through the window's presenter, which answers for the test.
    kit.dialogs->answer = 1;
    kit.dialogs->answerText = "  Welcome  ";
    panel->applyMenuResult (0, 3);
    ASSERT_FALSE (kit.dialogs->shown.empty());
    EXPECT_EQ (kit.dialogs->shown.back().title, "Rename scene");
    EXPECT_EQ (scenes.getScene (0)->name, "Welcome");

    test::clickAt (panel->getBackTriggerButton(), { 5, 5 });
    test::clickAt (panel->getGoTriggerButton(), { 5, 5 });

    // Closing the call-out deletes the panel; the window forgets it.
    box->dismiss();
    test::pumpFor (50);
    EXPECT_EQ (component->showControl().getSceneListPanel(), nullptr);
    scenes.store ({});
    EXPECT_EQ (component->views().sceneBar.getHeaderText(), "SCENE 2 OF 2");
}

} // namespace
} // namespace tarvik
