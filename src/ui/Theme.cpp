#include "ui/Theme.h"

#include "ui/Skins.h"

namespace tarvik
{

void refreshTheme()
{
    using orvelui::SkinPalette;
    using orvelui::shown;

    Theme::window      = SkinPalette::bgWindow;
    Theme::panelLow    = shown (0xff141311);
    Theme::panel       = SkinPalette::bgPanel;
    Theme::panelHigh   = shown (0xff1a1917);
    Theme::control     = SkinPalette::bgControl;
    Theme::controlHigh = shown (0xff24221f);
    Theme::raised      = SkinPalette::bgRaised;
    Theme::raisedHigh  = shown (0xff34312c);
    Theme::well        = shown (0xff0b0b0a);
    Theme::wellHigh    = shown (0xff0e0e0d);
    Theme::hairline    = SkinPalette::hairline;
    Theme::outline     = SkinPalette::outline;
    Theme::text        = SkinPalette::text;
    Theme::textSoft    = shown (0xffcfc9be);
    Theme::textDim     = SkinPalette::textDim;
    Theme::textQuiet   = SkinPalette::textQuiet;
    Theme::textMuted   = SkinPalette::textMuted;
    Theme::accent      = SkinPalette::accent;
    Theme::accentLight = SkinPalette::accentLight;
    Theme::onAccent    = SkinPalette::onAccent;
    Theme::green       = SkinPalette::good;
    Theme::ok          = SkinPalette::good;
    Theme::greenLight  = shown (0xff7fe0bd);
    Theme::warn        = SkinPalette::warn;
    Theme::danger      = SkinPalette::danger;
}

} // namespace tarvik
