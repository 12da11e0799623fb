#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarvik
{

/** Launches the window's open and save dialogs, always asynchronously. The
    main component owns one (NativeFileChooserPresenter unless a test put
    its own in) and keeps the chooser each launch returns as its one session
    dialog: deleting that chooser ends the dialog. Message thread only. */
class FileChooserPresenter
{
public:
    struct Request
    {
        juce::String title;
        juce::File initialFile;     // a file to preselect, or a folder to start in
        juce::String patterns;      // wildcards joined by semicolons, e.g. "*.orvelrack"
        bool save = false;          // save mode with the warning before an overwrite
    };

    virtual ~FileChooserPresenter() = default;

    /** Shows the dialog. onChosen later gets the chosen file, or an empty
        File when the dialog was cancelled; it is never called once the
        returned chooser is deleted. Returns the chooser that owns the dialog
        (null when the presenter keeps none). */
    virtual std::unique_ptr<juce::FileChooser> launch (const Request& request,
                                                       std::function<void (const juce::File&)> onChosen) = 0;
};

/** The presenter of the running program: the operating system's dialog
    where it has one (zenity or kdialog here), else the framework's own. */
class NativeFileChooserPresenter final : public FileChooserPresenter
{
public:
    std::unique_ptr<juce::FileChooser> launch (const Request& request,
                                               std::function<void (const juce::File&)> onChosen) override;
};

} // namespace tarvik
