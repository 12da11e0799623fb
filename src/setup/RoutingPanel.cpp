// The routing window's frame: the two headings with their explanations, the
// scrolling table and Done.
#include "setup/RoutingPanel.h"

#include "ui/Theme.h"
#include "ui/Typefaces.h"

namespace tarvik
{

namespace
{
constexpr int margin = 24;
constexpr int doneWidth = 120, doneHeight = 36;
constexpr int bottomBand = 40, bottomMargin = 18;
constexpr int headerHeight = 58, headerTop = 18;
constexpr int scrollRoom = 10;
constexpr int initialTableWidth = 1000, initialTableHeight = 100;
} // namespace

RoutingPanel::RoutingPanel (AudioEngine& e, MixerActions& a)
    : engine (e),
      actions (a),
      table (std::make_unique<Content> (engine, actions, [this] {
          if (onChanged != nullptr)
              onChanged();
      }))
{
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (scrollBarThickness);
    viewport.setViewedComponent (table.get(), false);
    addAndMakeVisible (viewport);

    doneButton.getProperties().set ("primary", true);
    doneButton.onClick = [this] {
        if (onDone != nullptr)
            onDone();
    };
    addAndMakeVisible (doneButton);

    setSize (defaultWidth, defaultHeight);
    table->setSize (initialTableWidth, initialTableHeight);
    table->buildChips();
    resized();
    startTimer (refreshMs);
}

RoutingPanel::~RoutingPanel()
{
    stopTimer();
    viewport.setViewedComponent (nullptr, false);
}

void RoutingPanel::timerCallback()
{
    table->rebuild();
}

void RoutingPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto b = juce::jmax (h - 36, 0);
    const auto band = juce::jmin (b, bottomBand);
    const auto header = juce::jmax (0, juce::jmin (b - band, headerHeight));
    const auto bandTop = h - bottomMargin - band;

    doneButton.setBounds (w - margin - doneWidth, bandTop + (band - doneHeight) / 2, doneWidth, doneHeight);

    const auto top = headerTop + header;
    viewport.setBounds (margin, top, juce::jmax (0, w - 2 * margin), juce::jmax (0, bandTop - top));
    table->setSize (juce::jmax (0, viewport.getWidth() - scrollRoom), table->getHeight());
    table->resized();
}

void RoutingPanel::paint (juce::Graphics& g)
{
    g.fillAll (Theme::panel);

    const auto a = juce::jmax (getWidth() - 48, 0);
    const auto b = juce::jmax (getHeight() - 36, 0);
    const auto d = juce::jmax (0, (a - 42) * 52 / 100);
    const auto left = juce::Rectangle<int> (margin, 0, d, 0);
    const auto right = juce::Rectangle<int> (d + 56, 0, juce::jmax (a - d - 32, 0), 0);

    g.setColour (Theme::text);
    const auto headingFont = orvelui::skinFont (2, 14.0f);
    orvelui::drawTrackedText (g, "CHANNELS", left.withY (headerTop).withHeight (22).toFloat(), headingFont, 0.1f,
                              juce::Justification::topLeft);
    orvelui::drawTrackedText (g, "OUTPUTS", right.withY (headerTop).withHeight (22).toFloat(), headingFont, 0.1f,
                              juce::Justification::topLeft);

    const auto explanationHeight = juce::jmax (0, juce::jmin (b, 52) - 24);
    g.setColour (Theme::textDim);
    g.setFont (orvelui::skinFont (0, 12.0f));
    g.drawFittedText ("Which input feeds each channel, and where it goes. Click to change.",
                      left.withY (42).withHeight (explanationHeight), juce::Justification::topLeft, 2);
    g.drawFittedText ("What each interface output carries. One thing per output: choosing moves it here.",
                      right.withY (42).withHeight (explanationHeight), juce::Justification::topLeft, 2);
}

} // namespace tarvik
