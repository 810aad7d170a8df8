// Command-line imports: batches of contacts into a named list.
#include "transfer/list_import.h"

#include <cctype>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/list_handle.h"
#include "core/mailing_list.h"
#include "core/messages.h"
#include "platform/keyed/record_manager.h"

namespace {

constexpr int8_t kOpenNormal = 0;

class WritableList {
public:
    ~WritableList() {
        if (!open_) return;
        uint16_t length = 0;
        record_call(kOpClose, block_, nullptr, length, key_, 0);
    }
    // Opens the list, creating it (with its header record) when it does not exist.
    int open(const std::string& name, bool& created) {
        char manager_name[kManagerNameSize];
        list_manager_name(name.c_str(), manager_name);
        uint8_t record[kRecordLength] = {};
        std::memset(key_, 0, sizeof key_);
        std::memcpy(key_, manager_name, sizeof manager_name);
        uint16_t length = kRecordLength;
        int status = record_call(kOpOpen, block_, record, length, key_, kOpenNormal);
        if (status == kStatusFileNotFound) {
            uint8_t spec[kFileSpecSize];
            build_file_spec(spec);
            length = kFileSpecSize;
            std::memcpy(key_, manager_name, sizeof manager_name);
            status = record_call(kOpCreate, block_, spec, length, key_, 0);
            if (status != kStatusOk) return status;
            std::memcpy(key_, manager_name, sizeof manager_name);
            length = kRecordLength;
            status = record_call(kOpOpen, block_, record, length, key_, kOpenNormal);
            if (status != kStatusOk) return status;
            open_ = true;
            created = true;
            make_header_record(record, "");
            status = call(kOpInsert, record);
            if (status != kStatusOk) return status;
        } else if (status != kStatusOk) {
            return status;
        }
        open_ = true;
        return kStatusOk;
    }
    int call(int operation, uint8_t* record) {
        uint8_t key[sizeof key_] = {};
        uint16_t length = kRecordLength;
        uint8_t none[kRecordLength] = {};
        return record_call(operation, block_, record ? record : none, length, key, 0);
    }
    void* block() { return block_; }

private:
    uint8_t block_[kPositionBlockSize] = {};
    uint8_t key_[kLongestKey + 1] = {};
    bool open_ = false;
};

std::string folded(const uint8_t* record, FieldSlot slot) {
    std::string out;
    for (const char c : field_string(record, slot))
        if (c != ' ' && c != '-')
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

// Stores one batch in one transaction: kStatusOk, kStatusFileBusy when another run held the
// list (the transaction given back), or the status that refused the commit. Contacts the
// list refuses one by one are told through `refused` and dropped from the batch.
int store_batch(WritableList& list, std::vector<uint8_t>& batch, std::vector<long>& lines,
                const ListImportOptions& options, long& stored, ImportCounts& counts) {
    if (batch.empty()) return kStatusOk;
    const int begun = list.call(kOpBeginTransaction, nullptr);
    if (begun == kStatusFileBusy) return begun;
    const bool in_transaction = begun == kStatusOk;
    long added = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        // An insert only reads the record (the store's insert takes it const), so the batch
        // stays as it was for a try again.
        const int status = list.call(kOpInsert, batch.data() + i * kRecordLength);
        if (status == kStatusFileBusy) {
            if (in_transaction) list.call(kOpAbortTransaction, nullptr);
            return status;
        }
        if (status != kStatusOk) {
            ++counts.refused;
            if (options.refused) {
                char text[64];
                options.refused(lines[i], error_text(status, text, sizeof text));
            }
            continue;
        }
        ++added;
        if (!in_transaction) ++stored;  // each insert its own transaction
    }
    if (in_transaction) {
        const int status = list.call(kOpEndTransaction, nullptr);
        if (status != kStatusOk) return status;
        stored += added;
    }
    batch.clear();
    lines.clear();
    return kStatusOk;
}

}  // namespace

std::string duplicate_key(const uint8_t* record) {
    std::string key;
    for (const FieldSlot slot : {kLast, kFirst, kCompany, kAddress1, kZip}) {
        key += folded(record, slot);
        key.push_back('\x01');
    }
    return key;
}

ListImportResult import_into_list(const std::string& name, ContactReader& reader,
                                  const ListImportOptions& options) {
    ListImportResult result;
    ImportCounts& counts = reader.counts();
    std::unordered_set<std::string> seen;
    if (options.skip_duplicates) {
        // The contacts the list holds already; a list that does not exist holds none.
        ListHandle existing;
        if (existing.open(name.c_str(), kIndexLastName) == kStatusOk) {
            uint8_t record[kRecordLength];
            int status = existing.first(record);
            while (status == kStatusOk) {
                seen.insert(duplicate_key(record));
                status = existing.next(record);
            }
            if (status != kStatusEndOfFile) {
                result.status = status;
                return result;
            }
        }
    }
    WritableList list;
    if (!options.dry_run) {
        result.status = list.open(name, result.created);
        if (result.status != kStatusOk) return result;
        // Only a hint: a list the store cannot load in bulk takes the inserts one by one.
        record_bulk_load(list.block(), true, options.expected);
    }
    std::vector<uint8_t> batch;
    std::vector<long> lines;
    batch.reserve(static_cast<size_t>(kImportBatch) * kRecordLength);
    long stored = 0;
    auto flush = [&]() {
        for (int attempt = 1;; ++attempt) {
            const int status = store_batch(list, batch, lines, options, stored, counts);
            if (status != kStatusFileBusy || attempt > kBusyRetries) return status;
            if (options.busy) options.busy(attempt);
        }
    };
    // Each contact is read straight into its place at the end of the batch, and taken off
    // again when it is not stored.
    uint8_t single[kRecordLength];
    int got = 0;
    for (;;) {
        uint8_t* record = single;
        if (!options.dry_run) {
            batch.resize(batch.size() + kRecordLength);
            record = batch.data() + batch.size() - kRecordLength;
        }
        got = reader.next(record);
        if (got != 1 && !options.dry_run) batch.resize(batch.size() - kRecordLength);
        if (got == 0) break;
        if (got < 0) {
            result.read_failed = true;
            break;
        }
        if (got == 2) {
            if (options.refused) options.refused(reader.line(), reader.why());
            continue;
        }
        if (options.skip_duplicates && !seen.insert(duplicate_key(record)).second) {
            ++counts.duplicates;
            if (!options.dry_run) batch.resize(batch.size() - kRecordLength);
            continue;
        }
        if (options.dry_run) {
            if (options.would_store) options.would_store(record);
            ++stored;
            continue;
        }
        lines.push_back(reader.line());
        if (static_cast<long>(lines.size()) >= kImportBatch) {
            result.status = flush();
            if (result.status != kStatusOk) break;
            if (options.progress) options.progress(stored);
        }
    }
    if (result.status == kStatusOk && !options.dry_run) result.status = flush();
    result.unstored = static_cast<long>(lines.size());
    if (!options.dry_run) {
        const int status = record_bulk_load(list.block(), false);
        if (result.status == kStatusOk) result.status = status;
    }
    counts.stored = stored;
    counts.refused += result.unstored;
    return result;
}
