/*
 * Constructs the main window's views, handing the engine, mixer actions and hosts to those that
 * need them.
 */
#include "mainwindow/WindowViews.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

// The scene manager is dereferenced here, so the engine must already have one.
WindowViews::WindowViews (AudioEngine& engine, MixerActions& actions, HeaderRow::Host& headerHost,
                          StripArea::Host& stripHost)
    : headerRow (engine, headerHost),
      stripArea (engine, actions, stripHost),
      masterPanel (engine, actions),
      sceneBar (*engine.sceneManager),
      userKeysBar (engine)
{
}

} // namespace tarvik
