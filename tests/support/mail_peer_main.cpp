// A second process for the mail library's shared-file tests: it works on a program folder alongside the test.
//   mail_peer FOLDER addpending PREFIX N   N pending opt-ins "PREFIX\<i>"; prints each key
//   mail_peer FOLDER roundrobin N          N round-robin owners of form "Loan" among ann, bob and cid; prints each
// Lock pauses run at a tenth of their length; operations come a little apart, as real programs' do.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "mail/opt_in_manager.h"
#include "mail/round_robin.h"
#include "platform/clock.h"
#include "platform/program_folder.h"
#include "tests/support/hurried_clock.h"

namespace {

void Breathe() { std::this_thread::sleep_for(std::chrono::microseconds(200)); }

int Fail(const std::string& what) {
    std::fprintf(stderr, "mail_peer: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Fail("usage: mail_peer FOLDER COMMAND ARGS...");
    std::string error = platform::EnterProgramFolder(argv[1]);
    if (!error.empty()) return Fail(error);
    test_support::HurriedClock clock;
    platform::ScopedClock scoped(clock);
    const std::string command = argv[2];
    auto count = [&](int index) { return index < argc ? std::atoi(argv[index]) : 0; };

    if (command == "addpending" && argc == 5) {
        for (int i = 0; i < count(4); ++i) {
            std::string key;
            const std::string reference = std::string(argv[3]) + "\\" + std::to_string(i);
            if (!mail::COptInManager().AddPending(reference, key)) return Fail("add " + reference);
            std::printf("%s\n", key.c_str());
            Breathe();
        }
        return 0;
    }
    if (command == "roundrobin" && argc == 4) {
        for (int i = 0; i < count(3); ++i) {
            std::string candidates = "ann\tbob\tcid\t", owner;
            if (mail::CRoundRobin().NextOwnerForValues("Loan", "", "", candidates, owner) != 1) {
                return Fail("no owner at " + std::to_string(i));
            }
            std::printf("%s\n", owner.c_str());
            Breathe();
        }
        return 0;
    }
    return Fail("unknown command " + command);
}
