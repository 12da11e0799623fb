#pragma once

#include "engine/AudioEngine.h"
#include "mainwindow/DialogPresenter.h"
#include "mainwindow/EngineerPin.h"
#include "mainwindow/MainComponent.h"
#include "mainwindow/kit/MenuRecorder.h"
#include "support/TestSupport.h"
#include "ui/UiKit.h"

#include <deque>
#include <vector>

namespace tarvik::test
{

/** A presenter that shows nothing: it records each box and question and
    answers questions and text dialogs with the preset answer. */
class RecordingDialogs final : public DialogPresenter
{
public:
    struct Shown
    {
        juce::String kind, title, text;
    };

    std::vector<Shown> shown;
    int answer = 0;              // what askQuestion and askText answer
    juce::String answerText;     // what askText answers with
    std::deque<int> answers;     // answered in turn before answer, when not empty

    int nextAnswer()
    {
        if (answers.empty())
            return answer;

        const auto next = answers.front();
        answers.pop_front();
        return next;
    }

    void showMessage (const juce::String& title, const juce::String& text, std::function<void()> onClosed) override
    {
        shown.push_back ({ "message", title, text });

        if (onClosed != nullptr)
            onClosed();
    }

    void askQuestion (const juce::String& title, const juce::String& text, const juce::String&, const juce::String&,
                      std::function<void (int)> onResult) override
    {
        shown.push_back ({ "question", title, text });

        if (onResult != nullptr)
            onResult (nextAnswer());
    }

    void askThreeWay (const juce::String& title, const juce::String& text, const juce::String&, const juce::String&,
                      const juce::String&, std::function<void (int)> onResult) override
    {
        shown.push_back ({ "three-way", title, text });

        if (onResult != nullptr)
            onResult (nextAnswer());
    }

    void askText (const juce::String& title, const juce::String& text, const juce::String& initialText, const juce::String&,
                  const juce::String&, std::function<void (int, const juce::String&)> onResult) override
    {
        shown.push_back ({ "text", title, text });
        offeredText = initialText;

        if (onResult != nullptr)
            onResult (nextAnswer(), answerText);
    }

    /** The password fields of the last secrets dialog, by name. */
    juce::StringArray secretFields;
    /** What the secrets dialogs answer with, in turn; the last one stays. */
    std::deque<juce::StringPairArray> secretAnswers;
    /** When set, a secrets dialog stays open: its answer waits here. */
    bool keepSecretsOpen = false;
    std::function<void (int, const juce::StringPairArray&)> openSecrets;

    void askSecrets (const juce::String& title, const juce::String& text, const std::vector<SecretField>& fields,
                     const juce::String&, const juce::String&,
                     std::function<void (int, const juce::StringPairArray&)> onResult) override
    {
        shown.push_back ({ "secrets", title, text });
        secretFields.clear();

        for (const auto& field : fields)
            secretFields.add (field.name + "|" + field.label);

        if (keepSecretsOpen)
        {
            openSecrets = std::move (onResult);
            return;
        }

        juce::StringPairArray values;

        if (! secretAnswers.empty())
        {
            values = secretAnswers.front();

            if (secretAnswers.size() > 1)
                secretAnswers.pop_front();
        }

        if (onResult != nullptr)
            onResult (nextAnswer(), values);
    }
    void askTextAndChoice (const juce::String& title, const juce::String& text, const juce::String&, const juce::String&,
                           const juce::String& initialText, const juce::String&, const juce::String&,
                           const juce::StringArray& choices, int initialChoice, const juce::String&, const juce::String&,
                           std::function<void (int, const juce::String&, int)> onResult) override
    {
        shown.push_back ({ "choice", title, text });
        offeredText = initialText;
        offeredChoices = choices;
        offeredChoice = initialChoice;

        if (onResult != nullptr)
            onResult (nextAnswer(), answerText, answerChoice);
    }

    int answerChoice = 0;              // the list entry askTextAndChoice answers with
    juce::String offeredText;          // what the last text or list dialog's field held
    juce::StringArray offeredChoices;  // and its list, with the entry it selected
    int offeredChoice = -1;
};

/** What a main component needs, off the desktop: settings in a temporary
    folder (seed them before make()), an engine prepared as "--demo" does,
    and the application data folder. The UI kit is set up at skin 0.
    Message thread. */
class MainComponentKit
{
public:
    explicit MainComponentKit (int inputs = 12, int outputs = 2)
    {
        orvelui::initUiKit(); // the theme colours the views paint with
        juce::PropertiesFile::Options options;
        options.applicationName = "Orvel Rack";
        options.filenameSuffix = ".settings";
        options.folderName = folder.file ("appdata").getFullPathName();
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = -1;
        folder.file ("appdata").createDirectory();
        settings = std::make_unique<juce::PropertiesFile> (options);
        engine.prepare (48000.0, 256, inputs, outputs);
    }

    /** A pop-up menu a test opened stays modal after it: its window would
        swallow the clicks of every later test in the same process. */
    ~MainComponentKit() { juce::PopupMenu::dismissAllActiveMenus(); }

    /** Seeds volunteer mode as locked with the engineer PIN lockPin stored
        (before make()). */
    void seedVolunteerLock()
    {
        settings->setValue ("volunteer.locked", true);
        settings->setValue ("volunteer.pinHash", makeEngineerPinHash (lockPin));
    }

    static constexpr const char* lockPin = "2468";

    /** The main component on this kit's engine and settings, answering its
        dialogs through the kit's presenter (dialogs stays valid while it lives). */
    std::unique_ptr<MainComponent> make()
    {
        AppContext context;
        context.engine = &engine;
        context.settings = settings.get();
        context.appDataFolder = folder.file ("appdata");
        context.marker = marker;
        auto component = std::make_unique<MainComponent> (context);
        auto presenter = std::make_unique<RecordingDialogs>();
        dialogs = presenter.get();
        component->getDialogs().setPresenter (std::move (presenter));
        return component;
    }

    ScopedTempFolder folder;
    AudioEngine engine;
    std::unique_ptr<juce::PropertiesFile> settings;
    RecordingDialogs* dialogs = nullptr;
    RunningMarker* marker = nullptr; // set before make() to give the component one
};

} // namespace tarvik::test
