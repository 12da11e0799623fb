#pragma once

#include "mainwindow/HeaderRow.h"
#include "mainwindow/ModeBand.h"
#include "mainwindow/RouteBanner.h"
#include "mainwindow/StripArea.h"
#include "setup/WelcomeView.h"
#include "show/SceneBar.h"
#include "show/UserKeysBar.h"
#include "show/VolunteerView.h"
#include "views/MasterPanel.h"
#include "views/TopBar.h"

namespace tarvik
{

class AudioEngine;
class MixerActions;

/** The views of the main window, made together: the main component owns one,
    adds each view as its child (in its own order, which is the order they
    paint in), places them in its layout and wires their callbacks to the
    controllers. Tests and the application reach them through the window's
    views().

    The engine, the mixer actions and the two hosts given outlive it; the
    window declares it before every controller that holds a view, so those
    go first. Message thread only. */
struct WindowViews
{
    WindowViews (AudioEngine& engine, MixerActions& actions, HeaderRow::Host& headerHost, StripArea::Host& stripHost);

    TopBar topBar;
    /** The mix selectors and the header row's buttons, above the strips. */
    HeaderRow headerRow;
    /** The one-to-one routing line under the top bar. */
    ModeBand modeBand;
    /** The strips in their scroller, the empty state and the legend. */
    StripArea stripArea;
    MasterPanel masterPanel;
    SceneBar sceneBar;
    RouteBanner banner;
    VolunteerView volunteerView;
    UserKeysBar userKeysBar;
    /** The home screen's page (its data and commands are HomeScreen's). */
    WelcomeView homeScreen;

    JUCE_DECLARE_NON_COPYABLE (WindowViews)
};

} // namespace tarvik
