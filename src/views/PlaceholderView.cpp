/*
 * Fills its whole bounds, as the opaque flag requires, then draws the component name that the
 * constructor passed to the base class.
 */
#include "views/PlaceholderView.h"

#include "ui/Theme.h"
#include "ui/Typefaces.h"

namespace tarvik
{

PlaceholderView::PlaceholderView (const juce::String& viewName)
    : juce::Component (viewName)
{
    setOpaque (true);
}

void PlaceholderView::paint (juce::Graphics& g)
{
    g.fillAll (Theme::panel);
    g.setColour (Theme::textDim);
    g.setFont (orvelui::skinFont (1, 12.0f));
    g.drawText (getName(), getLocalBounds().reduced (4), juce::Justification::centred, true);
}

} // namespace tarvik
