/*
 * Decides from plain lists of key kinds which parts of the editor appear. The tests are
 * independent, so a kind can pass several: channelFx has both behaviour and channels, setTempo
 * both list and tempo.
 */
#pragma once

#include "engine/userkeys/UserKey.h"

#include <initializer_list>

namespace tarvik::keysections
{

/** Which parts of the user key editor a kind shows. */
inline bool isOneOf (UserKey::Kind kind, std::initializer_list<UserKey::Kind> kinds)
{
    for (auto k : kinds)
        if (k == kind)
            return true;

    // A kind left out of a list gets false, so a new one shows no part until it is added.
    return false;
}

using K = UserKey::Kind;

inline bool hasBehaviour (K k) { return isOneOf (k, { K::plugins, K::channelFx, K::masterFx, K::mute, K::solo, K::mainOnOff }); }
inline bool hasList (K k) { return isOneOf (k, { K::plugins, K::tap, K::setTempo }); }
inline bool hasTempo (K k) { return k == K::setTempo; }
inline bool hasChannels (K k) { return isOneOf (k, { K::channelFx, K::mute, K::solo, K::arm, K::recallSafe }); }
inline bool hasTarget (K k) { return isOneOf (k, { K::masterFx, K::openPlugin, K::sceneRecall, K::mixOnFaders, K::openWindow, K::select }); }
inline bool hasMidiOut (K k) { return k == K::midiOut; }

} // namespace tarvik::keysections
