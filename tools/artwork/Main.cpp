// Draws the plug-in's face and writes it as the PNG that the editor compiles in.
// Usage: corvane_artwork OUTPUT.png

#include "Face.h"
#include "PngFile.h"

#include <iostream>
#include <optional>

namespace
{
    constexpr juce::uint32 pixelsPerMetre = 3780; // 96 dpi

    std::optional<juce::Font> loadFont (const juce::File& file)
    {
        juce::MemoryBlock data;

        if (! file.loadFileAsData (data) || data.isEmpty())
            return {};

        if (auto typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize()))
            return juce::Font (typeface);

        return {};
    }
}

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " OUTPUT.png\n";
        return 2;
    }

    // From Debian's fonts-bebas-neue and fonts-dejavu-core.
    const auto condensedBold = loadFont (juce::File ("/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf"));
    const auto condensed = loadFont (juce::File ("/usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf"));
    const auto serif = loadFont (juce::File ("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"));

    if (! condensedBold || ! condensed || ! serif)
    {
        std::cerr << "missing fonts: install fonts-bebas-neue and fonts-dejavu-core\n";
        return 1;
    }

    const auto png = PngFile::encode (drawFace ({ *condensedBold, *condensed, *serif }), pixelsPerMetre);
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    if (png.isEmpty() || ! output.replaceWithData (png.getData(), png.getSize()))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "wrote " << output.getFullPathName() << " (" << png.getSize() << " bytes)\n";
    return 0;
}
