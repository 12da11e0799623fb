#pragma once

#include "mainwindow/RecordingCommands.h"
#include "mainwindow/kit/MainComponentKit.h"
#include "recording/SessionRecorder.h"

#include <memory>
#include <vector>

namespace tarvik::test
{

/** How long a test waits for the recorder's threads to get somewhere: it
    goes on as soon as they did, so only a loaded machine ever waits long. */
constexpr int generousMs = 120000;

/** Recording commands on the kit's engine and settings with every hook
    recorded: notices, the REC button's state, menus, choosers, delayed calls
    (run by the test) and the folders opened. The engine counts as running,
    the Music folder is a temporary one and the clock stands at 2 March 2025,
    10:29. Message thread. */
class RecordingCommandsKit : public MainComponentKit
{
public:
    struct Notice
    {
        int tone = 0;
        juce::String headline, detail;
        std::vector<RouteBanner::Action> actions;
        int seconds = 0;
    };

    struct Choice
    {
        juce::String title;
        juce::File start;
        bool directoriesOnly = false;
        std::function<void (const juce::File&)> onResult;
    };

    struct RecordState
    {
        bool recording = false;
        juce::String label;
        bool finishing = false;
    };

    RecordingCommandsKit()
    {
        engine.running = true; // the demo set-up plays no device; a take only needs the flag
        music.createDirectory();
        rebuild (nullptr);
    }

    ~RecordingCommandsKit()
    {
        commands.reset();
        ownRecorder.reset();
        engine.recorder.stop();
        engine.recorder.waitForJobs();
        engine.running = false;
    }

    /** The commands on a recorder of their own that opens files through opener. */
    void useOwnRecorder (platform::FileOpener& opener)
    {
        commands.reset();
        ownRecorder = std::make_unique<SessionRecorder> (opener);
        rebuild (ownRecorder.get());
    }

    juce::PropertiesFile& settings() { return *MainComponentKit::settings; }

    /** The value as the settings file on disk holds it now. */
    juce::String storedValue (const juce::String& key)
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = -1;
        juce::PropertiesFile onDisk (settings().getFile(), options);
        return onDisk.getValue (key);
    }

    int count (const juce::String& headline) const
    {
        int n = 0;
        for (const auto& notice : notices)
            n += notice.headline == headline ? 1 : 0;
        return n;
    }

    const Notice* find (const juce::String& headline) const
    {
        for (const auto& notice : notices)
            if (notice.headline == headline)
                return &notice;
        return nullptr;
    }

    /** Runs the delayed calls asked for so far, in order. */
    void runLater()
    {
        auto calls = std::move (delayed);
        delayed.clear();
        for (auto& call : calls)
            call.second();
    }

    RecordingDialogs dialogs;
    juce::File music = folder.file ("Music");
    juce::File sessionFile;
    std::vector<Notice> notices;
    std::vector<RecordingCommands::Menu> menus;
    std::vector<Choice> choices;
    std::vector<std::pair<int, std::function<void()>>> delayed;
    juce::Array<juce::File> revealed;
    RecordState recordState;
    int armedChanges = 0;
    std::unique_ptr<SessionRecorder> ownRecorder;
    std::unique_ptr<RecordingCommands> commands;

private:
    void rebuild (SessionRecorder* recorder)
    {
        RecordingCommands::Hooks hooks;
        hooks.showNotice = [this] (int tone, const juce::String& headline, const juce::String& detail,
                                   std::vector<RouteBanner::Action> actions, int seconds) {
            notices.push_back ({ tone, headline, detail, std::move (actions), seconds });
        };
        hooks.setRecordState = [this] (bool recording, const juce::String& label, bool finishing) {
            recordState = { recording, label, finishing };
        };
        hooks.sessionFile = [this] { return sessionFile; };
        hooks.dialogs = [this]() -> DialogPresenter& { return dialogs; };
        hooks.showMenu = [this] (const RecordingCommands::Menu& menu, std::function<void (int)>) { menus.push_back (menu); };
        hooks.choose = [this] (const juce::String& title, const juce::File& start, bool directoriesOnly,
                               std::function<void (const juce::File&)> onResult) {
            choices.push_back ({ title, start, directoriesOnly, std::move (onResult) });
        };
        hooks.reveal = [this] (const juce::File& file) { revealed.add (file); };
        hooks.armedChanged = [this] { ++armedChanges; };
        hooks.later = [this] (int ms, std::function<void()> fn) { delayed.emplace_back (ms, std::move (fn)); };
        hooks.now = [] { return juce::Time (2025, 2, 2, 10, 29, 7, 0, true); };
        hooks.musicFolder = [this] { return music; };

        if (recorder != nullptr)
            hooks.startTake = [recorder] (const juce::File& take, bool, const juce::String& name, juce::String& error) {
                std::string why;
                const std::vector<RecordTrackSpec> tracks { { 128, "Main L", "L" }, { 129, "Main R", "R" }, { 0, "Vocal", "" } };
                const auto ok = recorder->start (take.getFullPathName().toStdString(), 48000.0, name.toStdString(), tracks, why);
                error = juce::String (why);
                return ok;
            };

        commands = std::make_unique<RecordingCommands> (engine, settings(), std::move (hooks), recorder);
    }
};

} // namespace tarvik::test
