#include "window/CompareBar.h"

CompareBar::CompareBar (HalvekAudioProcessor& audioProcessor)
    : processor (audioProcessor)
{
}
