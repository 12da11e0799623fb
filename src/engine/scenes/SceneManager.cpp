/*
 * Keeps an ordered list of stored mixes with one current position, and runs the timed fade between
 * mixes. Edits of the list shift the position so that it stays with the same scene, then report
 * through changed(). Stepping forward or back only picks an index and hands it to recall(). A fade
 * is a set of pointers to engine values: startFade() fills it, timerCallback() moves the values by
 * elapsed time, and endFade() lands them and empties it.
 */
#include "engine/scenes/SceneManager.h"

#include "engine/AudioEngine.h"
#include "engine/scenes/SceneIds.h"
#include "telemetry/Session.h"

#include <cmath>

namespace tarvik
{

namespace ids = sceneids;

namespace
{
constexpr int fadeTimerMs = 16;
constexpr double maxFadeSeconds = 30.0;

double clampFade (double seconds)
{
    // NaN compares false with both limits and would pass through jlimit, so it is caught first;
    // infinity gives 0 as well, not 30.
    return std::isfinite (seconds) ? juce::jlimit (0.0, maxFadeSeconds, seconds) : 0.0;
}

juce::String numberedName (int number)
{
    return "Scene " + juce::String (number);
}
} // namespace

SceneManager::SceneManager (AudioEngine& owner)
    : engine (&owner),
      clock ([] { return juce::Time::getMillisecondCounterHiRes(); })
{
}

SceneManager::~SceneManager()
{
    // Pending fade values are dropped here, not put at their targets as endFade() would do.
    stopTimer();
    fades.clear();
    deferredMutes.clear();
    scenes.clear();
    onChange = nullptr;
}

void SceneManager::changed()
{
    if (onChange)
        onChange();
}

int SceneManager::getNextIndex() const
{
    return current + 1 < scenes.size() ? current + 1 : -1;
}

//==============================================================================
int SceneManager::store (const juce::String& name)
{
    orvel::telemetry::Session::countFeature ("scene_store");

    auto scene = std::make_unique<Scene>();
    // The number comes from the length of the list, not the position: a scene stored after the
    // first of three is "Scene 4" at index 1.
    scene->name = name.isNotEmpty() ? name : numberedName (scenes.size() + 1);
    scene->mix = captureMix();

    const auto index = current >= 0 ? current + 1 : scenes.size();
    scenes.insert (index, scene.release());
    current = index;
    changed();
    return index;
}

void SceneManager::update (int index)
{
    if (! validIndex (index))
        return;

    scenes.getUnchecked (index)->mix = captureMix();
    current = index;
    changed();
}

void SceneManager::removeScene (int index)
{
    if (! validIndex (index))
        return;

    scenes.remove (index);

    // When the current scene goes, the one before it becomes current, so go() still leads to the
    // scene that followed: removing current 2 leaves 1, and the old 3 is now 2. Removing a current
    // 0 leaves -1.
    if (current > index)
        --current;
    else if (current == index)
        current = index - 1;

    changed();
}

void SceneManager::moveScene (int from, int to)
{
    if (! validIndex (from))
        return;

    to = juce::jlimit (0, scenes.size() - 1, to);

    if (to == from)
        return;

    scenes.move (from, to);

    // Scenes between the two positions shift by one to fill the gap. With current 2, a move from 0
    // to 3 makes it 1, and a move from 3 to 1 makes it 3.
    if (current == from)
        current = to;
    else if (current > from && current <= to)
        --current;
    else if (current < from && current >= to)
        ++current;

    changed();
}

void SceneManager::renameScene (int index, const juce::String& name)
{
    if (! validIndex (index))
        return;

    const auto trimmed = name.trim();

    if (trimmed.isEmpty())
        return;

    scenes.getUnchecked (index)->name = trimmed;
    changed();
}

void SceneManager::setSceneFade (int index, double seconds)
{
    if (! validIndex (index))
        return;

    scenes.getUnchecked (index)->fade = clampFade (seconds);
    changed();
}

void SceneManager::setRecallPlugins (int index, bool recallPlugins)
{
    if (! validIndex (index))
        return;

    scenes.getUnchecked (index)->recallPlugins = recallPlugins;
    changed();
}

void SceneManager::clear()
{
    endFade();
    scenes.clear();
    current = -1;
    changed();
}

void SceneManager::go()
{
    if (scenes.isEmpty() || ! validIndex (current + 1))
        return;

    orvel::telemetry::Session::countFeature ("scene_go");
    recall (current + 1);
}

void SceneManager::back()
{
    if (current <= 0)
        return;

    orvel::telemetry::Session::countFeature ("scene_back");
    recall (current - 1);
}

//==============================================================================
void SceneManager::readFrom (const juce::ValueTree& section)
{
    endFade();
    scenes.clear();

    for (const auto& element : section)
    {
        if (! element.hasType (ids::Scene))
            continue;

        auto* scene = scenes.add (new Scene());
        const auto name = element.getProperty (ids::name).toString();
        // A stored empty name is kept; only a missing one is numbered. The new scene is already in
        // the list, so the first gets "Scene 1".
        scene->name = element.hasProperty (ids::name) ? name : numberedName (scenes.size());
        // A damaged file must not hold a show in a fade of hours, or of NaN.
        scene->fade = clampFade ((double) element.getProperty (ids::fade, 0.0));
        scene->recallPlugins = (bool) element.getProperty (ids::plugins, true);

        const auto mix = element.getChildWithName (ids::Mix);
        scene->mix = mix.isValid() ? mix.createCopy() : juce::ValueTree();
    }

    // With no scenes the upper limit is -1 too, so current becomes -1.
    current = juce::jlimit (-1, scenes.size() - 1, (int) section.getProperty (ids::current, -1));
    changed();
}

juce::ValueTree SceneManager::writeTo() const
{
    juce::ValueTree section (ids::Scenes);
    section.setProperty (ids::current, current, nullptr);

    for (const auto* scene : scenes)
    {
        juce::ValueTree element (ids::Scene);
        element.setProperty (ids::name, scene->name, nullptr);
        element.setProperty (ids::fade, scene->fade, nullptr);
        element.setProperty (ids::plugins, scene->recallPlugins, nullptr);

        // A ValueTree node can have only one parent, so the section gets a copy and the scene
        // keeps its own tree.
        if (scene->mix.isValid())
            element.appendChild (scene->mix.createCopy(), nullptr);

        section.appendChild (element, nullptr);
    }

    return section;
}

//==============================================================================
float SceneManager::getFadeProgress() const
{
    if (! isFading() || ! (fadeLengthMs > 0.0))
        return 0.0f;

    return (float) juce::jlimit (0.0, 1.0, (now() - fadeStartMs) / fadeLengthMs);
}

void SceneManager::startFade (std::vector<FadeTarget> targets, std::vector<std::atomic<bool>*> mutes, double seconds)
{
    // Values in the replaced lists stay where the last tick left them, so call endFade() first if
    // they have to land.
    fades = std::move (targets);
    deferredMutes = std::move (mutes);
    fadeLengthMs = seconds * 1000.0;
    fadeStartMs = now();
    startTimer (fadeTimerMs);
}

void SceneManager::endFade()
{
    stopTimer();

    for (const auto& f : fades)
        f.field->store (f.to);

    for (auto* flag : deferredMutes)
        flag->store (true);

    fades.clear();
    deferredMutes.clear();
}

void SceneManager::timerCallback()
{
    if (fadeLengthMs > 0.0)
    {
        // The position comes from the clock, not from a count of ticks, so late ticks don't
        // lengthen the fade. After 500 ms of a 2 s fade t is 0.25, and a value going from 0 to 8
        // stands at 2.
        const auto t = (now() - fadeStartMs) / fadeLengthMs;

        if (t < 1.0)
        {
            const auto share = (float) juce::jmax (0.0, t);

            for (const auto& f : fades)
                f.field->store (f.from + (f.to - f.from) * share);

            return;
        }
    }

    endFade();
    // Sent once the final values are stored; the ticks in between send nothing.
    engine->sendChangeMessage();
}

} // namespace tarvik
