#pragma once

#include "mainwindow/kit/MainComponentKit.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace tarvik::test
{

/** The blanks and middle dot before a routing menu entry's "now" or "also on". */
inline const juce::String dotSeparator (juce::CharPointer_UTF8 ("   \xc2\xb7  "));

/** One entry of a menu as a test compares it: a section header and a
    separator compare by their kind (and a header by its text) alone. */
struct MenuItem
{
    juce::String text;
    int id = 0;
    bool ticked = false, enabled = true, isHeader = false, isSeparator = false;

    static MenuItem header (const juce::String& text) { return { text, 0, false, false, true, false }; }
    static MenuItem separator() { return { {}, 0, false, false, false, true }; }

    bool operator== (const MenuItem& other) const
    {
        if (isHeader || other.isHeader)
            return isHeader == other.isHeader && text == other.text;

        if (isSeparator || other.isSeparator)
            return isSeparator == other.isSeparator;

        return text == other.text && id == other.id && ticked == other.ticked && enabled == other.enabled;
    }

    friend void PrintTo (const MenuItem& item, std::ostream* os)
    {
        if (item.isSeparator)
            *os << "----";
        else
            *os << (item.isHeader ? "[" : "") << item.text.toStdString() << (item.isHeader ? "]" : "") << " #"
                << item.id << (item.ticked ? " ticked" : "") << (item.enabled ? "" : " disabled");
    }
};

inline std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;

    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.text, item.itemID, item.isTicked, item.isEnabled, item.isSectionHeader, item.isSeparator });
    }

    return items;
}

/** The entry with that id; a failure and an empty entry when there is none. */
inline MenuItem find (const std::vector<MenuItem>& items, int id)
{
    for (const auto& item : items)
        if (! item.isHeader && ! item.isSeparator && item.id == id)
            return item;

    ADD_FAILURE() << "no menu entry " << id;
    return {};
}

/** The ids, or texts, of the entries whose id is base or more. */
inline std::vector<int> idsFrom (const std::vector<MenuItem>& items, int base)
{
    std::vector<int> ids;

    for (const auto& item : items)
        if (item.id >= base)
            ids.push_back (item.id);

    return ids;
}

inline juce::StringArray textsFrom (const std::vector<MenuItem>& items, int base)
{
    juce::StringArray texts;

    for (const auto& item : items)
        if (item.id >= base)
            texts.add (item.text);

    return texts;
}

/** A main component whose routing menus are kept instead of shown: the last
    menu and its answer. start() makes a new kit and component on that many
    inputs and outputs (without a device), with the heartbeat stopped. */
struct RoutingMenuFixture : testing::Test
{
    void start (int inputs, int outputs)
    {
        component.reset();
        kit = std::make_unique<MainComponentKit> (inputs, outputs);
        component = kit->make();
        component->heartbeat().setHeartbeatRunning (false);
        MenuRecorder::of (*component).catchMenus (MenuPresenter::Kind::routing,
            [this] (juce::PopupMenu menu, juce::PopupMenu::Options, std::function<void (int)> answer) {
                lastMenu = std::move (menu);
                answerMenu = std::move (answer);
            });
    }

    ~RoutingMenuFixture() override { component.reset(); }

    std::vector<MenuItem> items() const { return itemsOf (lastMenu); }

    /** Answers the last menu with the id. */
    void choose (int id)
    {
        ASSERT_NE (answerMenu, nullptr);
        auto answer = answerMenu;
        answer (id);
    }

    std::unique_ptr<MainComponentKit> kit;
    std::unique_ptr<MainComponent> component;
    juce::PopupMenu lastMenu;
    std::function<void (int)> answerMenu;
};

} // namespace tarvik::test
