#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>

// What a folder holds, by name as bytes: JUCE's listing would garble the names that are not UTF-8.

// What a name is, by lstat: "file:<size>", "link", "fifo", "folder", "device" or "missing".
inline std::string kindOf (const std::string& path)
{
    struct stat status {};

    if (::lstat (path.c_str(), &status) != 0) return "missing";
    if (S_ISLNK (status.st_mode)) return "link";
    if (S_ISFIFO (status.st_mode)) return "fifo";
    if (S_ISDIR (status.st_mode)) return "folder";
    if (S_ISCHR (status.st_mode)) return "device";
    return "file:" + std::to_string (status.st_size);
}

using Listing = std::map<std::string, std::string>;

inline Listing listing (const std::string& folder)
{
    Listing names;

    for (const auto& entry : std::filesystem::directory_iterator (folder))
        names[entry.path().filename()] = kindOf (entry.path());

    return names;
}

// Everything under the folder by path.
inline Listing listingUnder (const std::string& folder)
{
    Listing names;
    std::error_code missing;

    for (const auto& entry : std::filesystem::recursive_directory_iterator (folder, missing))
        names[std::filesystem::relative (entry.path(), folder)] = kindOf (entry.path());

    return names;
}
