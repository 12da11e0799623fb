#pragma once

#include "mainwindow/OpenWindows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tarvik
{

/** Shows every message box, question and text-field dialog of the main
    window, always asynchronously, without an icon. The main component owns
    one (AlertPresenter unless a test put its own in); the application's
    start-up boxes go through the same one. Message thread only. */
class DialogPresenter
{
public:
    virtual ~DialogPresenter() = default;

    /** A box with the framework's one default button; onClosed (may be
        empty) runs when it goes. */
    virtual void showMessage (const juce::String& title, const juce::String& text,
                              std::function<void()> onClosed = {}) = 0;

    /** A question with two buttons, the first naming the action; onResult
        gets 1 for the first button and 0 for the second or a dismissal. */
    virtual void askQuestion (const juce::String& title, const juce::String& text,
                              const juce::String& firstButton, const juce::String& secondButton,
                              std::function<void (int result)> onResult) = 0;

    /** A question with three buttons, the first naming the action; onResult
        gets 1 for the first, 2 for the second and 0 for the third or a
        dismissal. A presenter without it asks with the first and the third. */
    virtual void askThreeWay (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                              const juce::String& secondButton, const juce::String& thirdButton,
                              std::function<void (int result)> onResult)
    {
        juce::ignoreUnused (secondButton);
        askQuestion (title, text, firstButton, thirdButton, std::move (onResult));
    }

    /** A question with one text field holding initialText; onResult gets 1
        and the field's text for the first button, 0 and the text otherwise. */
    virtual void askText (const juce::String& title, const juce::String& text, const juce::String& initialText,
                          const juce::String& firstButton, const juce::String& secondButton,
                          std::function<void (int result, const juce::String& value)> onResult) = 0;

    /** askText with the field named fieldName under the label fieldLabel;
        presenters without labels show it as askText does. */
    virtual void askLabelledText (const juce::String& title, const juce::String& text, const juce::String& fieldName,
                                  const juce::String& fieldLabel, const juce::String& initialText,
                                  const juce::String& firstButton, const juce::String& secondButton,
                                  std::function<void (int result, const juce::String& value)> onResult)
    {
        juce::ignoreUnused (fieldName, fieldLabel);
        askText (title, text, initialText, firstButton, secondButton, std::move (onResult));
    }

    /** A password field: its name and the label above it. */
    struct SecretField
    {
        juce::String name, label;
    };

    /** A question with password fields (possibly none), all empty, shown as
        dots; the first button answers on Return, the second on Escape.
        onResult gets 1 for the first button, 0 otherwise, and each field's
        text under its name. A presenter that cannot ask for secrets answers
        0 at once, as a dismissal. */
    virtual void askSecrets (const juce::String& title, const juce::String& text, const std::vector<SecretField>& fields,
                             const juce::String& firstButton, const juce::String& secondButton,
                             std::function<void (int result, const juce::StringPairArray& values)> onResult)
    {
        juce::ignoreUnused (title, text, fields, firstButton, secondButton);

        if (onResult != nullptr)
            onResult (0, {});
    }

    /** A question with a labelled text field and a labelled list of choices
        (initialChoice selected); onResult gets 1 for the first button and 0
        otherwise, the field's text and the chosen index. Presenters without
        lists show the field alone and answer with initialChoice. */
    virtual void askTextAndChoice (const juce::String& title, const juce::String& text, const juce::String& fieldName,
                                   const juce::String& fieldLabel, const juce::String& initialText,
                                   const juce::String& choiceName, const juce::String& choiceLabel,
                                   const juce::StringArray& choices, int initialChoice,
                                   const juce::String& firstButton, const juce::String& secondButton,
                                   std::function<void (int result, const juce::String& value, int choice)> onResult)
    {
        juce::ignoreUnused (choiceName, choiceLabel, choices);
        askLabelledText (title, text, fieldName, fieldLabel, initialText, firstButton, secondButton,
                         [initialChoice, onResult = std::move (onResult)] (int result, const juce::String& value) {
                             if (onResult != nullptr)
                                 onResult (result, value, initialChoice);
                         });
    }
};

/** The presenter of the running program: the framework's alert windows,
    each handed to the owner of the window's open windows (when given) so
    that none outlives the window. */
class AlertPresenter final : public DialogPresenter
{
public:
    /** Boxes are centred over the component when it is on the desktop (null:
        the screen); owner (may be null) keeps every box until it closes. */
    explicit AlertPresenter (juce::Component* associatedComponent = nullptr, OpenWindows* owner = nullptr);

    void showMessage (const juce::String& title, const juce::String& text, std::function<void()> onClosed) override;
    void askQuestion (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                      const juce::String& secondButton, std::function<void (int)> onResult) override;
    void askThreeWay (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                      const juce::String& secondButton, const juce::String& thirdButton,
                      std::function<void (int)> onResult) override;
    void askText (const juce::String& title, const juce::String& text, const juce::String& initialText,
                  const juce::String& firstButton, const juce::String& secondButton,
                  std::function<void (int, const juce::String&)> onResult) override;
    void askLabelledText (const juce::String& title, const juce::String& text, const juce::String& fieldName,
                          const juce::String& fieldLabel, const juce::String& initialText,
                          const juce::String& firstButton, const juce::String& secondButton,
                          std::function<void (int, const juce::String&)> onResult) override;
    void askSecrets (const juce::String& title, const juce::String& text, const std::vector<SecretField>& fields,
                     const juce::String& firstButton, const juce::String& secondButton,
                     std::function<void (int, const juce::StringPairArray&)> onResult) override;
    void askTextAndChoice (const juce::String& title, const juce::String& text, const juce::String& fieldName,
                           const juce::String& fieldLabel, const juce::String& initialText,
                           const juce::String& choiceName, const juce::String& choiceLabel,
                           const juce::StringArray& choices, int initialChoice,
                           const juce::String& firstButton, const juce::String& secondButton,
                           std::function<void (int, const juce::String&, int)> onResult) override;

private:
    /** Makes a box of the look and feel with up to two buttons (results 1 and 0). */
    juce::AlertWindow* makeBox (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                                const juce::String& secondButton, const juce::String& thirdButton = {});
    /** Runs the box modally, deleted when it closes, and hands it to the owner. */
    void launch (juce::AlertWindow& box, juce::ModalComponentManager::Callback* callback);

    juce::Component::SafePointer<juce::Component> associated;
    OpenWindows* owner = nullptr;
};

/** The one presenter the main component hands out, which stays while the
    window lives: it passes every box and question to the presenter set last
    (the standard one it was made with until one is set), so a test can put
    its own in after the controllers were made. */
class DialogRelay final : public DialogPresenter
{
public:
    /** The standard presenter must not be null. */
    explicit DialogRelay (std::unique_ptr<DialogPresenter> standard);

    /** Null puts the standard presenter back. */
    void setPresenter (std::unique_ptr<DialogPresenter> presenter);
    DialogPresenter& getPresenter() noexcept { return replacement != nullptr ? *replacement : *standard; }

    void showMessage (const juce::String& title, const juce::String& text, std::function<void()> onClosed = {}) override;
    void askQuestion (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                      const juce::String& secondButton, std::function<void (int)> onResult) override;
    void askThreeWay (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                      const juce::String& secondButton, const juce::String& thirdButton,
                      std::function<void (int)> onResult) override;
    void askText (const juce::String& title, const juce::String& text, const juce::String& initialText,
                  const juce::String& firstButton, const juce::String& secondButton,
                  std::function<void (int, const juce::String&)> onResult) override;
    void askLabelledText (const juce::String& title, const juce::String& text, const juce::String& fieldName,
                          const juce::String& fieldLabel, const juce::String& initialText,
                          const juce::String& firstButton, const juce::String& secondButton,
                          std::function<void (int, const juce::String&)> onResult) override;
    void askSecrets (const juce::String& title, const juce::String& text, const std::vector<SecretField>& fields,
                     const juce::String& firstButton, const juce::String& secondButton,
                     std::function<void (int, const juce::StringPairArray&)> onResult) override;
    void askTextAndChoice (const juce::String& title, const juce::String& text, const juce::String& fieldName,
                           const juce::String& fieldLabel, const juce::String& initialText,
                           const juce::String& choiceName, const juce::String& choiceLabel,
                           const juce::StringArray& choices, int initialChoice,
                           const juce::String& firstButton, const juce::String& secondButton,
                           std::function<void (int, const juce::String&, int)> onResult) override;

private:
    std::unique_ptr<DialogPresenter> standard, replacement;

    JUCE_DECLARE_NON_COPYABLE (DialogRelay)
};

} // namespace tarvik
