// The temporary files that killed extractions left beside the files they
// were writing ("<name>.<process id>-<n>.partial", archive_output.h). Once
// an entry's file is in place, the temporaries of its name are deleted when
// they are provably an unfinished copy of it: the name fits, nobody holds
// the file's lock (every extraction locks the temporary it writes, and the
// system lets go of that lock however the writer ends), and it holds at
// least one byte and is, byte for byte, the start of the finished file. A
// file that fails any of these is not touched: whatever it is, it is not
// something the archive could give back.
#pragma once

#include <map>
#include <string>
#include <vector>

class LeftTemporaries {
public:
    // Deletes the temporaries of `finished` that are provably unfinished
    // copies of it and gives their paths.
    std::vector<std::string> RemoveUnfinishedCopiesOf(const std::string& finished);

private:
    // The names in `folder` that end as a temporary does, listed the first
    // time the folder is asked about.
    std::vector<std::string>& CandidatesIn(const std::string& folder);

    std::map<std::string, std::vector<std::string>> candidatesByFolder_;
};
