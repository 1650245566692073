#pragma once

#include "files/SignalCleanup.h"

#include <juce_core/juce_core.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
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

// The folders of the files a run writes, each made as an OutputFolder; the innermost go first
// when it ends, so that a folder made inside another made one leaves it empty to go too.
class OutputFolders
{
public:
    OutputFolders() = default;
    ~OutputFolders();

    OutputFolders (const OutputFolders&) = delete;
    OutputFolders& operator= (const OutputFolders&) = delete;

    // Makes the folder the file goes into; throws as OutputFolder does.
    void makeFolderOf (const juce::File& file);

private:
    std::deque<OutputFolder> folders;
};

// The folders of the jobs of a batch that run side by side: a job's folder is made when the job
// starts and removed again, if still empty, when the last running job in it has ended.
class JobFolders
{
public:
    class Use
    {
    public:
        Use (JobFolders& owner, std::string folder) : owner (owner), folder (std::move (folder)) {}
        ~Use() { owner.release (folder); }

        Use (const Use&) = delete;
        Use& operator= (const Use&) = delete;

    private:
        JobFolders& owner;
        std::string folder;
    };

    // Makes the folder the file goes into for as long as the Use lives; throws as OutputFolder does.
    std::unique_ptr<Use> useFolderOf (const juce::File& file);

private:
    void release (const std::string& folder);

    std::mutex lock;
    std::map<std::string, std::pair<int, std::unique_ptr<OutputFolder>>> inUse; // by folder: jobs, folder
};
