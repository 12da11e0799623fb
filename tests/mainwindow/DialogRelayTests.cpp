// The one dialog presenter the window hands out: every box goes to the
// presenter set last, and taking that away puts the standard one back.
#include "mainwindow/kit/MainComponentKit.h"

#include <gtest/gtest.h>

namespace tarvik::test
{

TEST (DialogRelay, boxesGoToThePresenterSetLastAndNullPutsTheStandardOneBack)
{
    auto standard = std::make_unique<RecordingDialogs>();
    auto& standardShown = standard->shown;
    DialogRelay relay (std::move (standard));

    auto replacement = std::make_unique<RecordingDialogs>();
    auto& replacementShown = replacement->shown;
    relay.setPresenter (std::move (replacement));
    relay.showMessage ("First", "goes to the one set last");

    ASSERT_EQ (replacementShown.size(), 1u);
    EXPECT_EQ (replacementShown[0].title, "First");
    EXPECT_TRUE (standardShown.empty());

    relay.setPresenter (nullptr);
    relay.showMessage ("Second", "goes to the standard one");

    ASSERT_EQ (standardShown.size(), 1u);
    EXPECT_EQ (standardShown[0].title, "Second");
}

} // namespace tarvik::test
