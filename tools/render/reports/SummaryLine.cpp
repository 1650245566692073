/*
 * Turns a finished render into text for the user: one summary line, and a list of warnings. Both
 * functions only read the RenderResult, and both put their levels through figureText, so silence
 * and missing figures read alike wherever they appear. Parts that apply to some renders only are
 * built as strings that stay empty otherwise.
 */
#include "reports/SummaryLine.h"

#include "files/OutputFormat.h"

namespace
{
    // A negative figure brings its own minus and zero stays bare: 1.5 gives "+1.5", 0 gives "0.0".
    juce::String signedText (double value)
    {
        return (value > 0.0 ? "+" : "") + figureText (value);
    }

    juce::String inputToOutput (const char* name, double input, double output, const char* unit)
    {
        return juce::String (name) + " " + figureText (input) + " -> " + figureText (output) + " " + unit;
    }
}

juce::String figureText (double value)
{
    // Has to come before the comparison below: NaN compares false with everything and would be
    // formatted as a number.
    if (std::isnan (value))
        return "unmeasurable";

    return value < -199.0 ? juce::String ("-inf") : juce::String (value, 1);
}

juce::String summaryLine (const RenderResult& rendered)
{
    const auto& report = rendered.report;
    const auto& in = report.input;
    const auto& out = report.output;
    // Frames over frames per second: 480000 frames at 48000 Hz are 10 s, and rendering them in 0.5
    // s gives "20.0x realtime".
    const auto duration = static_cast<double> (report.length) / rendered.sampleRate;
    const auto speed = rendered.seconds > 0.0 ? juce::String (duration / rendered.seconds, 1) + "x realtime" : juce::String ("instant");
    const auto converted = rendered.inputFormat != rendered.outputFormat ? " from " + describe (rendered.inputFormat) : juce::String();
    const auto matched = rendered.match ? "gain " + signedText (rendered.match->gainDecibels) + " dB to match the loudness, " : juce::String();
    // Two decimals, where signedText would round to one: an Output of 3.25 reads "+3.25".
    const auto aimed = rendered.target ? "output " + juce::String (rendered.target->outputDecibels > 0.0 ? "+" : "")
                                             + juce::String (rendered.target->outputDecibels, 2) + " dB for the target of "
                                             + figureText (rendered.target->targetLufs) + " LUFS, "
                                       : juce::String();

    // The matched and aimed parts end in their own comma, so they drop out without leaving a stray
    // separator.
    return rendered.output.getFileName() + " (" + juce::String (rendered.sampleRate, 0) + " Hz, "
           + (rendered.numChannels == 1 ? "mono" : "stereo") + ", " + describe (rendered.outputFormat) + converted + ", "
           + juce::String (report.length) + " frames): "
           + inputToOutput ("loudness", in.integratedLufs, out.integratedLufs, "LUFS") + ", "
           + inputToOutput ("range", in.rangeLu, out.rangeLu, "LU") + ", "
           + inputToOutput ("true peak", in.truePeakDbtp, out.truePeakDbtp, "dBTP") + ", "
           + inputToOutput ("peak", in.samplePeakDbfs, out.samplePeakDbfs, "dBFS") + ", "
           + matched + aimed
           + "latency " + juce::String (report.latencyRemoved) + " samples removed, "
           + juce::String (rendered.seconds, 2) + " s, " + speed;
}

juce::String floatAs24BitsWarning (const RenderResult& rendered)
{
    return juce::String (outputFormatFor (rendered.output).name) + " holds at most 24-bit integers: the " + describe (rendered.inputFormat)
           + " input is written as 24-bit (--bits 16 for 16-bit)";
}

juce::StringArray renderWarnings (const RenderResult& rendered)
{
    juce::StringArray warnings;

    if (rendered.report.inputLeftOut.isNotEmpty())
        warnings.add (rendered.input.getFullPathName() + ": " + rendered.report.inputLeftOut);

    if (rendered.match)
        warnings.addArray (rendered.match->warnings);

    if (rendered.target)
        warnings.addArray (rendered.target->warnings);

    if (rendered.floatTakenAs24Bits)
        warnings.add (floatAs24BitsWarning (rendered));

    // renderedPeak is a linear gain, so 1.0 is 0 dBFS and gives no warning, while 1.122 gives
    // "+1.0 dBFS". A matched or targeted render has its level tied to a loudness, so the advice
    // there is a float file, not a lower output.
    if (const auto peak = juce::Decibels::gainToDecibels (static_cast<double> (rendered.report.renderedPeak));
        ! rendered.outputFormat.isFloat && peak > 0.0)
        warnings.add ("the output peaks at +" + figureText (peak) + " dBFS and is clipped in " + describe (rendered.outputFormat)
                      + (rendered.match || rendered.target ? "; a 32-bit float WAV (--bits 32f) would keep it" : "; lower it with --set output=..."));

    return warnings;
}
