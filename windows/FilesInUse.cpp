// Run by the installer before it changes anything: for each file named, and each file inside a folder
// named, that cannot be opened for writing, prints one line "FILE: in use by PROGRAM" with the
// programs that have it loaded (a host with the plug-in open, the app running), or "in use by
// another program" when no such program is found. Exits 1 if it printed a line, 0 if every file can
// be replaced or removed (missing ones included).
// Usage: corvane-files-in-use.exe PATH...

#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
    bool canBeReplaced (const std::wstring& file)
    {
        const auto handle = CreateFileW (file.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;

        CloseHandle (handle);
        return true;
    }

    bool hasLoaded (DWORD process, const std::wstring& file)
    {
        const auto modules = CreateToolhelp32Snapshot (TH32CS_SNAPMODULE, process);
        if (modules == INVALID_HANDLE_VALUE)
            return false;

        MODULEENTRY32W module {};
        module.dwSize = sizeof (module);
        auto found = false;

        for (auto more = Module32FirstW (modules, &module); more && ! found; more = Module32NextW (modules, &module))
            found = lstrcmpiW (module.szExePath, file.c_str()) == 0;

        CloseHandle (modules);
        return found;
    }

    std::wstring programsHolding (const std::wstring& file)
    {
        std::wstring names;
        const auto processes = CreateToolhelp32Snapshot (TH32CS_SNAPPROCESS, 0);
        if (processes == INVALID_HANDLE_VALUE)
            return names;

        PROCESSENTRY32W process {};
        process.dwSize = sizeof (process);

        for (auto more = Process32FirstW (processes, &process); more; more = Process32NextW (processes, &process))
            if (process.th32ProcessID != GetCurrentProcessId() && hasLoaded (process.th32ProcessID, file))
                names += (names.empty() ? L"" : L", ") + std::wstring (process.szExeFile);

        CloseHandle (processes);
        return names;
    }

    // Every file of a folder, its subfolders' included; a file stands for itself.
    void collectFiles (const std::wstring& path, std::vector<std::wstring>& files)
    {
        const auto attributes = GetFileAttributesW (path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return;

        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        {
            files.push_back (path);
            return;
        }

        WIN32_FIND_DATAW entry;
        const auto search = FindFirstFileW ((path + L"\\*").c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE)
            return;

        do
        {
            const std::wstring name = entry.cFileName;
            if (name != L"." && name != L"..")
                collectFiles (path + L"\\" + name, files);
        } while (FindNextFileW (search, &entry));

        FindClose (search);
    }

    // In the installer's ANSI code page, which is how it reads this program's output; lines apart,
    // with no line break after the last, which the installer shows as it is.
    void printLine (const std::wstring& line, bool first)
    {
        const auto size = WideCharToMultiByte (CP_ACP, 0, line.c_str(), (int) line.size(), nullptr, 0, nullptr, nullptr);
        std::string bytes ((size_t) size, '\0');
        WideCharToMultiByte (CP_ACP, 0, line.c_str(), (int) line.size(), bytes.data(), size, nullptr, nullptr);
        std::printf ("%s%s", first ? "" : "\r\n", bytes.c_str());
    }
}

int main()
{
    int count = 0;
    const auto arguments = CommandLineToArgvW (GetCommandLineW(), &count);
    std::vector<std::wstring> files;

    for (int i = 1; i < count; ++i)
        collectFiles (arguments[i], files);

    auto held = false;

    for (const auto& file : files)
        if (! canBeReplaced (file))
        {
            const auto holders = programsHolding (file);
            printLine (file + L": in use by " + (holders.empty() ? L"another program" : holders), ! held);
            held = true;
        }

    return held ? 1 : 0;
}
