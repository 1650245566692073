// Draws the plug-in's face and writes it as the PNG that the editor compiles in; given a folder,
// also writes the application's icon there in the sizes that the package installs.
// Usage: corvane_artwork FACE.png [ICON_DIR]

#include "Face.h"
#include "PngFile.h"

#include <iostream>
#include <optional>

namespace
{
    // 96 pixels per 0.0254 m is 3779.5, rounded up.
    constexpr juce::uint32 pixelsPerMetre = 3780; // 96 dpi

    // Empty when the file cannot be read, holds nothing or yields no typeface, so the caller needs
    // a single test before it dereferences the font.
    std::optional<juce::Font> loadFont (const juce::File& file)
    {
        juce::MemoryBlock data;

        if (! file.loadFileAsData (data) || data.isEmpty())
            return {};

        if (auto typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize()))
            return juce::Font (typeface);

        return {};
    }

    bool writePng (const juce::Image& image, const juce::File& output)
    {
        const auto png = PngFile::encode (image, pixelsPerMetre);

        // The tests run in this order so that an image that failed to encode leaves an existing
        // file alone. Creating the parent directory means that ICON_DIR need not exist beforehand.
        if (png.isEmpty() || ! output.getParentDirectory().createDirectory() || ! output.replaceWithData (png.getData(), png.getSize()))
        {
            std::cerr << "could not write " << output.getFullPathName() << "\n";
            return false;
        }

        std::cout << "wrote " << output.getFullPathName() << " (" << png.getSize() << " bytes)\n";
        return true;
    }
}

int main (int argc, char* argv[])
{
    if (argc != 2 && argc != 3)
    {
        std::cerr << "usage: " << argv[0] << " FACE.png [ICON_DIR]\n";
        return 2;
    }

    // From Debian's fonts-bebas-neue and fonts-dejavu-core.
    const auto condensedBold = loadFont (juce::File ("/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf"));
    const auto condensed = loadFont (juce::File ("/usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf"));
    const auto serif = loadFont (juce::File ("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"));

    // Checked before anything is drawn, so a missing font leaves no file written. Exit code 1
    // marks a failure, 2 a wrong command line.
    if (! condensedBold || ! condensed || ! serif)
    {
        std::cerr << "missing fonts: install fonts-bebas-neue and fonts-dejavu-core\n";
        return 1;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (! writePng (drawFace ({ *condensedBold, *condensed, *serif }), cwd.getChildFile (argv[1])))
        return 1;

    // Size 48 becomes ICON_DIR/48.png. The first failure ends the run, leaving the files written
    // before it in place.
    if (argc == 3)
        for (const auto size : { 48, 128, 256 })
            if (! writePng (drawIcon (size), cwd.getChildFile (argv[2]).getChildFile (juce::String (size) + ".png")))
                return 1;

    return 0;
}
