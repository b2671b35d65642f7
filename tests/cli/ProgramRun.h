#pragma once
// Runs a built program through the shell and keeps what it wrote and its exit status.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

struct ProgramRun {
    std::string out, err;
    int status = -1;
};

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// `s` as one shell word.
inline std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs `commandLine` (already quoted) with standard input from `input`.
inline ProgramRun runCommand(const std::string& commandLine, const std::string& input = "/dev/null") {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string tag = std::to_string(::getpid());
    const auto out = dir / ("program_out_" + tag), err = dir / ("program_err_" + tag);
    const std::string command =
        commandLine + " <" + quoted(input) + " >" + quoted(out.string()) + " 2>" + quoted(err.string());
    ProgramRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = slurp(out);
    run.err = slurp(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}
