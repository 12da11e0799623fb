#pragma once

#include "engine/ShowTestSupport.h"
#include "engine/scenes/SceneIds.h"
#include "engine/scenes/SceneManager.h"
#include "ui/UiKit.h"

namespace tarvik::test
{

/** The show fixture's scene manager on a clock the test moves, with the UI
    kit at the Dark skin, for the scene views. */
class SceneViewTest : public ShowFixture
{
protected:
    SceneViewTest()
    {
        orvelui::initUiKit();
        scenes.setClock ([this] { return nowMs; });
    }

    ~SceneViewTest() override { scenes.onChange = nullptr; }

    /** Stores scenes named after the texts, the last one current. */
    void storeScenes (std::initializer_list<const char*> names)
    {
        for (auto* name : names)
            scenes.store (name);
    }

    /** Makes scene index current (-1: none) without recalling it. */
    void setCurrent (int index)
    {
        auto section = scenes.writeTo();
        section.setProperty (sceneids::current, index, nullptr);
        scenes.readFrom (section);
    }

    SceneManager& scenes = *engine.sceneManager;
    double nowMs = 0.0;
};

} // namespace tarvik::test
