#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

// A fresh temporary folder per test, removed afterwards, with short ways to name files in it.
class ScratchFolder : public ::testing::Test
{
protected:
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() override { folder.deleteRecursively(); }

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

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("corvane-workbench-test", "");
};
