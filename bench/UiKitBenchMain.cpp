// The main() of the benchmark programs that paint the program's own views:
// JUCE's GUI services and the kit's fonts and skin, as the program starts them.
#include "ui/UiKit.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    orvelui::initUiKit();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
