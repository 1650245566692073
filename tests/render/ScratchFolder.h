#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

// A folder of its own under the temporary folder, removed with all it holds at the end. mkdtemp
// makes it atomically: ctest runs the test programs side by side (ctest -j), and a name that was
// merely free when looked at could be taken, and later deleted, by another process. Names in it
// are handled as bytes, so that those which are not UTF-8 go too.
class TemporaryFolder
{
public:
    TemporaryFolder() : folder (makeUnique()) {}
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path(), ignored);
    }

    std::filesystem::path path() const { return folder.getFullPathName().toStdString(); }

    // Removes all it holds and keeps the folder itself, which stays this process's own.
    void empty() const
    {
        for (const auto& entry : std::filesystem::directory_iterator (path()))
            std::filesystem::remove_all (entry.path());
    }

    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    const juce::File folder;

private:
    static juce::File makeUnique()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("corvane-render-test.XXXXXX").getFullPathName().toStdString();

        if (::mkdtemp (pattern.data()) == nullptr)
            throw std::system_error (errno, std::generic_category(), "mkdtemp " + pattern);

        return juce::File (pattern);
    }
};

// A fresh temporary folder per test, with short ways to name files in it.
class ScratchFolder : public ::testing::Test
{
protected:
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }

    juce::MemoryBlock bytesOf (const juce::String& name) const
    {
        juce::MemoryBlock bytes;
        file (name).loadFileAsData (bytes);
        return bytes;
    }

    // The names in the folder or one of its subfolders, sorted, hidden ones too: what a run left
    // behind, temporary files included.
    juce::StringArray contents (const juce::String& subfolder = {}) const
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (subfolder.isEmpty() ? folder : file (subfolder), false, "*",
                                                                juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        names.sort (false);
        return names;
    }

    const TemporaryFolder scratch;
    const juce::File folder = scratch.folder;
};
