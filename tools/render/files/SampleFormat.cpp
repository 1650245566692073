/*
 * Puts a sample format into words: 24 bits without isFloat gives "24-bit".
 */
#include "files/SampleFormat.h"

juce::String describe (SampleFormat sampleFormat)
{
    return juce::String (sampleFormat.bits) + "-bit" + (sampleFormat.isFloat ? " float" : "");
}
