// A stand-in for an outside tool where no POSIX shell can play one (Windows). Copied into a test's
// folder under the tool's name, it acts by that name: "Sleeper…" waits 30 seconds, "Talker…" says
// one line on standard output; any other name writes "<argument count> <working folder>" to
// ran.txt in its working folder.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char* argv[])
{
    const std::string name = std::filesystem::path(argv[0]).filename().string();
    if (name.rfind("Sleeper", 0) == 0) {
        std::this_thread::sleep_for(std::chrono::seconds(30));
        return 0;
    }
    if (name.rfind("Talker", 0) == 0) {
        std::cout << "said by the tool" << std::endl;
        return 0;
    }
    std::ofstream("ran.txt") << (argc - 1) << ' ' << std::filesystem::current_path().generic_string() << '\n';
    return 0;
}
