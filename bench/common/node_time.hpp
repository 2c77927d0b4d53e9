#pragma once
// Side-by-side figures against node: the input goes to a scratch file, the
// script runs the same work there and prints its time in milliseconds, and the
// benchmark reports that time as its own iteration time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace kiv::bench {

// Runs `node <script> <args before> <scratch file> <args after>`.
inline void report_node_time(benchmark::State& state, const std::string& node, const std::string& script,
                             const std::string& input, const std::string& args_before,
                             const std::string& args_after) {
    if (node.empty()) {
        state.SkipWithError("node not found");
        return;
    }
    char path[] = "/tmp/kiv-bench-node-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("cannot write the input for node");
        return;
    }
    close(fd);
    std::ofstream(path) << input;
    std::string cmd = node + " " + script + " ";
    if (!args_before.empty()) cmd += args_before + " ";
    cmd += std::string(path) + " " + args_after;
    FILE* pipe = popen(cmd.c_str(), "r");
    double ms = -1;
    if (pipe) {
        if (std::fscanf(pipe, "%lf", &ms) != 1) ms = -1;
        pclose(pipe);
    }
    std::remove(path);
    if (ms < 0) {
        state.SkipWithError("node did not run");
        return;
    }
    for (auto _ : state) state.SetIterationTime(ms / 1000.0);
}

}  // namespace kiv::bench
