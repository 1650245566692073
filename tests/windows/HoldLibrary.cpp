// Holds a DLL loaded, as a host holds a plug-in it has open: loads the library named, prints "loaded",
// then waits until its standard input ends, and exits 0 (1 if the library cannot be loaded).
// Usage: corvane_hold_library.exe DLL

#include <windows.h>

#include <cstdio>

int main (int argc, char* argv[])
{
    if (argc != 2 || LoadLibraryA (argv[1]) == nullptr)
    {
        std::fprintf (stderr, "cannot load %s\n", argc == 2 ? argv[1] : "(no library named)");
        return 1;
    }

    std::printf ("loaded\n");
    std::fflush (stdout);

    while (std::getchar() != EOF)
    {
    }

    return 0;
}
