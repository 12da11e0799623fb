// The session dialogs of the running program: the framework's own file
// dialog here (no zenity or kdialog on the test machine), driven through its
// real filename box and button.
#include "mainwindow/kit/MainComponentKit.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
// Drives the save and open dialogs for sessions from outside: a test asks the main component for a
// dialog, finds the box by scanning the desktop's top-level components, then works the widgets
// inside it. Dialogs come and go with the message loop, so a test pumps messages until the desktop
// shows what it expects, with a time limit. HOME points into the kit's folder before a component
// is made, so the dialog's start folder is known and the written file can be found there.
juce::Array<juce::FileChooserDialogBox*> dialogsOnDesktop()
{
    juce::Array<juce::FileChooserDialogBox*> found;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
            found.add (box);

    return found;
}

// Searches depth first, testing a child before its own children, and returns the first match or
// null. An empty matches accepts the first child of the type.
template <typename Type>
Type* findChild (juce::Component& parent, const std::function<bool (Type&)>& matches = {})
{
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*> (child); typed != nullptr && (matches == nullptr || matches (*typed)))
            return typed;

        if (auto* inner = findChild<Type> (*child, matches))
            return inner;
    }

    return nullptr;
}

class RealSessionDialogs : public testing::Test
{
protected:
    void SetUp() override
    {
        ORVEL_REQUIRE_DISPLAY();
        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << "zenity or kdialog is installed: the system's dialog would come up instead";

        kit.engine.channels[0]->name = "Pulpit";
        component = kit.make();
    }

    // The component goes first because its going closes an open dialog; the pump then lets the box
    // leave the desktop before the next test counts boxes.
    void TearDown() override
    {
        component.reset();
        test::pumpUntil ([] { return dialogsOnDesktop().isEmpty(); }, 3000);
    }

    // The order matters: home takes its path from kit, and component, declared last, is destroyed
    // before both.
    test::MainComponentKit kit;
    test::ScopedEnvironment home { "HOME", kit.folder.file ("home").getFullPathName() };
    std::unique_ptr<MainComponent> component;
};

TEST_F (RealSessionDialogs, aNameTypedInTheSaveDialogIsWrittenWithTheSessionExtension)
{
    ASSERT_TRUE (kit.folder.file ("home/Documents").createDirectory());
    component->sessions().saveSession (false);
    ASSERT_TRUE (test::pumpUntil ([] { return dialogsOnDesktop().size() == 1; }, 3000));
    auto* box = dialogsOnDesktop().getFirst();
    EXPECT_EQ (box->getName(), "Save Orvel Rack session");

    auto* browser = findChild<juce::FileBrowserComponent> (*box);
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot(), kit.folder.file ("home/Documents"));
    browser->setFileName ("Sunday.tarvik");

    auto* save = findChild<juce::TextButton> (*box, [] (juce::TextButton& b) { return b.getButtonText() == TRANS ("Save"); });
    ASSERT_NE (save, nullptr);
    // The click is delivered later by the message loop, hence the wait for the file below.
    save->triggerClick();

    // The extension typed above is replaced, not added to: Sunday.tarvik becomes Sunday.orvelrack.
    const auto written = kit.folder.file ("home/Documents/Sunday.orvelrack");
    ASSERT_TRUE (test::pumpUntil ([&] { return written.existsAsFile(); }, 3000));
    EXPECT_TRUE (written.loadFileAsString().contains ("Pulpit"));
    EXPECT_EQ (component->sessions().getCurrentSessionFile(), written);
    EXPECT_TRUE (test::pumpUntil ([] { return dialogsOnDesktop().isEmpty(); }, 3000));
}

TEST_F (RealSessionDialogs, aSecondSessionDialogReplacesTheFirstAndAClosedWindowTakesItsDialogAlong)
{
    component->sessions().saveSession (true);
    ASSERT_TRUE (test::pumpUntil ([] { return dialogsOnDesktop().size() == 1; }, 3000));

    component->sessions().showOpenSessionDialog();
    // The count alone proves nothing, as the save dialog already makes it 1; the title tells that
    // the open dialog took its place.
    ASSERT_TRUE (test::pumpUntil ([] {
        const auto boxes = dialogsOnDesktop();
        return boxes.size() == 1 && boxes.getFirst()->getName() == "Open a Orvel Rack session";
    }, 3000));

    component.reset();
    EXPECT_TRUE (test::pumpUntil ([] { return dialogsOnDesktop().isEmpty(); }, 3000));
    EXPECT_TRUE (kit.folder.get().findChildFiles (juce::File::findFiles, true, "*.orvelrack").isEmpty());
}
} // namespace
} // namespace tarvik
