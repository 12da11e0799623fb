#include "app/StartupPlan.h"

namespace tarvik
{

namespace startupText
{
    juce::String deviceText (const juce::String& error)
    {
        return "Orvel Rack couldn't open the audio device:\n" + error + "\n\nChoose one in Menu > Audio settings.";
    }

    juce::String recoveredText()
    {
        return "Orvel Rack didn't close normally last time. Your channels and Orvel Audio plugins are back; "
               "third-party plugins are held back for safety.\n\n"
               "Click SAFE MODE in the top bar when you're ready to start them.";
    }

    juce::String unreadableText (const juce::String& movedName)
    {
        return "The session Orvel Rack saved last time isn't a session it can read, so it started with a new one. "
               "The file was kept as \"" + movedName + "\" beside the settings, and the next autosave won't replace it.";
    }
}

StartupPlan planStartup (const StartupFacts& facts)
{
    StartupPlan plan;
    plan.firstRun = ! facts.setupDone && ! facts.autosaveExisted;
    plan.resetRouting = ! facts.autosaveExisted || facts.autosaveUnreadable;
    plan.storeSetupDone = plan.firstRun;
    plan.showQuickSetup = facts.setup;

    if (facts.deviceFailed && ! facts.setup)
        plan.boxes.push_back ({ startupText::deviceTitle, startupText::deviceText (facts.deviceError) });

    // An autosave that was no session brought nothing back, whatever the mode.
    const auto unreadableBox = StartupBox { startupText::unreadableTitle,
                                            startupText::unreadableText (facts.unreadableAutosaveName) };

    if (facts.safeMode)
    {
        plan.boxes.push_back (facts.autosaveUnreadable ? unreadableBox
                                                       : StartupBox { startupText::recoveredTitle, startupText::recoveredText() });
        plan.boxesBeforeHome = (int) plan.boxes.size();
        return plan;
    }

    plan.boxesBeforeHome = (int) plan.boxes.size();
    plan.showHomeScreen = (facts.welcomeAtStart || plan.firstRun) && ! facts.noWelcome && ! facts.setup;

    if (facts.autosaveUnreadable)
        plan.boxes.push_back (unreadableBox);
    else if (! facts.autosaveProblems.isEmpty())
        plan.boxes.push_back ({ startupText::problemsTitle, facts.autosaveProblems.joinIntoString ("\n") });

    return plan;
}

} // namespace tarvik
