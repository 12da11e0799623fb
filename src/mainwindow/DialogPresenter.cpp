/*
 * Shows message boxes and questions without blocking: each call opens a modal window and returns,
 * and the answer comes later through the caller's callback. AlertPresenter builds the real
 * windows, from the look and feel for plain buttons and by hand where there are fields to fill in.
 * DialogRelay has the same calls and passes them to the presenter getPresenter gives it. Results
 * are reduced to 1 for the first button and 0 for the last or Escape, with 2 for the middle one of
 * three.
 */
#include "mainwindow/DialogPresenter.h"

namespace tarvik
{

// Both pointers may be null. The callbacks made below capture nothing of the presenter itself, so
// a box still answers if its presenter is destroyed while the box is open.
AlertPresenter::AlertPresenter (juce::Component* associatedComponent, OpenWindows* ownerToUse)
    : associated (associatedComponent), owner (ownerToUse)
{
}

// The box returned has no owner yet. It must go to launch, which enters the modal state that
// deletes it at the end.
juce::AlertWindow* AlertPresenter::makeBox (const juce::String& title, const juce::String& text,
                                            const juce::String& firstButton, const juce::String& secondButton,
                                            const juce::String& thirdButton)
{
    // The box the framework's asynchronous message box makes, made here so
    // that its owner knows it.
    auto* component = associated.getComponent();
    // The component may have gone since the presenter was made; the default look and feel then
    // stands in.
    auto& lookAndFeel = component != nullptr ? component->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
    // The first empty label ends the count: "OK" alone gives 1, two labels give 2, three give 3. A
    // third label after an empty second is not counted.
    const auto buttons = secondButton.isEmpty() ? 1 : (thirdButton.isEmpty() ? 2 : 3);
    auto* box = lookAndFeel.createAlertWindow (title, text, firstButton, secondButton, thirdButton,
                                               juce::MessageBoxIconType::NoIcon, buttons, component);
    jassert (box != nullptr);
    return box;
}

// Takes over both arguments: the modal manager deletes the callback once it has run, and the box
// when it is dismissed. Callers must not touch either afterwards.
void AlertPresenter::launch (juce::AlertWindow& box, juce::ModalComponentManager::Callback* callback)
{
    // Over a window that stays on top, as the framework's own boxes are.
    auto& desktop = juce::Desktop::getInstance();

    // One visible desktop window that stays on top is enough; without this the modal box could
    // open behind it and block input unseen.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* shown = desktop.getComponent (i); shown != nullptr && shown->isAlwaysOnTop() && shown->isShowing())
            box.setAlwaysOnTop (true);

    // The first true takes the keyboard focus, the last deletes the box on dismissal.
    box.enterModalState (true, callback, true);

    if (owner != nullptr)
        owner->keep (&box);
}

void AlertPresenter::showMessage (const juce::String& title, const juce::String& text, std::function<void()> onClosed)
{
    auto* box = makeBox (title, text, TRANS ("OK"), {});
    // The result is ignored: however the box is closed, onClosed runs once.
    launch (*box, juce::ModalCallbackFunction::create ([onClosed = std::move (onClosed)] (int) {
        if (onClosed != nullptr)
            onClosed();
    }));
}

void AlertPresenter::askQuestion (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                                  const juce::String& secondButton, std::function<void (int)> onResult)
{
    auto* box = makeBox (title, text, firstButton, secondButton);
    launch (*box, juce::ModalCallbackFunction::create ([onResult = std::move (onResult)] (int result) {
        // Anything but 1 counts as the second button, so Escape or a dismissal from elsewhere
        // gives 0 and is never taken for a yes.
        if (onResult != nullptr)
            onResult (result == 1 ? 1 : 0);
    }));
}

// The third button and Escape look the same to the caller, so the third label belongs to the
// answer that changes nothing.
void AlertPresenter::askThreeWay (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                                  const juce::String& secondButton, const juce::String& thirdButton,
                                  std::function<void (int)> onResult)
{
    // The look and feel's three buttons answer 1, 2 and 0 (Escape).
    auto* box = makeBox (title, text, firstButton, secondButton, thirdButton);
    launch (*box, juce::ModalCallbackFunction::create ([onResult = std::move (onResult)] (int result) {
        if (onResult != nullptr)
            onResult (result == 1 || result == 2 ? result : 0);
    }));
}

void AlertPresenter::askText (const juce::String& title, const juce::String& text, const juce::String& initialText,
                              const juce::String& firstButton, const juce::String& secondButton,
                              std::function<void (int, const juce::String&)> onResult)
{
    // "value" only names the field so that its text can be found again; the empty label shows
    // nothing beside it.
    askLabelledText (title, text, "value", {}, initialText, firstButton, secondButton, std::move (onResult));
}

// Builds its own window because it needs a text field. The callback gets the text whichever button
// was pressed, so the caller must look at the result before using it: Escape after typing "abc"
// gives 0 and "abc".
void AlertPresenter::askLabelledText (const juce::String& title, const juce::String& text, const juce::String& fieldName,
                                      const juce::String& fieldLabel, const juce::String& initialText,
                                      const juce::String& firstButton, const juce::String& secondButton,
                                      std::function<void (int, const juce::String&)> onResult)
{
    auto* window = new juce::AlertWindow (title, text, juce::MessageBoxIconType::NoIcon, associated.getComponent());
    window->addTextEditor (fieldName, initialText, fieldLabel);
    // The numbers are the results the modal state ends with: Return answers as the first button,
    // Escape as the second.
    window->addButton (firstButton, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton (secondButton, 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
    // Everything the callback needs is captured by value, since this call has long returned when
    // the answer comes. The final true makes the window delete itself, after the callbacks have
    // read it.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safeWindow, fieldName, onResult = std::move (onResult)] (int result) {
        // If the window was destroyed some other way first, the safe pointer is null and the text
        // is empty.
        const auto value = safeWindow != nullptr ? safeWindow->getTextEditorContents (fieldName) : juce::String();

        if (onResult != nullptr)
            onResult (result == 1 ? 1 : 0, value);
    }), true);

    if (owner != nullptr)
        owner->keep (window);

    // The text is there to be replaced: typing starts over it.
    if (auto* editor = window->getTextEditor (fieldName))
    {
        // Done after enterModalState, because a component can take the keyboard focus only while
        // it is showing.
        editor->grabKeyboardFocus();
        editor->selectAll();
    }
}

// Shows one masked field for each entry, in the order given, and returns the texts keyed by field
// name. The names must differ: with two alike, the lookup finds one editor for both and the array
// keeps a single entry.
void AlertPresenter::askSecrets (const juce::String& title, const juce::String& text, const std::vector<SecretField>& fields,
                                 const juce::String& firstButton, const juce::String& secondButton,
                                 std::function<void (int, const juce::StringPairArray&)> onResult)
{
    auto* window = new juce::AlertWindow (title, text, juce::MessageBoxIconType::NoIcon, associated.getComponent());

    // The last argument masks what is typed. The fields start empty, so no stored secret is ever
    // shown.
    for (const auto& field : fields)
        window->addTextEditor (field.name, {}, field.label, true);

    window->addButton (firstButton, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton (secondButton, 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::StringArray names;

    // Only the names are copied, because fields is the caller's vector and may be gone when the
    // box closes.
    for (const auto& field : fields)
        names.add (field.name);

    // The texts are read before the window goes (it is deleted once the
    // callbacks ran), and only handed on: nothing here keeps them.
    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safeWindow, names, onResult = std::move (onResult)] (int result) {
        juce::StringPairArray values;

        // Each name gets an entry, empty if the window has gone, so the caller can look up any
        // field. After a cancel the array still holds what was typed.
        for (const auto& name : names)
            values.set (name, safeWindow != nullptr ? safeWindow->getTextEditorContents (name) : juce::String());

        if (onResult != nullptr)
            onResult (result == 1 ? 1 : 0, values);
    }), true);

    if (owner != nullptr)
        owner->keep (window);

    // front() on an empty vector is undefined, hence the check. There is no text to select here,
    // as the fields start empty.
    if (! fields.empty())
        if (auto* editor = window->getTextEditor (fields.front().name))
            editor->grabKeyboardFocus();
}

// Asks for a text and one item of a list in the same window. The callback gets the result, the
// text and the index of the item, counted from 0, and gets all three after a cancel too.
void AlertPresenter::askTextAndChoice (const juce::String& title, const juce::String& text, const juce::String& fieldName,
                                       const juce::String& fieldLabel, const juce::String& initialText,
                                       const juce::String& choiceName, const juce::String& choiceLabel,
                                       const juce::StringArray& choices, int initialChoice,
                                       const juce::String& firstButton, const juce::String& secondButton,
                                       std::function<void (int, const juce::String&, int)> onResult)
{
    auto* window = new juce::AlertWindow (title, text, juce::MessageBoxIconType::NoIcon, associated.getComponent());
    window->addTextEditor (fieldName, initialText, fieldLabel);
    window->addComboBox (choiceName, choices, choiceLabel);

    // The index is kept inside the list: with three choices, 5 becomes 2 and -1 becomes 0. The
    // inner jmax keeps the upper limit at 0 for an empty list, where jlimit would otherwise get a
    // range of 0 to -1.
    if (auto* box = window->getComboBoxComponent (choiceName))
        box->setSelectedItemIndex (juce::jlimit (0, juce::jmax (0, choices.size() - 1), initialChoice), juce::dontSendNotification);

    window->addButton (firstButton, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton (secondButton, 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
    window->enterModalState (true, juce::ModalCallbackFunction::create (
                                       [safeWindow, fieldName, choiceName, initialChoice, onResult = std::move (onResult)] (int result) {
                                           auto value = juce::String();
                                           // Stays the answer when the window or its combo box has
                                           // gone, exactly as the caller passed it and without the
                                           // limit applied above.
                                           auto choice = initialChoice;

                                           if (safeWindow != nullptr)
                                           {
                                               value = safeWindow->getTextEditorContents (fieldName);

                                               // An index of -1 means that nothing is selected, as
                                               // with an empty list of choices.
                                               if (auto* box = safeWindow->getComboBoxComponent (choiceName))
                                                   choice = box->getSelectedItemIndex();
                                           }

                                           if (onResult != nullptr)
                                               onResult (result == 1 ? 1 : 0, value, choice);
                                       }),
                             true);

    if (owner != nullptr)
        owner->keep (window);

    if (auto* editor = window->getTextEditor (fieldName))
    {
        editor->grabKeyboardFocus();
        editor->selectAll();
    }
}

DialogRelay::DialogRelay (std::unique_ptr<DialogPresenter> standardToUse) : standard (std::move (standardToUse))
{
    // Checked in debug builds only; the caller has to pass a real presenter.
    jassert (standard != nullptr);
}

void DialogRelay::setPresenter (std::unique_ptr<DialogPresenter> presenterToUse)
{
    // Takes ownership and destroys the replacement set before; a null pointer leaves none. Boxes
    // an AlertPresenter has already opened stay up and still answer.
    replacement = std::move (presenterToUse);
}

void DialogRelay::showMessage (const juce::String& title, const juce::String& text, std::function<void()> onClosed)
{
    // The presenter is asked for at each call, so a change made by setPresenter can take effect
    // from the next dialog on. The callback is moved along, and the answer reaches the caller
    // without coming back through the relay.
    getPresenter().showMessage (title, text, std::move (onClosed));
}

void DialogRelay::askQuestion (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                               const juce::String& secondButton, std::function<void (int)> onResult)
{
    getPresenter().askQuestion (title, text, firstButton, secondButton, std::move (onResult));
}

void DialogRelay::askThreeWay (const juce::String& title, const juce::String& text, const juce::String& firstButton,
                               const juce::String& secondButton, const juce::String& thirdButton,
                               std::function<void (int)> onResult)
{
    // Results are not adjusted here, so a replacement has to keep to 1, 2 and 0 itself.
    getPresenter().askThreeWay (title, text, firstButton, secondButton, thirdButton, std::move (onResult));
}

void DialogRelay::askText (const juce::String& title, const juce::String& text, const juce::String& initialText,
                           const juce::String& firstButton, const juce::String& secondButton,
                           std::function<void (int, const juce::String&)> onResult)
{
    // Passed on as askText, not as askLabelledText with a default name, so a replacement is told
    // which question was asked.
    getPresenter().askText (title, text, initialText, firstButton, secondButton, std::move (onResult));
}

void DialogRelay::askLabelledText (const juce::String& title, const juce::String& text, const juce::String& fieldName,
                                   const juce::String& fieldLabel, const juce::String& initialText,
                                   const juce::String& firstButton, const juce::String& secondButton,
                                   std::function<void (int, const juce::String&)> onResult)
{
    getPresenter().askLabelledText (title, text, fieldName, fieldLabel, initialText, firstButton, secondButton,
                                std::move (onResult));
}

void DialogRelay::askSecrets (const juce::String& title, const juce::String& text, const std::vector<SecretField>& fields,
                              const juce::String& firstButton, const juce::String& secondButton,
                              std::function<void (int, const juce::StringPairArray&)> onResult)
{
    // Only the field descriptions pass through here; the typed secrets go from the presenter
    // straight to the callback.
    getPresenter().askSecrets (title, text, fields, firstButton, secondButton, std::move (onResult));
}

void DialogRelay::askTextAndChoice (const juce::String& title, const juce::String& text, const juce::String& fieldName,
                                    const juce::String& fieldLabel, const juce::String& initialText,
                                    const juce::String& choiceName, const juce::String& choiceLabel,
                                    const juce::StringArray& choices, int initialChoice,
                                    const juce::String& firstButton, const juce::String& secondButton,
                                    std::function<void (int, const juce::String&, int)> onResult)
{
    // initialChoice goes on as given; keeping it inside the list is left to the presenter.
    getPresenter().askTextAndChoice (title, text, fieldName, fieldLabel, initialText, choiceName, choiceLabel, choices,
                                 initialChoice, firstButton, secondButton, std::move (onResult));
}

} // namespace tarvik
