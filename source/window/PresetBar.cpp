#include "window/PresetBar.h"

PresetBar::PresetBar (HalvekAudioProcessor& audioProcessor)
    : processor (audioProcessor)
{
}
