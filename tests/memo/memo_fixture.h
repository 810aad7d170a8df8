// A program with the list CLIENTS loaded and a fixed calendar clock, for the memo tests; and
// memo files written the way another program would, through the record manager directly.
#pragma once
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "lists/list_builder.h"
#include "memo/memo_record.h"
#include "memo/memo_store.h"
#include "platform/host/calendar.h"
#include "platform/keyed/keyed_store.h"
#include "platform/keyed/pg_store.h"
#include "platform/keyed/record_manager.h"
#include "support/pg_test_server.h"
#include "support/program_fixture.h"

// Tue Mar 05 14:30:00 2024 UTC.
constexpr uint32_t kMemoClock = 1709649000;

class MemoFixture : public ProgramFixture {
protected:
    void SetUp() override {
        setenv("TZ", "UTC0", 1);
        tzset();
        ProgramFixture::SetUp();
        if (on_server_) record_manager_set_store(keyed::make_pg_store);
        start_program();
        memo_state_reset();
        machine::calendar_fix(kMemoClock);
        make_list("CLIENTS", "Customers",
                  {{"Adams", "Ann", "Acme"}, {"Adams", "Al", "Apex"}, {"Baker", "Bob", "Bolt"}});
        load_list("CLIENTS", 3);  // Adams, Ann current
    }
    void TearDown() override {
        memo_state_reset();
        machine::calendar_fix(-1);
        ProgramFixture::TearDown();
        if (!on_server_) return;
        pg_test_remove_files();
    }

    // Set before SetUp: the lists and memos are on the tests' PostgreSQL server.
    bool on_server_ = false;

    // A memo record for a name, a subject and lines (the rest zero).
    static std::vector<uint8_t> memo(const char* to, const char* subject,
                                     const std::vector<std::string>& lines = {},
                                     uint32_t time = kMemoClock) {
        std::vector<uint8_t> r(kMemoRecordLength, 0);
        field_set(r.data(), kMemoTo, to);
        field_set(r.data(), kMemoSubject, subject);
        memo_set_time(r.data(), time);
        for (size_t i = 0; i < lines.size() && i < kMemoLineCount; ++i)
            std::snprintf(memo_line(r.data(), static_cast<int>(i)), kMemoLineSize, "%s",
                          lines[i].c_str());
        return r;
    }

    // Opens CLIENTS.NTE with a block of its own (the memo file must exist).
    struct OtherProgram {
        uint8_t block[kPositionBlockSize] = {};
        uint8_t key[64] = {};
        OtherProgram() {
            std::memcpy(key, "CLIENTS.NTE ", 13);
            uint16_t length = 0;
            EXPECT_EQ(record_call(kOpOpen, block, nullptr, length, key, 1), 0);
        }
        ~OtherProgram() {
            uint16_t length = 0;
            record_call(kOpClose, block, nullptr, length, key, 0);
        }
        int insert(std::vector<uint8_t> bytes) {
            uint16_t length = static_cast<uint16_t>(bytes.size());
            return record_call(kOpInsert, block, bytes.data(), length, key, 0);
        }
        // The first memo to the name made current (get equal), into `r`.
        int first_to(const char* to, std::vector<uint8_t>& r) {
            r.assign(kMemoRecordLength, 0);
            std::memset(key, 0, sizeof key);
            std::snprintf(reinterpret_cast<char*>(key), sizeof key, "%s", to);
            uint16_t length = kMemoRecordLength;
            return record_call(kOpGetEqual, block, r.data(), length, key, 0);
        }
        // Updates or deletes the current memo, as another run saving or deleting it.
        int update(std::vector<uint8_t> bytes) {
            uint16_t length = static_cast<uint16_t>(bytes.size());
            return record_call(kOpUpdate, block, bytes.data(), length, key, 0);
        }
        int remove() {
            uint8_t r[kMemoRecordLength] = {};
            uint16_t length = kMemoRecordLength;
            return record_call(kOpDelete, block, r, length, key, 0);
        }
        // Every record in key order, as stored (blank-truncated lines come back as blanks).
        std::vector<std::vector<uint8_t>> records() {
            std::vector<std::vector<uint8_t>> out;
            int op = kOpGetFirst;
            for (;;) {
                std::vector<uint8_t> r(8000, 0);
                uint16_t length = static_cast<uint16_t>(r.size());
                if (record_call(op, block, r.data(), length, key, 0) != 0) break;
                r.resize(length);
                out.push_back(r);
                op = kOpGetNext;
            }
            return out;
        }
    };

    // The subjects of the memo list, head first.
    static std::vector<std::string> listed() {
        std::vector<std::string> out;
        for (const MemoEntry* e = memo_state().head; e != nullptr; e = e->next)
            out.emplace_back(e->subject);
        return out;
    }
};
