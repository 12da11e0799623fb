#include "show/UserKeyEditor.h"

#include "engine/AudioEngine.h"
#include "show/UserKeyChannels.h"
#include "show/UserKeyKinds.h"
#include "show/UserKeyList.h"

#include <map>

namespace tarvik
{

UserKeyEditor::UserKeyEditor (AudioEngine& e, int key)
    : showMenu (showMenuAsync), engine (e), keyIndex (juce::jlimit (0, UserKeys::numKeys - 1, key))
{
    auto& record = engine.userKeys.keys[keyIndex];
    list = std::make_unique<List> (engine, keyIndex);
    kinds = std::make_unique<Kinds> (record);
    channels = std::make_unique<Channels> (engine, record);

    addAndMakeVisible (*list);
    addAndMakeVisible (*kinds);
    addAndMakeVisible (*channels);
    addAndMakeVisible (pickEveryButton);
    pickEveryButton.onClick = [this] { pickEvery(); };

    kinds->setSize (kinds->getWidth(), Kinds::preferredHeight());
    list->reload (true);
    channels->refresh();
}

UserKeyEditor::~UserKeyEditor() = default;

void UserKeyEditor::showMenuAsync (juce::PopupMenu menu, juce::PopupMenu::Options options, std::function<void (int)> callback)
{
    menu.showMenuAsync (options, [callback] (int result) {
        if (callback)
            callback (result);
    });
}

void UserKeyEditor::pickEvery()
{
    list->reload (false);

    // std::map sorts the names in ascending text order and counts each once.
    std::map<juce::String, int> counts;

    for (const auto& entry : list->getEntries())
        ++counts[entry.name];

    juce::PopupMenu menu;
    menu.addSectionHeader ("Choose every one of");
    juce::StringArray names;

    for (const auto& [name, count] : counts)
    {
        names.add (name);
        menu.addItem (names.size(), name + "  (" + juce::String (count) + ")");
    }

    juce::Component::SafePointer<UserKeyEditor> safe (this);
    showMenu (std::move (menu), juce::PopupMenu::Options().withTargetComponent (&pickEveryButton),
              [safe, names] (int result) {
                  if (safe == nullptr || result < 1 || result > names.size())
                      return;

                  auto& theList = *safe->list;
                  const auto chosen = names[result - 1];
                  const auto entries = theList.getEntries();

                  for (const auto& entry : entries)
                      if (entry.name == chosen)
                          theList.setTicked (entry, true);

                  theList.reload (true);
                  safe->refresh();

                  if (safe->onChange)
                      safe->onChange();
              });
}

void UserKeyEditor::refresh()
{
    repaint();
}

} // namespace tarvik
