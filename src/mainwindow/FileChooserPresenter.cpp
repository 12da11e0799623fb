/*
 * Turns a request into a JUCE file chooser, starts it without blocking and hands it to the caller,
 * with the answer arriving later through the callback.
 */
#include "mainwindow/FileChooserPresenter.h"

namespace tarvik
{

std::unique_ptr<juce::FileChooser> NativeFileChooserPresenter::launch (const Request& request,
                                                                       std::function<void (const juce::File&)> onChosen)
{
    auto chooser = std::make_unique<juce::FileChooser> (request.title, request.initialFile, request.patterns, true);
    // Neither mode allows folders or several items, so one getResult covers the whole answer.
    const auto flags = request.save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                          | juce::FileBrowserComponent::warnAboutOverwriting
                                    : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    chooser->launchAsync (flags, [onChosen = std::move (onChosen)] (const juce::FileChooser& finished) {
        // Calling an empty std::function would throw.
        if (onChosen != nullptr)
            onChosen (finished.getResult());
    });

    // The chooser must outlive this call, since destroying it here would end the dialog
    // unanswered.
    return chooser;
}

} // namespace tarvik
