#include "setup/WelcomeView.h"

namespace tarvik
{

WelcomeView::WelcomeView() : PlaceholderView ("WelcomeView") {}

void WelcomeView::setVersionText (const juce::String& text)
{
    versionText = text;
}

} // namespace tarvik
