#include "plugins/PluginSearch.h"

#include "ui/Skins.h"
#include "ui/Typefaces.h"

namespace tarvik
{
namespace
{
// Design colours of the kit's palette, shown through the current skin.
constexpr juce::uint32 selectionFill = 0xff2a2824;
constexpr juce::uint32 textColour = 0xffeee9e0;
constexpr juce::uint32 secondaryText = 0xffa9a296;
constexpr juce::uint32 dimText = 0xff6e685e;
constexpr juce::uint32 accent = 0xffddb66e;
constexpr juce::uint32 fieldFill = 0xff0e0e0d;
constexpr juce::uint32 faintOutline = 0x1affffff;

constexpr float tracking = 0.12f;

const juce::String makerHeader ("ORVEL AUDIO  (BUILT FOR LIVE)");
const juce::String recentHeader ("RECENTLY USED");
const juce::String presetHeader ("PRESETS  (PLUGINS WITH THEIR SETTINGS)");

juce::String presetDetail (const chainpresets::Preset& preset)
{
    return juce::String (preset.numPlugins) + (preset.numPlugins == 1 ? " plugin: " : " plugins: ")
           + preset.pluginNames.joinIntoString (", ");
}

/** Runs call once box has been deleted. Dismissing a call-out box only posts
    its closing, and the box is deleted a message or two later; a box that
    is merely hidden and kept by its owner lets the call run after a bounded
    number of rounds. */
void callWhenGone (juce::Component::SafePointer<juce::Component> box, std::function<void()> call, int roundsLeft)
{
    if (box == nullptr || roundsLeft <= 0)
    {
        call();
        return;
    }

    juce::MessageManager::callAsync ([box, call = std::move (call), roundsLeft]() mutable
                                     { callWhenGone (box, std::move (call), roundsLeft - 1); });
}

constexpr int maxRoundsForBoxToGo = 64;
} // namespace

//==============================================================================
/** The search field: the list's keys without shift, ctrl or alt; every other
    key edits the text. */
class PluginSearch::SearchBox final : public juce::TextEditor
{
public:
    explicit SearchBox (PluginSearch& ownerToUse) : juce::TextEditor ("search"), owner (&ownerToUse) {}

    bool keyPressed (const juce::KeyPress& key) override
    {
        const auto mods = key.getModifiers();

        if (! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
        {
            // Choosing or dismissing may end with this field deleted: return at once.
            if (key.getKeyCode() == juce::KeyPress::downKey)
                return owner->moveSelection (1), true;

            if (key.getKeyCode() == juce::KeyPress::upKey)
                return owner->moveSelection (-1), true;

            if (key.getKeyCode() == juce::KeyPress::returnKey)
                return owner->choose (owner->getSelectedRow()), true;

            if (key.getKeyCode() == juce::KeyPress::escapeKey)
                return owner->dismiss(), true;
        }

        return juce::TextEditor::keyPressed (key);
    }

private:
    PluginSearch* owner;
};

//==============================================================================
PluginSearch::PluginSearch (juce::String titleToUse, juce::Array<juce::PluginDescription> typesToOffer,
                            juce::Array<juce::PluginDescription> recentlyUsed, std::vector<chainpresets::Preset> presetsToOffer)
    : title (std::move (titleToUse)),
      types (std::move (typesToOffer)),
      recents (std::move (recentlyUsed)),
      presets (std::move (presetsToOffer)),
      searchBox (std::make_unique<SearchBox> (*this))
{
    typeTexts.reserve ((size_t) types.size());

    for (const auto& type : types)
    {
        TypeText text;
        text.lowerSearchText = pluginSearchText (type).toLowerCase();
        text.identifier = type.createIdentifierString();
        text.maker = isMakerPlugin (type);
        text.header = text.maker ? makerHeader
                                 : (type.manufacturerName.isEmpty() ? juce::String ("OTHER") : type.manufacturerName.toUpperCase());
        text.detail = pluginDetailText (type, false);
        typeTexts.push_back (std::move (text));
    }

    lowerPresetTexts.reserve (presets.size());

    for (const auto& preset : presets)
        lowerPresetTexts.push_back ((preset.name + " " + preset.from + " " + preset.pluginNames.joinIntoString (" ")).toLowerCase());

    searchBox->setFont (orvelui::skinFont (0, 14.0f));
    searchBox->setIndents (10, 8);
    searchBox->setTextToShowWhenEmpty ("Search plugins: name, maker or kind (EQ, comp, verb)", orvelui::shown (dimText));
    searchBox->setColour (juce::TextEditor::backgroundColourId, orvelui::shown (fieldFill));
    searchBox->setColour (juce::TextEditor::outlineColourId, orvelui::shown (faintOutline));
    searchBox->setColour (juce::TextEditor::focusedOutlineColourId, orvelui::shown (accent));
    searchBox->setColour (juce::TextEditor::textColourId, orvelui::shown (textColour));
    searchBox->onTextChange = [this] { rebuild(); };
    addAndMakeVisible (*searchBox);

    list.setRowHeight (rowHeight);
    list.setOutlineThickness (0);
    list.getViewport()->setScrollBarThickness (8);
    // The call-out box draws the panel's background, the list included.
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (list);

    managerButton.onClick = [this]
    {
        if (onManage)
            dismissThen (onManage);
    };
    addAndMakeVisible (managerButton);

    setSize (panelWidth, panelHeight);
    rebuild();
}

PluginSearch::~PluginSearch()
{
    list.setModel (nullptr);
}

juce::TextEditor& PluginSearch::getSearchField() noexcept
{
    return *searchBox;
}

int PluginSearch::getSelectedRow() const
{
    return list.getSelectedRow();
}

//==============================================================================
void PluginSearch::rebuild()
{
    rows.clear();
    const auto query = searchBox->getText().trim();
    const QueryWords words (query);

    if (query.isEmpty() && ! recents.isEmpty())
    {
        rows.push_back ({ headerKind, recentHeader, {}, -1 });

        for (const auto& recent : recents)
        {
            const auto identifier = recent.createIdentifierString();

            for (int i = 0; i < types.size(); ++i)
                if (typeTexts[(size_t) i].identifier == identifier)
                    rows.push_back ({ pluginKind, types.getReference (i).name, pluginDetailText (types.getReference (i), true), i });
        }
    }

    addPluginRows (words);
    addPresetRows (words);

    if (rows.empty())
        rows.push_back ({ headerKind, "NOTHING FOUND FOR \"" + query.toUpperCase() + "\"", {}, -1 });

    list.updateContent();
    list.deselectAllRows();
    moveSelection (1);
    list.repaint();
}

void PluginSearch::addPluginRows (const QueryWords& words)
{
    // The maker's plug-ins in a first pass, all others in a second; a header
    // goes before each change of group.
    const juce::String* lastHeader = nullptr;

    for (const bool makerPass : { true, false })
        for (int i = 0; i < types.size(); ++i)
        {
            const auto& text = typeTexts[(size_t) i];

            if (text.maker != makerPass || ! words.matchesLowerCase (text.lowerSearchText))
                continue;

            if (lastHeader == nullptr || *lastHeader != text.header)
            {
                rows.push_back ({ headerKind, text.header, {}, -1 });
                lastHeader = &text.header;
            }

            rows.push_back ({ pluginKind, types.getReference (i).name, text.detail, i });
        }
}

void PluginSearch::addPresetRows (const QueryWords& words)
{
    bool headerAdded = false;

    for (size_t i = 0; i < presets.size(); ++i)
    {
        if (! words.matchesLowerCase (lowerPresetTexts[i]))
            continue;

        if (! headerAdded)
        {
            rows.push_back ({ headerKind, presetHeader, {}, -1 });
            headerAdded = true;
        }

        rows.push_back ({ presetKind, presets[i].name, presetDetail (presets[i]), (int) i });
    }
}

void PluginSearch::moveSelection (int delta)
{
    const auto numRows = (int) rows.size();
    auto row = list.getSelectedRow();

    for (int step = 0; step < numRows; ++step)
    {
        if (row < 0)
            row = delta <= 0 ? numRows - 1 : 0;
        else
            row += delta;

        if (row < 0 || row >= numRows)
            return;

        if (rows[(size_t) row].kind != headerKind)
        {
            list.selectRow (row);
            return;
        }
    }
}

//==============================================================================
void PluginSearch::choose (int row)
{
    if (row < 0 || row >= (int) rows.size())
        return;

    const auto& chosen = rows[(size_t) row];

    if (chosen.kind == pluginKind && onPlugin && juce::isPositiveAndBelow (chosen.index, types.size()))
    {
        auto call = onPlugin;
        auto description = types.getReference (chosen.index);
        dismissThen ([call = std::move (call), description = std::move (description)] { call (description); });
    }
    else if (chosen.kind == presetKind && onPreset && juce::isPositiveAndBelow (chosen.index, (int) presets.size()))
    {
        auto call = onPreset;
        auto preset = presets[(size_t) chosen.index];
        dismissThen ([call = std::move (call), preset = std::move (preset)] { call (preset); });
    }
}

void PluginSearch::dismiss()
{
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

void PluginSearch::dismissThen (std::function<void()> call)
{
    // The box deletes this panel; from here on only locals are touched.
    juce::Component::SafePointer<juce::Component> box (findParentComponentOfClass<juce::CallOutBox>());
    dismiss();
    callWhenGone (box, std::move (call), maxRoundsForBoxToGo);
}

//==============================================================================
void PluginSearch::paint (juce::Graphics& g)
{
    g.setColour (orvelui::shown (secondaryText));
    orvelui::drawTrackedText (g, title.toUpperCase(),
                              { 12.0f, 10.0f, (float) getWidth() - 24.0f, (float) juce::jmin (getHeight() - 20, 14) },
                              orvelui::skinFont (2, 10.0f), tracking, juce::Justification::centredLeft);
}

void PluginSearch::resized()
{
    auto area = getLocalBounds().reduced (12, 10);
    area.removeFromTop (20); // the painted title
    searchBox->setBounds (area.removeFromTop (38));
    area.removeFromTop (6);
    managerButton.setBounds (area.removeFromBottom (32));
    area.removeFromBottom (6);
    list.setBounds (area);
}

void PluginSearch::visibilityChanged()
{
    if (! isVisible())
        return;

    // A call-out box makes its content visible before the box itself is on
    // screen, so the field takes the focus once the panel shows.
    juce::Component::SafePointer<PluginSearch> safeThis (this);
    juce::MessageManager::callAsync ([safeThis]
                                     {
                                         if (safeThis != nullptr && safeThis->isShowing())
                                             safeThis->searchBox->grabKeyboardFocus();
                                     });
}

//==============================================================================
int PluginSearch::getNumRows()
{
    return (int) rows.size();
}

void PluginSearch::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (! juce::isPositiveAndBelow (rowNumber, (int) rows.size()))
        return;

    const auto& row = rows[(size_t) rowNumber];
    const auto w = (float) width, h = (float) height;

    if (row.kind == headerKind)
    {
        g.setColour (orvelui::shown (row.text.startsWith ("ORVEL AUDIO") ? accent : dimText));
        orvelui::drawTrackedText (g, row.text, { 6.0f, h - 20.0f, w - 12.0f, 16.0f }, orvelui::skinFont (2, 9.5f),
                                  tracking, juce::Justification::centredLeft);
        return;
    }

    if (rowIsSelected)
    {
        g.setColour (orvelui::shown (selectionFill));
        g.fillRoundedRectangle (2.0f, 1.0f, w - 4.0f, h - 2.0f, 6.0f);
        g.setColour (orvelui::shown (accent).withAlpha ((juce::uint8) 140));
        g.drawRoundedRectangle (2.5f, 1.5f, w - 5.0f, h - 3.0f, 6.0f, 1.0f);
    }

    const auto nameFont = orvelui::skinFont (0, 13.5f);
    const auto nameWidth = juce::jmin (orvelui::textWidth (row.text, nameFont) + 4, width / 2 + 40);
    g.setColour (orvelui::shown (row.kind == presetKind ? accent : textColour));
    g.setFont (nameFont);
    g.drawText (row.text, 14, 0, nameWidth, height, juce::Justification::centredLeft, true);

    g.setColour (orvelui::shown (dimText));
    g.setFont (orvelui::skinFont (0, 11.0f));
    g.drawText (row.detail, nameWidth + 24, 0, width - nameWidth - 34, height, juce::Justification::centredLeft, true);
}

void PluginSearch::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    choose (row);
}

void PluginSearch::returnKeyPressed (int lastRowSelected)
{
    choose (lastRowSelected);
}

} // namespace tarvik
