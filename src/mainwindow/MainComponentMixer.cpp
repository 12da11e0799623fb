// The mixer actions the strips, insert slots and the master panel call.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

int MainComponent::getMixTarget()
{
    return mixTarget;
}



} // namespace tarvik
