#include "window/MeterStrip.h"

MeterStrip::MeterStrip (HalvekAudioProcessor& audioProcessor)
    : processor (audioProcessor)
{
}
