// Import into a list on a PostgreSQL server that is killed in the middle of it: the import
// shows the status, the contacts of the batches committed before are there, and the program
// goes on once the server is back. The server is the test's own; it is killed at a chosen
// insert by a store that passes every call on to the PostgreSQL store.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/label_format.h"
#include "core/mailing_list.h"
#include "core/program_state.h"
#include "core/status_panel.h"
#include "lists/list_builder.h"
#include "platform/keyed/pg_store.h"
#include "platform/keyed/record_manager.h"
#include "platform/machine/keyring.h"
#include "support/pg_test_server.h"
#include "support/program_fixture.h"
#include "transfer/import_file.h"
#include "transfer/transfer_records.h"

namespace {

OwnPgServer* g_server = nullptr;
long g_inserts = 0;
long g_kill_at = -1;

void server(const char* what) {
    ASSERT_TRUE(std::string(what) == "kill" ? g_server->kill() : g_server->restart()) << what;
}

// The PostgreSQL store's file, with the server killed just before insert number g_kill_at.
class KillingFile final : public keyed::KeyedFile {
public:
    explicit KillingFile(std::unique_ptr<keyed::KeyedFile> f) : f_(std::move(f)) {}
    int insert(const uint8_t* data, uint16_t length, int key, uint8_t* key_out) override {
        if (++g_inserts == g_kill_at) server("kill");
        return f_->insert(data, length, key, key_out);
    }
    int update(const uint8_t* data, uint16_t length, int key, uint8_t* key_out) override {
        return f_->update(data, length, key, key_out);
    }
    int erase() override { return f_->erase(); }
    int get(keyed::Get op, int key, const uint8_t* key_value, uint8_t* data, uint16_t& length,
            uint8_t* key_out) override {
        return f_->get(op, key, key_value, data, length, key_out);
    }
    int get_position(uint32_t& position) override { return f_->get_position(position); }
    int get_direct(uint32_t position, int key, uint8_t* data, uint16_t& length,
                   uint8_t* key_out) override {
        return f_->get_direct(position, key, data, length, key_out);
    }
    int stat(uint8_t* area, uint16_t& length) override { return f_->stat(area, length); }
    int begin_transaction() override { return f_->begin_transaction(); }
    int end_transaction() override { return f_->end_transaction(); }
    int abort_transaction() override { return f_->abort_transaction(); }
    bool in_transaction() const override { return f_->in_transaction(); }
    int key_length(int key) const override { return f_->key_length(key); }

private:
    std::unique_ptr<keyed::KeyedFile> f_;
};

class KillingStore final : public keyed::KeyedStore {
public:
    explicit KillingStore(const std::string& dir) : s_(keyed::make_pg_store(dir)) {}
    int create(const std::string& name, const uint8_t* spec, uint16_t length,
               bool keep_existing) override {
        return s_->create(name, spec, length, keep_existing);
    }
    int open(const std::string& name, bool read_only,
             std::unique_ptr<keyed::KeyedFile>& file) override {
        std::unique_ptr<keyed::KeyedFile> f;
        const int st = s_->open(name, read_only, f);
        if (st == keyed::kOk) file = std::make_unique<KillingFile>(std::move(f));
        return st;
    }
    int exists(const std::string& name) override { return s_->exists(name); }
    int remove(const std::string& name) override { return s_->remove(name); }
    int list(const char pattern[11], std::vector<keyed::StoredFile>& files) override {
        return s_->list(pattern, files);
    }

private:
    std::unique_ptr<keyed::KeyedStore> s_;
};

std::unique_ptr<keyed::KeyedStore> make_killing_store(const std::string& dir) {
    return std::make_unique<KillingStore>(dir);
}

// The texts of the error boxes shown while `g_watching` is set, read when each waits for its
// key.
class ImportServer;
const ImportServer* g_watching = nullptr;
std::vector<std::string> g_boxes;
void note_box();

class ImportServer : public ProgramFixture {
public:
    std::string box_text() const { return text_at(11, 15, 50); }

protected:
    void SetUp() override {
        std::string why;
        if (!OwnPgServer::available(why)) GTEST_SKIP() << why;
        ASSERT_TRUE(server_.start_and_choose(1000, why)) << why;
        g_server = &server_;
        static bool watching = false;
        if (!watching) machine::add_key_wait_hook(note_box);
        watching = true;

        ProgramFixture::SetUp();
        record_manager_set_store(make_killing_store);
        start_program();
        // Company alone selected: a line is Company, Last, First.
        load_empty_list("CLIENTS", "Imported", {kLabelCompany});
        g_inserts = 0;
    }
    void TearDown() override {
        g_watching = nullptr;
        g_kill_at = -1;
        if (!g_server) return;
        ProgramFixture::TearDown();
        record_manager_reset();
        record_manager_set_store(nullptr);
        g_server = nullptr;
    }
    OwnPgServer server_;

    bool import_watching(const std::string& keys) {
        g_boxes.clear();
        g_watching = this;
        host.type(keys);
        const bool returned = run([] { import_menu(); });
        g_watching = nullptr;
        return returned;
    }
    static void write_contacts(const std::string& path, int first, int count) {
        std::ofstream out(path, std::ios::binary);
        char line[64];
        for (int i = first; i < first + count; ++i) {
            std::snprintf(line, sizeof line, "Company,Last%05d,First\r\n", i);
            out << line;
        }
    }
};

void note_box() {
    if (g_watching) g_boxes.push_back(g_watching->box_text());
}

bool shown(const std::string& text) {
    for (const std::string& box : g_boxes)
        if (box.find(text) != std::string::npos) return true;
    return false;
}

std::string boxes() {
    std::string all;
    for (const std::string& box : g_boxes) all += "[" + box + "]";
    return all;
}

// The lines of the box that says how many were not stored, or -1.
long lines_not_stored() {
    for (const std::string& box : g_boxes) {
        const size_t at = box.find(" lines were not stored");
        if (at == std::string::npos) continue;
        const size_t start = box.find_last_not_of("0123456789", at - 1) + 1;
        return std::strtol(box.substr(start, at - start).c_str(), nullptr, 10);
    }
    return -1;
}

TEST_F(ImportServer, AKilledServerShowsItsStatusKeepsTheCommittedBatchesAndComesBack) {
    // Past the first commit of the import (every 10,000 lines), before the second.
    constexpr int kLines = 10200;
    write_file("IN.DEL", "");
    write_contacts(path_of("IN.DEL"), 1, kLines);
    g_kill_at = 10100;
    // The lost server ends the import by itself: one box with its status, one with the lines
    // not stored (the failed one and the rest of its batch), a key for each; no box for the
    // lines after it.
    ASSERT_TRUE(import_watching("din\r  ")) << boxes();
    EXPECT_TRUE(host.script_empty());
    EXPECT_TRUE(shown("I/O ERROR")) << boxes();
    EXPECT_FALSE(shown("TRANSACTION")) << boxes();
    int status_boxes = 0;
    for (const std::string& box : g_boxes) status_boxes += box.find("ERROR") != std::string::npos;
    EXPECT_EQ(status_boxes, 1) << boxes();
    const long committed = app().record_count;
    EXPECT_GT(committed, 0);
    EXPECT_EQ(committed + lines_not_stored(), g_kill_at) << boxes();

    server("restart");
    std::vector<std::string> names = list_last_names("CLIENTS", kIndexLastName);
    ASSERT_EQ(names.size(), static_cast<size_t>(committed));
    for (size_t i = 0; i < names.size(); ++i) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "Last%05d", static_cast<int>(i + 1));
        ASSERT_EQ(names[i], expected);
    }

    // The same run goes on: the next import reaches the server again.
    write_contacts(path_of("IN.DEL"), kLines + 1, 10);
    ASSERT_TRUE(import_watching("din\r")) << boxes();
    EXPECT_FALSE(shown("ERROR")) << boxes();
    EXPECT_EQ(app().record_count, committed + 10);
    EXPECT_EQ(list_last_names("CLIENTS", kIndexLastName).size(),
              static_cast<size_t>(committed + 10));
}

}  // namespace
