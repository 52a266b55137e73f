// A second process for the file tests: it works on a program folder alongside the test.
//   file_peer FOLDER hold PATH          CMyFile holds PATH; prints "locked" and waits to be ended
//   file_peer FOLDER rewrite PATH N     N whole writes, alternating 100000 "A" and 10 "B"
//   file_peer FOLDER temp N             N working files; prints each path
//   file_peer FOLDER append PREFIX N    appends PREFIX0 .. PREFIX<N-1> to refresh.txt
//   file_peer FOLDER take ADDRESS...    takes each address once; prints those that were there
//   file_peer FOLDER setoptions PREFIX N  sets the options PREFIX0 .. PREFIX<N-1> of "Options.txt" to 0 .. N-1
//   file_peer FOLDER csv BASE N          takes N numbered CSV files; prints each path
//   file_peer FOLDER odbcinsert FORM N   N new records of FORM in the ODBC store ("VexilSQL.dat"; ODBCINI as set)
//   file_peer FOLDER ids N              takes N record ids; prints each
//   file_peer FOLDER lockrecord ID      tries the record lock once; prints "TRUE" or "FALSE"
//   file_peer FOLDER holdrecord ID      takes the record lock; prints "locked" and waits to be ended
//   file_peer FOLDER lockloop ID N      N times: takes the record lock, creates the file "marker" (which must
//                                       not exist), removes it and lets the lock go
//   file_peer FOLDER saveemail N POP_A PATH_A POP_B PATH_B  N saves of "email.dat", alternating the records
//                                   (FormPop3Server, SitePath) = A and B
//   file_peer FOLDER addpending PREFIX N  N pending opt-ins "PREFIX\<i>"; prints each key
//   file_peer FOLDER roundrobin N       N round-robin owners of form "Loan" among ann, bob and cid; prints each
// Lock pauses run at a tenth of their length, so contention costs a tenth of the time. Writes, appends
// and takes come a little apart, as real programs' do: back-to-back locks could starve the others' ten attempts.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include "foundation/catalogue_odbc_forms.h"
#include "foundation/form_dbase.h"
#include "foundation/my_file.h"
#include "foundation/numbered_csv_file.h"
#include "foundation/program_options.h"
#include "foundation/refresh_file.h"
#include "foundation/whole_file.h"
#include "foundation/working_files.h"
#include "mail/form_email_parameters.h"
#include "mail/opt_in_manager.h"
#include "mail/round_robin.h"
#include "platform/clock.h"
#include "platform/program_folder.h"
#include "tests/support/hurried_clock.h"

namespace {

void Breathe() { std::this_thread::sleep_for(std::chrono::microseconds(200)); }

int Fail(const std::string& what) {
    std::fprintf(stderr, "file_peer: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Fail("usage: file_peer FOLDER COMMAND ARGS...");
    std::string error = platform::EnterProgramFolder(argv[1]);
    if (!error.empty()) return Fail(error);
    test_support::HurriedClock clock;
    platform::ScopedClock scoped(clock);
    std::string command = argv[2];
    auto count = [&](int index) { return index < argc ? std::atoi(argv[index]) : 0; };

    if (command == "hold" && argc == 4) {
        foundation::CMyFile file;
        if (!file.OpenWithRetry(argv[3], foundation::CMyFile::OpenMode::CreateWhenMissing)) {
            return Fail(file.ErrorText());
        }
        std::printf("locked\n");
        std::fflush(stdout);
        for (;;) pause();
    }
    if (command == "rewrite" && argc == 5) {
        const std::string a(100000, 'A'), b(10, 'B');
        for (int i = 0; i < count(4); ++i) {
            if (!foundation::WriteStringToFile(i % 2 == 0 ? a : b, argv[3])) return Fail("write " + std::to_string(i));
            Breathe();
        }
        return 0;
    }
    if (command == "temp" && argc == 4) {
        for (int i = 0; i < count(3); ++i) {
            std::string path = foundation::CreateTempFile("txt");
            if (path.empty()) return Fail("no working file");
            std::printf("%s\n", path.c_str());
        }
        return 0;
    }
    if (command == "append" && argc == 5) {
        for (int i = 0; i < count(4); ++i) {
            std::string address = argv[3] + std::to_string(i);
            if (!foundation::AppendRefreshAddress(address)) return Fail("append " + address);
            Breathe();
        }
        return 0;
    }
    if (command == "take") {
        for (int i = 3; i < argc; ++i) {
            if (foundation::TakeRefreshRequest(argv[i])) std::printf("%s\n", argv[i]);
            Breathe();
        }
        return 0;
    }
    if (command == "setoptions" && argc == 5) {
        foundation::CProgramOptions options;
        for (int i = 0; i < count(4); ++i) {
            std::string name = argv[3] + std::to_string(i);
            if (!options.SetOption(std::to_string(i), name)) return Fail("set " + name);
            // Programs set options now and then, never back to back: a longer gap than the files' breath.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return 0;
    }
    if (command == "csv" && argc == 5) {
        for (int i = 0; i < count(4); ++i) {
            std::string path;
            if (!foundation::CreateNumberedCsvFile(path, argv[3])) return Fail("csv " + std::to_string(i));
            std::printf("%s\n", path.c_str());
        }
        return 0;
    }
    if (command == "ids" && argc == 4) {
        foundation::RecordIdCounter counter;
        for (int i = 0; i < count(3); ++i) {
            std::string id;
            if (!counter.TakeNextRecordId(id)) return Fail("no id after " + std::to_string(i));
            std::printf("%s\n", id.c_str());
            Breathe();
        }
        return 0;
    }
    if (command == "lockrecord" && argc == 4) {
        foundation::CFormDBase store;
        std::printf("%s\n", store.LockRecord(argv[3]) ? "TRUE" : "FALSE");
        return 0;
    }
    if (command == "holdrecord" && argc == 4) {
        foundation::CFormDBase store;
        if (!store.LockRecord(argv[3])) return Fail("record busy");
        std::printf("locked\n");
        std::fflush(stdout);
        for (;;) pause();
    }
    if (command == "lockloop" && argc == 5) {
        foundation::CFormDBase store;
        for (int i = 0; i < count(4); ++i) {
            while (!store.LockRecord(argv[3])) Breathe();
            int marker = ::open("marker", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (marker < 0) return Fail(errno == EEXIST ? "two holders at once" : "cannot create the marker");
            ::close(marker);
            ::unlink("marker");
            store.UnlockRecord(argv[3]);
        }
        return 0;
    }
    if (command == "odbcinsert" && argc == 5) {
        // The form's page is not needed: its table gives the columns.
        foundation::CHtmlFormTemplateList catalogue;
        auto form = std::make_unique<foundation::CHtmlFormTemplate>();
        form->form_name = argv[3];
        catalogue.Add(std::move(form));
        foundation::CatalogueOdbcForms forms(catalogue);
        foundation::CFormDBase store(std::make_unique<foundation::CFormOdbcBase>(forms));
        if (!store.UseSqlStore(1)) return Fail("no data source");
        for (int i = 0; i < count(4); ++i) {
            std::string key;
            if (!store.SaveNewRecord(argv[3], "Name: " + std::to_string(i) + "\r\n", key)) {
                return Fail("insert " + std::to_string(i));
            }
        }
        return 0;
    }
    if (command == "saveemail" && argc == 8) {
        mail::CFormEmailParameters records[2];
        for (int r = 0; r < 2; ++r) {
            records[r].FormPop3Server = argv[4 + 2 * r];
            records[r].SitePath = argv[5 + 2 * r];
        }
        for (int i = 0; i < count(3); ++i) {
            if (!records[i % 2].Save()) return Fail("save " + std::to_string(i));
        }
        return 0;
    }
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
