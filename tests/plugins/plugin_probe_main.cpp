// Loads the plug-in of the program folder given as its argument and prints "loaded" or "null": the tests start
// it with LD_LIBRARY_PATH set, which only a new process reads.
#include <cstdio>

#include "mail/plugin_host.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    mail::PluginHostSettings settings;
    settings.program_folder = argv[1];
    mail::PluginHost host(settings);
    std::puts(host.GetPluginLibrary() ? "loaded" : "null");
    return 0;
}
