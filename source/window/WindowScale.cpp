#include "window/WindowScale.h"

#include "window/WindowLayout.h"

#include <juce_data_structures/juce_data_structures.h>

namespace
{
    constexpr const char* scaleKey = "scale";
    constexpr juce::int64 largestFile = 16 * 1024; // the file holds one value

    juce::PropertiesFile::Options options()
    {
        juce::PropertiesFile::Options o;
        o.storageFormat = juce::PropertiesFile::storeAsXML;
        o.millisecondsBeforeSaving = -1; // saved when asked, never from a timer
        return o;
    }
}

namespace WindowScale
{
    juce::File settingsFile()
    {
        auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
       #if JUCE_MAC
        folder = folder.getChildFile ("Application Support");
       #endif
        return folder.getChildFile ("Halvek").getChildFile ("Corvane Mastering Tape Saturator").getChildFile ("window.settings");
    }

    float sanitised (float scale)
    {
        return scale >= WindowLayout::smallestScale && scale <= WindowLayout::largestScale ? scale : 1.0f;
    }

    float remembered (const juce::File& file)
    {
        if (! file.existsAsFile() || file.getSize() > largestFile)
            return 1.0f;

        juce::PropertiesFile settings (file, options());
        return sanitised (static_cast<float> (settings.getDoubleValue (scaleKey, 1.0)));
    }

    bool remember (float scale, const juce::File& file)
    {
        // Only a file of ours is replaced: never a folder or anything else at that name.
        if (! file.getParentDirectory().createDirectory() || (file.exists() && ! file.existsAsFile()))
            return false;

        // Written afresh in the layout PropertiesFile reads (whatever else the file held is not
        // ours), through a temporary file renamed over it.
        juce::XmlElement properties ("PROPERTIES");
        auto* entry = properties.createNewChildElement ("VALUE");
        entry->setAttribute ("name", scaleKey);
        entry->setAttribute ("val", static_cast<double> (sanitised (scale)));
        return properties.writeTo (file);
    }
}
