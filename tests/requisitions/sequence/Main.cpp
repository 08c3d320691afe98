// A seeded generator of user actions over the requisition screens on the demo database: the
// list's commands, typing any value into any field, every way of saving, the questions answered
// any way, files, users and rights switched between windows, and another program approving,
// refusing or buying in between. After every action the invariants are checked against the
// database; a failure prints the seed and the shortest action list that still fails.
//
//   requisition_sequence [--backend embedded|server|both] [--actions N] [--seed S] [--runs R]
//                        [--all] [--shrink-seconds T] [--verbose] [--replay LIST]
//                        [--ignore INVARIANT]...
//
// --runs R tries the seeds S to S+R-1, N actions each, stopping at the first failure unless --all
// is given: then every run is made, and each invariant found broken is shown once, with its own
// shortest list. --replay runs once the list a failure printed ("replay it with"). --ignore leaves
// out the invariant of that name (as printed), to look past a fault known. Exit status 0
// when nothing was found, 1 when something was, 2 on a usage error.

#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "tests/requisitions/sequence/Shrink.h"
#include "tests/requisitions/sequence/World.h"

namespace {

using namespace sequence;
using Clock = std::chrono::steady_clock;

struct Options {
    std::vector<reqtest::Backend> backends = {reqtest::Backend::Embedded, reqtest::Backend::Server};
    std::size_t actions = 200;
    std::uint64_t seed = 1;
    int runs = 1;
    bool all = false;
    int shrinkSeconds = 120;
    bool verbose = false;
    std::optional<std::vector<Action>> replay;
    std::set<std::string> ignored;
};

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        try {
            if (a == "--backend" && hasValue) {
                const std::string b = argv[++i];
                if (b == "embedded")
                    o.backends = {reqtest::Backend::Embedded};
                else if (b == "server")
                    o.backends = {reqtest::Backend::Server};
                else if (b != "both")
                    return std::nullopt;
            } else if (a == "--actions" && hasValue) {
                o.actions = std::stoul(argv[++i]);
            } else if (a == "--seed" && hasValue) {
                o.seed = std::stoull(argv[++i]);
            } else if (a == "--runs" && hasValue) {
                o.runs = std::stoi(argv[++i]);
            } else if (a == "--shrink-seconds" && hasValue) {
                o.shrinkSeconds = std::stoi(argv[++i]);
            } else if (a == "--replay" && hasValue) {
                o.replay = decode(argv[++i]);
                if (!o.replay) return std::nullopt;
            } else if (a == "--ignore" && hasValue) {
                o.ignored.insert(argv[++i]);
            } else if (a == "--all") {
                o.all = true;
            } else if (a == "--verbose") {
                o.verbose = true;
            } else {
                return std::nullopt;
            }
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    if (o.actions < 1 || o.runs < 1 || o.shrinkSeconds < 0) return std::nullopt;
    return o;
}

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// What the user saw, a message repeated in a row shown once with its count, the last 15 at most.
void printMessages(const std::vector<std::string>& messages) {
    std::vector<std::pair<std::string, int>> lines;
    for (std::string m : messages) {
        for (char& c : m)
            if (c == '\r' || c == '\n') c = ' ';
        if (!lines.empty() && lines.back().first == m)
            ++lines.back().second;
        else
            lines.emplace_back(std::move(m), 1);
    }
    std::cout << "  the user saw:" << (lines.empty() ? " nothing" : "") << "\n";
    for (std::size_t i = lines.size() > 15 ? lines.size() - 15 : 0; i < lines.size(); ++i)
        std::cout << "    \"" << lines[i].first << "\""
                  << (lines[i].second > 1 ? " (" + std::to_string(lines[i].second) + " times)" : "") << "\n";
}

// Shrinks the failing run to the shortest list that breaks the same invariant and prints both.
void report(reqtest::Backend backend, std::uint64_t seed, const std::vector<Action>& run,
            const Failure& failure, const Options& o) {
    std::cout << "[" << reqtest::backendName(backend) << "] seed " << seed << ": action "
              << failure.action + 1 << " of " << run.size() << " broke \"" << failure.broken.invariant
              << "\": " << failure.broken.detail << "\n";
    std::vector<Action> failing(
        run.begin(), run.begin() + static_cast<std::ptrdiff_t>(std::min(failure.action + 1, run.size())));
    const std::string invariant = failure.broken.invariant;
    std::optional<Failure> last;
    const std::function<bool(std::vector<Action>&)> fails = [&](std::vector<Action>& list) {
        Source replay(list);
        auto f = runOnce(backend, replay, RunOptions{nullptr, o.ignored});
        if (!f || f->broken.invariant != invariant) return false;
        list = replay.doneUpTo(f->action);
        last = std::move(f);
        return true;
    };
    int tries = 0;
    const auto start = Clock::now();
    const std::vector<Action> shortest =
        shrink(failing, fails, start + std::chrono::seconds(o.shrinkSeconds), tries);
    std::vector<Action> shown = shortest;
    if (!last || shortest.size() == failing.size()) fails(shown);  // its messages
    std::printf("  the shortest list that still fails: %zu of %zu actions (%d replays, %.1f s)\n",
                shortest.size(), failing.size(), tries, since(start));
    for (std::size_t i = 0; i < shortest.size(); ++i)
        std::cout << "    " << i + 1 << ". " << describe(shortest[i]) << "\n";
    std::cout << "  replay it with: --replay " << encode(shortest) << "\n";
    if (last) {
        std::cout << "  it breaks: " << last->broken.detail << "\n";
        printMessages(last->messages);
    }
    std::cout.flush();
}

// Replays one list once, showing each action, and tells what it broke.
int replay(reqtest::Backend backend, const Options& o) {
    Source source(*o.replay);
    std::cout << "[" << reqtest::backendName(backend) << "] replay of " << o.replay->size() << " actions\n";
    const auto failure = runOnce(backend, source, RunOptions{&std::cout, o.ignored});
    if (!failure) {
        std::cout << "  nothing broken\n";
        return 0;
    }
    std::cout << "  action " << failure->action + 1 << " broke \"" << failure->broken.invariant
              << "\": " << failure->broken.detail << "\n";
    printMessages(failure->messages);
    return 1;
}

int runBackend(reqtest::Backend backend, const Options& o) {
    if (o.replay) return replay(backend, o);
    std::map<std::string, int> found;  // invariant -> runs that broke it
    std::size_t done = 0;
    int runs = 0;
    const auto start = Clock::now();
    for (int r = 0; r < o.runs; ++r) {
        const std::uint64_t seed = o.seed + static_cast<std::uint64_t>(r);
        Source source(seed, o.actions);
        if (o.verbose) std::cout << "[" << reqtest::backendName(backend) << "] seed " << seed << "\n";
        const auto failure =
            runOnce(backend, source, RunOptions{o.verbose ? &std::cout : nullptr, o.ignored});
        ++runs;
        done += failure ? failure->action + 1 : source.actions().size();
        if (failure && found[failure->broken.invariant]++ == 0)
            report(backend, seed, source.actions(), *failure, o);
        if (failure && !o.all) break;
    }
    int broken = 0;
    for (const auto& [invariant, count] : found) broken += count;
    std::printf("[%s] %d run(s), %zu actions in %.1f s; %d run(s) broke an invariant\n",
                reqtest::backendName(backend), runs, done, since(start), broken);
    for (const auto& [invariant, count] : found) std::printf("  %4d  %s\n", count, invariant.c_str());
    return found.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parse(argc, argv);
    if (!options) {
        std::cerr
            << "usage: requisition_sequence [--backend embedded|server|both] [--actions N] [--seed S] "
               "[--runs R] [--all] [--shrink-seconds T] [--verbose] [--replay LIST] [--ignore INVARIANT]...\n";
        return 2;
    }
    int status = 0;
    try {
        for (reqtest::Backend backend : options->backends)
            status = std::max(status, runBackend(backend, *options));
    } catch (const std::exception& e) {
        std::cerr << "requisition_sequence: " << e.what() << "\n";
        return 2;
    }
    return status;
}
