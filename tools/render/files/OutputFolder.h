#pragma once

#include "files/SignalCleanup.h"

#include <juce_core/juce_core.h>

#include <deque>
#include <string>
#include <vector>

// The folder a command writes into, made with its missing parents (as mkdir -p does) while the
// object lives. Each folder it made is removed again if it is still empty on a signal or when the
// object ends, so a run that wrote nothing there leaves nothing there.
class OutputFolder
{
public:
    // Throws RenderFailure "cannot make the folder DIR: why" if a part of it cannot be made.
    explicit OutputFolder (const juce::File& folder);
    ~OutputFolder();

    OutputFolder (const OutputFolder&) = delete;
    OutputFolder& operator= (const OutputFolder&) = delete;

private:
    void removeEmptyMadeFolders();

    std::vector<std::string> made; // outermost first
    std::deque<SignalCleanup::Registration> registrations;
};
