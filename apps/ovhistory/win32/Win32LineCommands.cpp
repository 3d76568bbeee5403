#include "apps/ovhistory/LineCommands.h"

#include <iostream>

namespace overta::ovhistory {

using namespace history;

// A station's records for the server wait in its file's outbox; the file
// travels to where a client is (README.txt, "Run history").
std::unique_ptr<HistoryStore> OpenServerHistory(const std::string&) {
    throw HistoryError(
        "a postgresql:// history is not available in the Windows build (it has no PostgreSQL client); "
        "--local reads this station's file, and ovhistory on a Linux machine of the line reads the server");
}

int Sync(const std::string&) {
    std::cerr << "ovhistory: sync is not available in the Windows build (it has no PostgreSQL client); copy the "
                 "station's history.sqlite to a Linux machine of the line and run "
                 "OVERTA_HISTORY=sqlite:/path/to/history.sqlite ovhistory sync --to postgresql://... there\n";
    return kExitFailed;
}

int Serve(const std::string&, const std::function<HistorySource()>&) {
    std::cerr << "ovhistory: serve is not available in the Windows build (it has no web server library); run "
                 "ovhistory serve on a Linux machine of the line, over the line's server or a copy of the "
                 "station's history.sqlite\n";
    return kExitFailed;
}

}  // namespace overta::ovhistory
