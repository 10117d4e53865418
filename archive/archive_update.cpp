#include "archive/archive_update.h"

#include <map>
#include <set>

#include "archive/archive_engine.h"
#include "archive/engine_core.h"
#include "archive/engine_options.h"
#include "archive/engine_setup.h"
#include "archive/output_names.h"
#include "archive/self_extract_format.h"
#include "archive/taken_names.h"
#include "platform/file_attributes.h"
#include "platform/path_syntax.h"
#include "platform/stored_names.h"
#include "platform/stream.h"
#include "platform/vml_exception.h"

// Every folder that a stored name lies in ("a", "a\b" for "a\b\c.txt"),
// with the second byte of double-byte characters never taken for "\".
static void AddFoldersOf(const std::string& name, std::set<std::string>& folders) {
    for (size_t i = 0; i < name.size(); ++i) {
        const uint8_t byte = static_cast<uint8_t>(name[i]);
        if (IsLeadByte(byte) && i + 1 < name.size() && IsTrailByte(static_cast<uint8_t>(name[i + 1]))) {
            ++i;
        } else if (name[i] == '\\') {
            folders.insert(name.substr(0, i));
        }
    }
}

// An old entry's content as the writer's source: decoded piece by piece by
// the old archive's engine. Streams do not throw; a failure reads as the
// end of the content, which the writer reports as a short read.
class ArchiveUpdate::ContentSource : public Stream {
public:
    ContentSource(ArchiveEngine& reader, bool& readFailed) : reader_(reader), readFailed_(readFailed) {}
    uint32_t Read(void* buffer, uint32_t count) override {
        try {
            reader_.ReadEntryContent(static_cast<uint8_t*>(buffer), count);
        } catch (const VmlException&) {
            readFailed_ = true;
            return 0;
        }
        return count;
    }
    uint32_t Write(const void*, uint32_t) override { return 0; }
    int Seek(uint64_t) override { return 0; }
    int64_t Tell() override { return -1; }

private:
    ArchiveEngine& reader_;
    bool& readFailed_;
};

ArchiveUpdate::ArchiveUpdate(EngineCore& core, const EngineOptions& options)
    : core_(core), options_(options) {}

ArchiveUpdate::~ArchiveUpdate() {}

ArchiveUpdate::Opening ArchiveUpdate::Open() {
    if (!options_.updateExisting) return kNothingToUpdate;
    reader_.reset(new ArchiveEngine);
    ArchiveEngine& reader = Reader();
    // Its events reach the same user; its progress is the writer's.
    EngineCallbacks speaking;
    speaking.eventCallback = core_.Callbacks().eventCallback;
    speaking.context = core_.Callbacks().context;
    reader.SetCallbacks(speaking);
    EngineOptions reading;
    reading.key = options_.key;
    reading.encryptHeader = options_.encryptHeader;
    reading.archivePath = options_.archivePath;
    const bool beginsAsArchive = LocateArchiveStart(options_.archivePath, &reading.archiveStart);
    reader.SetOptions(reading);
    const OpenOutcome opened = beginsAsArchive ? OpenEngineArchive(reader) : kOpenFailed;
    // A wrong or missing key, a damaged directory checksum: the events said
    // so, and such an archive is never replaced unasked, nor carried over
    // when the caller chose to read on.
    if (reader.Results().keyError || reader.Results().headerCrcError) return kFailed;
    if (opened != kOpenDone) {
        if (opened != kOpenFailed) return kFailed;
        // A cut or damaged archive may be the only copy of what it holds:
        // no answer replaces it.
        if (beginsAsArchive) {
            core_.RaiseEvent(kEventExistingArchiveDamaged, options_.archivePath);
            return kFailed;
        }
        const int answer = core_.RaiseEvent(kEventExistingNotArchive, options_.archivePath);
        return answer == 0 ? kNothingToUpdate : kFailed;
    }
    // Per-file blocks of the level being written travel as they are; a
    // solid stream, another level or data without CRCs (legacy archives
    // may have none) is decoded and coded again.
    const ArchiveFacts& facts = reader.Facts();
    copyStored_ = !facts.solid && facts.fileCrcs && facts.filesCompressed == options_.compressFiles &&
                  !options_.solid;
    if (!copyStored_ && !reader.AllocateWorkBuffers()) return kFailed;
    uint64_t offset = 0;
    for (const EntryRecord& record : reader.Results().entries) {
        position_.offsets.push_back(offset);
        if (!IsFolderAttributes(record.attributes)) offset += record.storedSize;
    }
    content_.reset(new ContentSource(reader, readFailed_));
    return kOpened;
}

// The form under which an old entry and a source item are one output on
// this system (the bytes themselves for a name not valid in the code page).
static std::string MergeKey(const std::string& stored) {
    const std::string key = OutputKey(stored, RunningSystemRule());
    return key.empty() ? "\x01" + stored : key;
}

// A new input takes the place of the old entry of its output when both are
// files or both folders. Any other meeting with an old entry that stays (a
// file where the other is or needs a folder) is refused, naming both, as
// packing refuses it between two inputs; one that Windows alone would see
// is packed with its warning.
bool ArchiveUpdate::LeaveOutClashes(std::vector<PendingEntry>& fresh, std::string* clashing) {
    const ArchiveEngine& reader = Reader();
    const std::set<std::string> removed(options_.removeEntries.begin(), options_.removeEntries.end());
    std::map<std::string, bool> freshIsFolder;
    for (const PendingEntry& entry : fresh) {
        freshIsFolder[MergeKey(entry.stored)] = IsFolderAttributes(entry.walk.attributes);
    }
    std::map<std::string, bool> oldIsFolder;
    TakenNames staying;
    for (size_t i = 0; i < reader.Results().entries.size(); ++i) {
        const std::string& name = reader.Results().entryNames[i];
        if (removed.count(name) != 0) continue;
        const bool folder = IsFolderAttributes(reader.Results().entries[i].attributes);
        const std::string key = MergeKey(name);
        oldIsFolder[key] = folder;
        const auto same = freshIsFolder.find(key);
        if (same != freshIsFolder.end() && same->second == folder) continue;
        staying.Add(name, folder, DisplayedStoredName(name));
    }
    std::vector<PendingEntry> joining;
    for (const PendingEntry& entry : fresh) {
        const bool folder = IsFolderAttributes(entry.walk.attributes);
        const auto old = oldIsFolder.find(MergeKey(entry.stored));
        if (old != oldIsFolder.end() && old->second == folder) {
            joining.push_back(entry);
            continue;
        }
        std::string notice;
        const std::string refusal = staying.WhyOutputsClash(entry.stored, folder, clashing, &notice);
        if (!refusal.empty()) {
            const int answer = core_.RaiseEvent(kEventSourceNameNotStorable, entry.diskPath,
                                                refusal + " (an entry already in the archive)");
            clashing->clear();
            if (answer != 0) return false;
            continue;
        }
        if (!notice.empty()) core_.RaiseEvent(kEventNameNotPortable, entry.diskPath, notice);
        joining.push_back(entry);
    }
    fresh.swap(joining);
    return true;
}

bool ArchiveUpdate::Merge(std::vector<PendingEntry>& fresh) {
    const ArchiveEngine& reader = Reader();
    const std::set<std::string> removed(options_.removeEntries.begin(), options_.removeEntries.end());
    std::map<std::string, size_t> freshByName;
    std::set<std::string> freshFolders;
    for (size_t i = 0; i < fresh.size(); ++i) {
        freshByName[MergeKey(fresh[i].stored)] = i;
        AddFoldersOf(fresh[i].stored, freshFolders);
    }
    bool changed = !fresh.empty();
    std::vector<PendingEntry> merged;
    std::vector<bool> placed(fresh.size(), false);
    std::set<std::string> keptFolders;
    for (size_t i = 0; i < reader.Results().entries.size(); ++i) {
        const std::string& name = reader.Results().entryNames[i];
        const EntryRecord& record = reader.Results().entries[i];
        if (removed.count(name) != 0) {
            changed = true;
            continue;
        }
        // A source item that unpacks to the same output here (the same
        // name, or on Windows one that differs only in case) takes the old
        // entry's place.
        const auto same = freshByName.find(MergeKey(name));
        if (same != freshByName.end()) {
            merged.push_back(fresh[same->second]);
            placed[same->second] = true;
            continue;
        }
        // An empty folder that now holds something is implied by it.
        if (IsFolderAttributes(record.attributes) && freshFolders.count(name) != 0) continue;
        PendingEntry kept;
        kept.walk.attributes = record.attributes;
        kept.walk.size = record.unpackedSize;
        kept.walk.lastWriteTime = record.lastWriteTime;
        kept.stored = name;
        kept.previousIndex = static_cast<long>(i);
        merged.push_back(kept);
        AddFoldersOf(name, keptFolders);
    }
    for (size_t i = 0; i < fresh.size(); ++i) {
        if (placed[i]) continue;
        if (IsFolderAttributes(fresh[i].walk.attributes) && keptFolders.count(fresh[i].stored) != 0) continue;
        merged.push_back(fresh[i]);
    }
    fresh.swap(merged);
    return changed;
}

// Entries copied as stored are never decoded on the way, so they are
// decoded and checked against their CRC first, on the pool, as zrk t checks
// them: a damaged one must not travel on under its old checksum.
bool ArchiveUpdate::CheckCarriedEntries(const std::vector<PendingEntry>& list) {
    if (!copyStored_) return true;
    ArchiveEngine& reader = Reader();
    std::vector<bool> carried(reader.Results().entries.size(), false);
    bool any = false;
    for (const PendingEntry& entry : list) {
        if (entry.previousIndex < 0 || IsFolderAttributes(entry.walk.attributes)) continue;
        carried[static_cast<size_t>(entry.previousIndex)] = true;
        any = true;
    }
    if (!any) return true;
    if (!reader.BuffersReady() && !reader.AllocateWorkBuffers()) return false;
    const EngineOptions opened = reader.Options();
    EngineOptions checking = opened;
    checking.verifyOnly = true;
    checking.workerCount = options_.workerCount;
    reader.SetOptions(checking);
    reader.ChooseEntries(carried);
    // The check speaks through the damage it finds, once per entry; its
    // progress and control are the writer's.
    const EngineCallbacks speaking = reader.Callbacks();
    EngineCallbacks checks;
    checks.progressCallback = core_.Callbacks().progressCallback;
    checks.context = core_.Callbacks().context;
    checks.control = core_.Callbacks().control;
    reader.SetCallbacks(checks);
    const bool read = reader.ExtractAll();
    reader.SetCallbacks(speaking);
    reader.SetOptions(opened);
    reader.ChooseEntries(std::vector<bool>());
    // Copying needs neither its codec nor its workers.
    reader.FreeWorkBuffers();
    if (core_.Callbacks().control != nullptr && core_.Callbacks().control->load() == kControlCancel) {
        core_.RaiseEvent(kEventCancelled, std::string());
        return false;
    }
    for (const EntryDamage& damage : reader.Results().damagedEntries) {
        ReportCarriedDamage(reader.Results().entryNames[damage.index], damage.kind);
    }
    if (!reader.Results().damagedEntries.empty()) return false;
    if (!read) core_.RaiseEvent(kEventArchiveReadFailed, std::string());
    return read;
}

void ArchiveUpdate::ReportCarriedDamage(const std::string& stored, EntryDamageKind kind) {
    core_.RaiseEvent(kEventCarriedEntryDamaged, stored,
                     kind == kDamageUnreadable ? "its data cannot be read" : "its checksum does not match");
}

const EntryRecord& ArchiveUpdate::OldRecord(const PendingEntry& entry) const {
    return Reader().Results().entries[static_cast<size_t>(entry.previousIndex)];
}

uint32_t ArchiveUpdate::FrontLength() const { return Reader().Options().archiveStart; }

void ArchiveUpdate::BeginFront() {
    readFailed_ = true;
    Reader().BeginStoredFront();
    readFailed_ = false;
}

void ArchiveUpdate::BeginStored(const PendingEntry& entry) {
    const size_t index = static_cast<size_t>(entry.previousIndex);
    readFailed_ = true;
    Reader().BeginStoredEntry(index, position_.offsets[index]);
    readFailed_ = false;
}

void ArchiveUpdate::ReadStored(uint8_t* buffer, uint32_t count) {
    readFailed_ = true;
    Reader().ReadStored(buffer, count);
    readFailed_ = false;
}

void ArchiveUpdate::EndStored() { Reader().EndStored(); }

Stream& ArchiveUpdate::BeginContent(const PendingEntry& entry) {
    const size_t index = static_cast<size_t>(entry.previousIndex);
    carrying_ = Reader().Results().entryNames[index];
    readFailed_ = true;
    Reader().BeginEntryContent(index, position_.offsets[index]);
    readFailed_ = false;
    return *content_;
}

void ArchiveUpdate::EndContent(const PendingEntry& entry) {
    const size_t index = static_cast<size_t>(entry.previousIndex);
    if (!Reader().EndEntryContent(index)) {
        // The old content is damaged: it must not reach the new archive
        // under a checksum made from the damaged bytes.
        ReportCarriedDamage(carrying_, kDamageCrcMismatch);
        damageReported_ = true;
        readFailed_ = true;
        throw VmlException(kVmlReadFailure);
    }
    carrying_.clear();
}

void ArchiveUpdate::ReportReadFailure() {
    if (!carrying_.empty() && !damageReported_) ReportCarriedDamage(carrying_, kDamageUnreadable);
    core_.RaiseEvent(kEventArchiveReadFailed, std::string());
}
