#pragma once

#include "engine/scenes/Scene.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

namespace tarvik
{

class AudioEngine;
class PluginChain;
struct EngineChannel;

/** The running order of scenes, the current scene and the timed fade that
    carries out a recall, with the session's Scenes section.

    Owned by AudioEngine (`sceneManager`), which builds it with a reference
    to itself and deletes it first. Everything runs on the message thread,
    the 16 ms fade timer too; every engine field it writes is an atomic store
    that the audio thread picks up at its next block. */
class SceneManager : public juce::Timer
{
public:
    /** The millisecond clock a fade runs on: JUCE's high-resolution counter
        unless a test puts in one of its own. */
    using Clock = std::function<double()>;

    explicit SceneManager (AudioEngine& engine);
    ~SceneManager() override;

    /** Called after every change of the list or of the current index. */
    std::function<void()> onChange;

    int getNumScenes() const { return scenes.size(); }
    int getCurrentIndex() const { return current; }

    /** The scene at index, null outside the list. */
    Scene* getScene (int index) const { return scenes[index]; }

    /** current + 1 when that is a scene, else -1. */
    int getNextIndex() const;

    /** Stores the mix as a new scene after the current one (at the end with
        none), named name or "Scene N"; it becomes current. Returns its index. */
    int store (const juce::String& name);

    /** Replaces the scene's mix by the current mix and makes it current. */
    void update (int index);

    void removeScene (int index);

    /** Moves a scene to position to (clamped); the current scene is followed. */
    void moveScene (int from, int to);

    /** Renames to the trimmed name unless that is empty. */
    void renameScene (int index, const juce::String& name);

    /** Stores the fade clamped to 0..30 s (a non-finite value as 0). */
    void setSceneFade (int index, double seconds);

    void setRecallPlugins (int index, bool recallPlugins);

    /** Ends a fade, deletes every scene; no current scene. */
    void clear();

    /** Applies a scene to the engine, at once or as a fade of the scene's
        length; a running fade completes first. Nothing for a bad index. */
    void recall (int index);

    /** The problems of the last recall, one line each in the form a session
        load reports a damaged insert ("Kick: Comp - its saved settings are
        damaged and were not restored."); empty when everything was applied. */
    const juce::StringArray& getRecallProblems() const { return recallProblems; }

    /** Recalls the next scene (the first with none current); nothing at the end. */
    void go();

    /** Recalls the previous scene; nothing at the first or with none current. */
    void back();

    /** The Mix tree of the engine's mix as it is now. */
    juce::ValueTree captureMix() const;

    /** Replaces every scene from a Scenes section; an invalid tree leaves
        none. Never fails. */
    void readFrom (const juce::ValueTree& scenesSection);

    /** The Scenes section. */
    juce::ValueTree writeTo() const;

    /** Fade targets or deferred mutes are pending. */
    bool isFading() const { return ! fades.empty() || ! deferredMutes.empty(); }

    /** 0..1 through the running fade; 0 when none runs. */
    float getFadeProgress() const;

    /** Puts both lists in place of the pending ones and starts the timer. */
    void startFade (std::vector<FadeTarget> targets, std::vector<std::atomic<bool>*> mutes, double seconds);

    /** Stops the timer, puts every value at its target and every deferred
        mute on, and empties both lists. */
    void endFade();

    /** One fade tick (the 16 ms timer calls it; a test may too). */
    void timerCallback() override;

    /** Puts in another clock; call before any fade. */
    void setClock (Clock newClock) { clock = std::move (newClock); }

private:
    void changed();
    bool validIndex (int index) const { return index >= 0 && index < scenes.size(); }
    double now() const { return clock(); }

    struct Recall;

    AudioEngine* engine;
    juce::OwnedArray<Scene> scenes;
    int current = -1;
    std::vector<FadeTarget> fades;
    std::vector<std::atomic<bool>*> deferredMutes;
    double fadeStartMs = 0.0;
    double fadeLengthMs = 0.0;
    Clock clock;
    juce::StringArray recallProblems;

    JUCE_DECLARE_NON_COPYABLE (SceneManager)
};

/** Adds the chain's fxOff and one Ins child per occupied slot to element. */
void captureChainState (const PluginChain& chain, juce::ValueTree& element);

/** A channel's eight sends as "-60.00,...", two decimals each, bus 0 first;
    each send's value as level gives it when that is set. */
juce::String sendsToText (const EngineChannel& channel, const std::function<float (const std::atomic<float>&)>& level = {});

} // namespace tarvik
