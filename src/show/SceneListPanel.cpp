#include "show/SceneListPanel.h"

#include "engine/scenes/SceneManager.h"
#include "show/SceneColours.h"
#include "ui/Skins.h"
#include "ui/Typefaces.h"

#include <charconv>
#include <cmath>

namespace tarvik
{
namespace
{
namespace colours = scenecolours;

constexpr double fadeChoices[] = { 0.0, 0.5, 1.0, 2.0, 3.0, 5.0, 10.0 };
constexpr int fadeMenuBase = 100;

enum MenuIds
{
    recallNow = 1,
    updateWithMix = 2,
    renameIt = 3,
    recallPluginsItem = 4,
    moveUp = 5,
    moveDown = 6,
    deleteIt = 7
};

juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

juce::String shortestNumber (double value)
{
    char buffer[32] {};
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer) - 1, value);
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}
} // namespace

juce::String sceneFadeText (double seconds)
{
    if (! (seconds > 0.0))
        return "Cut";

    return (seconds < 10.0 ? juce::String (seconds, 1) : shortestNumber (seconds)) + " s fade";
}

//==============================================================================
SceneListPanel::SceneListPanel (SceneManager& scenesToUse) : scenes (scenesToUse)
{
    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.setOutlineThickness (0);
    list.setColour (juce::ListBox::backgroundColourId, orvelui::shown (colours::panel));
    addChildComponent (list);

    storeButton.setTooltip ("Save the mix as it is now as a new scene, after the current one");
    storeButton.getProperties().set ("primary", true);
    storeButton.onClick = [this] { storeCurrentMix(); };

    updateButton.setTooltip ("Overwrite the current scene with the mix as it is now");
    updateButton.onClick = [this] {
        if (isScene (scenes.getCurrentIndex()))
            scenes.update (scenes.getCurrentIndex());
    };

    goTriggerButton.onClick = [this] {
        if (onLearnTrigger != nullptr)
            onLearnTrigger (true);
    };
    backTriggerButton.onClick = [this] {
        if (onLearnTrigger != nullptr)
            onLearnTrigger (false);
    };

    for (auto* button : { &storeButton, &updateButton, &goTriggerButton, &backTriggerButton })
        addAndMakeVisible (button);

    setSize (panelWidth, panelHeight);
    refresh();
}

SceneListPanel::~SceneListPanel()
{
    list.setModel (nullptr);

    if (onClosed != nullptr)
        onClosed();
}

bool SceneListPanel::isScene (int row) const
{
    return row >= 0 && row < scenes.getNumScenes();
}

void SceneListPanel::refresh()
{
    list.setVisible (scenes.getNumScenes() > 0);
    list.updateContent();
    list.repaint();

    updateButton.setEnabled (scenes.getCurrentIndex() >= 0);

    const auto describe = [this] (bool forGo) {
        return describeTrigger != nullptr ? describeTrigger (forGo) : juce::String ("not set");
    };

    goTriggerButton.setButtonText ("GO: " + describe (true));
    backTriggerButton.setButtonText ("Back: " + describe (false));
    goTriggerButton.setTooltip ("Click, then press your footswitch or pad to use it for GO");
    backTriggerButton.setTooltip ("Click, then press your footswitch or pad to use it for Back");
    repaint();
}

void SceneListPanel::storeCurrentMix()
{
    scenes.store ({});
    list.updateContent();
    list.scrollToEnsureRowIsOnscreen (scenes.getCurrentIndex());
}

//==============================================================================
juce::PopupMenu SceneListPanel::buildSceneMenu (int row) const
{
    juce::PopupMenu menu;
    const auto* scene = scenes.getScene (row);

    if (scene == nullptr || ! isScene (row))
        return menu;

    menu.addSectionHeader (scene->name);
    menu.addItem (recallNow, "Recall now");
    menu.addItem (updateWithMix, "Update with the current mix");
    menu.addItem (renameIt, "Rename...");
    menu.addSeparator();

    juce::PopupMenu fades;

    for (int i = 0; i < (int) std::size (fadeChoices); ++i)
        fades.addItem (fadeMenuBase + i, sceneFadeText (fadeChoices[i]), true, std::abs (scene->fade - fadeChoices[i]) <= 0.01);

    menu.addSubMenu ("Fade time: " + sceneFadeText (scene->fade), fades);
    menu.addItem (recallPluginsItem, "Recall plugin settings", true, scene->recallPlugins);
    menu.addSeparator();
    menu.addItem (moveUp, "Move up", row > 0);
    menu.addItem (moveDown, "Move down", row < scenes.getNumScenes() - 1);
    menu.addSeparator();
    menu.addItem (deleteIt, "Delete scene");
    return menu;
}

void SceneListPanel::applyMenuResult (int row, int result)
{
    if (result == 0 || ! isScene (row))
        return;

    if (result >= fadeMenuBase && result < fadeMenuBase + (int) std::size (fadeChoices))
    {
        scenes.setSceneFade (row, fadeChoices[result - fadeMenuBase]);
        return;
    }

    switch (result)
    {
        case recallNow: scenes.recall (row); break;
        case updateWithMix: scenes.update (row); break;
        case renameIt: showRenameDialog (row); break;
        case recallPluginsItem: scenes.setRecallPlugins (row, ! scenes.getScene (row)->recallPlugins); break;
        case moveUp: scenes.moveScene (row, row - 1); break;
        case moveDown: scenes.moveScene (row, row + 1); break;
        case deleteIt: scenes.removeScene (row); break;
        default: break;
    }
}

void SceneListPanel::showSceneMenu (int row)
{
    if (! isScene (row))
        return;

    juce::Component::SafePointer<SceneListPanel> safeThis (this);
    buildSceneMenu (row).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                                        [safeThis, row] (int result) {
                                            if (safeThis != nullptr)
                                                safeThis->applyMenuResult (row, result);
                                        });
}

void SceneListPanel::showRenameDialog (int row)
{
    auto* scene = scenes.getScene (row);

    if (scene == nullptr || ! isScene (row))
        return;

    juce::Component::SafePointer<SceneListPanel> safeThis (this);
    auto onResult = [safeThis, row] (int result, const juce::String& text) {
        const auto name = text.trim();

        if (safeThis == nullptr || result != 1 || name.isEmpty() || ! safeThis->isScene (row))
            return;

        safeThis->scenes.renameScene (row, name);
    };

    if (askName != nullptr)
    {
        askName (scene->name, std::move (onResult));
        return;
    }

    auto* window = new juce::AlertWindow ("Rename scene", {}, juce::MessageBoxIconType::NoIcon, this);
    window->addTextEditor ("name", scene->name, {}, false);
    window->addButton ("Rename", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safeWindow, onResult] (int result) {
        onResult (result, safeWindow != nullptr ? safeWindow->getTextEditorContents ("name") : juce::String());
    }), true);

    if (auto* editor = window->getTextEditor ("name"))
    {
        editor->grabKeyboardFocus();
        editor->selectAll();
    }
}

//==============================================================================
int SceneListPanel::getNumRows()
{
    return scenes.getNumScenes();
}

void SceneListPanel::paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected)
{
    const auto* scene = scenes.getScene (row);

    if (scene == nullptr || ! isScene (row))
        return;

    const auto current = row == scenes.getCurrentIndex();
    const auto next = row == scenes.getCurrentIndex() + 1;

    const auto card = juce::Rectangle<float> (4.0f, 2.0f, (float) juce::jmax (0, w - 8), (float) juce::jmax (0, h - 4));
    g.setColour (orvelui::shown (current ? colours::currentRow : selected ? colours::selectedRow : colours::row));
    g.fillRoundedRectangle (card, 6.0f);

    if (current)
    {
        g.setColour (orvelui::shown (colours::accent));
        g.fillRoundedRectangle (card.withWidth (3.0f), 1.5f);
    }

    const auto m = juce::jmax (w - 8 - 24, 0);
    const auto o = juce::jmax (h - 4 - 8, 0);
    const auto top = 6;
    const auto numberWidth = juce::jmin (m, 28);

    g.setColour (orvelui::shown (colours::dimText));
    g.setFont (orvelui::skinFont (1, 12.0f));
    g.drawText (juce::String (row + 1).paddedLeft ('0', 2), 16, top, numberWidth, o, juce::Justification::centredLeft, false);

    auto column = juce::Rectangle<int> (16 + numberWidth, top, m - numberWidth, o);

    g.setColour (orvelui::shown (colours::midText));
    g.setFont (orvelui::skinFont (2, 16.0f));
    g.drawText (utf8 ("\xe2\x8b\xaf"), column.removeFromRight (juce::jmin (column.getWidth(), 24)), juce::Justification::centred, false);

    if (current || next)
    {
        const auto pillArea = column.removeFromRight (juce::jmin (column.getWidth(), 48));
        const auto pill = juce::Rectangle<float> (44.0f, 18.0f).withCentre (pillArea.toFloat().getCentre());
        const auto colour = orvelui::shown (current ? colours::accent : colours::green);
        g.setColour (colour.withAlpha ((juce::uint8) 0x26));
        g.fillRoundedRectangle (pill, 4.0f);
        g.setColour (current ? orvelui::shown (colours::lightAccent) : colour);
        orvelui::drawTrackedText (g, current ? "NOW" : "NEXT", pill, orvelui::skinFont (2, 9.0f), 0.12f,
                                  juce::Justification::centred);
        column.removeFromRight (juce::jmin (column.getWidth(), 6));
    }

    const auto nameHeight = (int) ((float) o * 0.55f);
    g.setColour (orvelui::shown (colours::brightText));
    g.setFont (orvelui::skinFont (current ? 2 : 1, 14.0f));
    g.drawFittedText (scene->name, column.removeFromTop (nameHeight), juce::Justification::bottomLeft, 1, 1.0f);

    auto fade = sceneFadeText (scene->fade);

    if (! scene->recallPlugins)
        fade << utf8 ("  \xc2\xb7  levels only (plugin settings untouched)");

    g.setColour (orvelui::shown (colours::dimText));
    g.setFont (orvelui::skinFont (0, 11.5f));
    g.drawFittedText (fade, column, juce::Justification::topLeft, 1, 1.0f);
}

void SceneListPanel::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || e.mods.isPopupMenu() || e.x >= list.getVisibleRowWidth() - menuZone)
        showSceneMenu (row);
}

void SceneListPanel::listBoxItemDoubleClicked (int row, const juce::MouseEvent& e)
{
    if (e.x <= list.getVisibleRowWidth() - menuZone && isScene (row))
        scenes.recall (row);
}

//==============================================================================
void SceneListPanel::paint (juce::Graphics& g)
{
    g.fillAll (orvelui::shown (colours::background));

    auto header = headerArea;
    g.setColour (orvelui::shown (colours::brightText));
    g.setFont (orvelui::skinFont (2, 17.0f));
    g.drawText ("Running order", header.removeFromTop (juce::jmin (24, header.getHeight())), juce::Justification::centredLeft, false);
    g.setColour (orvelui::shown (colours::dimText));
    g.setFont (orvelui::skinFont (0, 12.0f));
    g.drawText ("Double-click a scene to recall it. Right-click for options.", header, juce::Justification::centredLeft, true);

    g.setColour (orvelui::shown (colours::dimText));
    orvelui::drawTrackedText (g, "MIDI", triggerArea.withWidth (juce::jmin (triggerArea.getWidth(), 44)).toFloat(),
                              orvelui::skinFont (1, 9.5f), 0.14f, juce::Justification::centredLeft);

    g.setFont (orvelui::skinFont (0, 11.5f));
    g.drawText (utf8 ("Keys:  Space / Page Down = GO  \xc2\xb7  Page Up = Back"), hintArea, juce::Justification::centredLeft, true);

    if (scenes.getNumScenes() == 0)
    {
        g.setColour (orvelui::shown (colours::panel));
        g.fillRoundedRectangle (list.getBounds().toFloat(), 8.0f);
        g.setColour (orvelui::shown (colours::midText));
        g.setFont (orvelui::skinFont (0, 13.0f));
        g.drawFittedText ("No scenes yet.\nSet up the mix for the first part of the service,\nthen click \"Store current mix\".",
                          list.getBounds().reduced (20), juce::Justification::centred, 4);
    }
}

void SceneListPanel::resized()
{
    auto inner = getLocalBounds().reduced (16);
    const auto take = [&inner] (int height, bool fromTop) {
        const auto h = juce::jmin (height, inner.getHeight());
        return fromTop ? inner.removeFromTop (h) : inner.removeFromBottom (h);
    };

    headerArea = take (44, true);
    triggerArea = take (28, false);
    hintArea = take (26, false);
    auto buttons = take (34, false);
    take (12, false);
    list.setBounds (inner);

    storeButton.setBounds (buttons.removeFromLeft (juce::jmin (buttons.getWidth(), 190)));
    buttons.removeFromLeft (juce::jmin (buttons.getWidth(), 8));
    updateButton.setBounds (buttons.removeFromLeft (juce::jmin (buttons.getWidth(), 130)));

    auto triggers = triggerArea;
    triggers.removeFromLeft (juce::jmin (triggers.getWidth(), 44));
    goTriggerButton.setBounds (triggers.removeFromLeft (juce::jmax (0, (triggers.getWidth() - 6) / 2)));
    triggers.removeFromLeft (juce::jmin (triggers.getWidth(), 6));
    backTriggerButton.setBounds (triggers);
}

} // namespace tarvik
