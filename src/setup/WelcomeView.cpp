#include "setup/WelcomeView.h"

namespace tarvik
{

WelcomeView::WelcomeView() : PlaceholderView ("WelcomeView") {}

void WelcomeView::setVersionText (const juce::String& text)
{
    versionText = text;
}

void WelcomeView::setInputLevels (const std::vector<float>& levels)
{
    inputLevels = levels;
}

} // namespace tarvik
