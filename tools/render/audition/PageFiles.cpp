/*
 * Writes the page's folder: fixed files built into the program, a data script and one audio script
 * per version. The files stand in one vector whose order the constructor sets and the writers and
 * commit rely on. The constructor opens them all, writeAudio and writePage fill them, and commit
 * comes last and moves them into place. Audio is read from a FLAC descriptor and written as base64
 * inside a script.
 */
#include "audition/PageFiles.h"

#include "AuditionPage.h"
#include "audition/AuditionVersions.h"
#include "files/RegularFiles.h"
#include "terminal/Failures.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace
{
    struct StaticFile
    {
        const char* name;
        const char* data;
        int size;
    };

    // index.html has to stay first, because commit goes through the files backwards and must reach
    // it last.
    const StaticFile staticFiles[] {
        { "index.html", AuditionPage::index_html, AuditionPage::index_htmlSize },
        { "audition.js", AuditionPage::audition_js, AuditionPage::audition_jsSize },
        { "audition.css", AuditionPage::audition_css, AuditionPage::audition_cssSize },
    };

    // Positions in the files vector. Three static files put the data script at 3 and the audio of
    // version 0 at 4, so version 2 is at 6.
    constexpr size_t dataFile = std::size (staticFiles), firstAudio = dataFile + 1;

    void writeText (SafeOutputFile& file, const juce::String& text)
    {
        file.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
}

void checkPageSize (juce::int64 frames, int numChannels, size_t numVersions)
{
    // numVersions includes the original, which is why the message takes one off. Ten minutes of
    // stereo at 48 kHz are 57.6 million samples: three such versions make 172.8 million and pass,
    // a fourth makes 230.4 million and is refused.
    const auto samples = frames * numChannels * static_cast<juce::int64> (numVersions);

    if (samples > maxPageSamples)
        throw RenderFailure ("the page would hold the original and " + juce::String (static_cast<int> (numVersions) - 1) + (numVersions == 2 ? " version" : " versions")
                             + " of " + juce::String (frames) + " frames of " + juce::String (numChannels) + (numChannels == 1 ? " channel" : " channels")
                             + ", " + juce::String (static_cast<double> (samples) / 1.0e6, 1) + " million samples; a page holds at most "
                             + juce::String (static_cast<double> (maxPageSamples) / 1.0e6, 0)
                             + " million, as much as Chromium and Firefox were measured to load: choose a shorter --excerpt or fewer versions");
}

PageFiles::PageFiles (const juce::File& pageFolder, size_t numVersionsToWrite, bool replaceEarlierPage, const std::vector<juce::File>& filesRead)
    : folder (pageFolder), numVersions (numVersionsToWrite), replaceExisting (replaceEarlierPage)
{
    // Names are added in the order that dataFile and firstAudio assume; a new static file belongs
    // in staticFiles, where both constants follow it.
    juce::StringArray names;

    for (const auto& file : staticFiles)
        names.add (file.name);

    names.add ("audition-data.js");

    for (size_t version = 0; version < numVersions; ++version)
        names.add (audioScriptName (version));

    // By what a name leads to, links included, so that --force never replaces an input.
    for (const auto& name : names)
        for (const auto& read : filesRead)
            if (isSameFile (folder.getChildFile (name), read))
                throw RenderFailure (folder.getChildFile (name).getFullPathName() + " is a file the audition reads; write somewhere else");

    // A second loop, so that no output is opened until every name has been compared with the files
    // the run reads.
    for (const auto& name : names)
        files.push_back (std::make_unique<SafeOutputFile> (folder.getChildFile (name), replaceExisting));
}

juce::String PageFiles::audioScriptName (size_t version)
{
    return "audition-audio-" + juce::String (version) + ".js";
}

void PageFiles::writeAudio (size_t version, int flacDescriptor)
{
    auto& file = *files[firstAudio + version];
    // Whichever audio script runs first creates the object and the others add to it, so the order
    // in which they load does not matter.
    writeText (file, "(window.auditionAudio = window.auditionAudio || {})[" + juce::String (version) + "] = \"");

    // Whole groups of three bytes, so that the pieces of base64 join into one.
    std::vector<char> bytes (3 << 16);
    // pread takes its own offset, so the descriptor needs no rewinding after the encoder has
    // written through it.
    off_t offset = 0;

    for (;;)
    {
        size_t filled = 0;

        // A read may return less than asked for. Filling the buffer first keeps each piece but the
        // last at 196608 bytes, which is 262144 characters without padding; padding in the middle
        // would spoil the joined text.
        while (filled < bytes.size())
        {
            const auto got = ::pread (flacDescriptor, bytes.data() + filled, bytes.size() - filled, offset + static_cast<off_t> (filled));

            if (got < 0 && errno == EINTR)
                continue;

            if (got < 0)
                throw RenderFailure ("cannot read back the audio of version " + juce::String (version) + ": "
                                     + juce::String (std::strerror (errno)).toLowerCase());

            if (got == 0)
                break;

            filled += static_cast<size_t> (got);
        }

        writeText (file, juce::Base64::toBase64 (bytes.data(), filled));
        offset += static_cast<off_t> (filled);

        // A buffer left partly empty means the end of the file. If the size is an exact multiple,
        // one more turn reads nothing and adds an empty piece.
        if (filled < bytes.size())
            break;
    }

    writeText (file, "\";\n");
}

void PageFiles::writePage (const juce::var& data)
{
    for (size_t index = 0; index < dataFile; ++index)
        files[index]->write (staticFiles[index].data, static_cast<size_t> (staticFiles[index].size));

    // Written on one line, with at most six decimals to a number.
    writeText (*files[dataFile], "window.auditionData = " + juce::JSON::toString (data, true, 6) + ";\n");
}

void PageFiles::commit()
{
    // Signals are held before the first move, so an interrupt cannot leave half a page in place.
    // Old audio scripts go only after the moves have succeeded. With 3 versions, numbers 0 to 2
    // are in use and 3 to 16 are removed, 16 being the highest a full page with its original can
    // have.
    SignalCleanup::holdUntilExit();

    // The page last: a folder with index.html holds everything it loads.
    for (auto file = files.rbegin(); file != files.rend(); ++file)
        (*file)->commit();

    // Left behind, they would only take space: the page loads as many as it has versions.
    for (auto version = numVersions; replaceExisting && version <= maxAuditionVersions; ++version)
        if (const auto stale = folder.getChildFile (audioScriptName (version)); stale.existsAsFile())
            stale.deleteFile();
}
