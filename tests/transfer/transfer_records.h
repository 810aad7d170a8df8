// Contact records with every field, for the export and import tests (built by
// support/contact_record.h): a record read back as "name=value" text for assertions, and the
// empty list those tests start from.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/label_format.h"
#include "core/mailing_list.h"
#include "core/status_panel.h"
#include "lists/list_builder.h"
#include "platform/keyed/record_manager.h"
#include "support/contact_record.h"

// The fields of a record that are not empty, as "name=value" in record order; a field whose
// bytes after its NUL are not all zero fails the test (it would not be a clean key).
inline std::string record_text(const uint8_t* r) {
    struct Named {
        const char* name;
        FieldSlot slot;
    };
    const Named named[] = {{"company", kCompany}, {"address1", kAddress1}, {"address2", kAddress2},
                           {"city", kCity},       {"state", kState},       {"zip", kZip},
                           {"phone1", kPhone1},   {"ext", kExt},           {"phone2", kPhone2},
                           {"notes", kNotes},     {"key", kKey},           {"last", kLast},
                           {"first", kFirst}};
    std::string out;
    for (const Named& n : named) {
        const std::string value = field_string(r, n.slot);
        for (size_t i = value.size(); i < static_cast<size_t>(n.slot.size); ++i)
            EXPECT_EQ(r[static_cast<size_t>(n.slot.offset) + i], 0) << n.name << "=" << value;
        if (!value.empty()) out += std::string(out.empty() ? "" : " ") + n.name + "=" + value;
    }
    return out;
}

// Adds the records to NAME.PRX (made with its header by make_list) in the order given.
inline void add_records(const char* name, const std::vector<std::vector<uint8_t>>& records) {
    char manager_name[kManagerNameSize];
    list_manager_name(name, manager_name);
    uint8_t block[kPositionBlockSize] = {};
    uint8_t key[64] = {};
    std::memcpy(key, manager_name, sizeof manager_name);
    uint16_t length = kRecordLength;
    ASSERT_EQ(record_call(kOpOpen, block, nullptr, length, key, 0), 0);
    for (const auto& record : records) {
        std::vector<uint8_t> r = record;
        length = kRecordLength;
        ASSERT_EQ(record_call(kOpInsert, block, r.data(), length, key, 0), 0);
    }
    record_call(kOpClose, block, nullptr, length, key, 0);
}

// The Design screen's fields set to `fields` alone (kLabelCompany, ...); the last and first
// name always follow them in a line.
inline void select_label_fields(std::initializer_list<int> fields) {
    for (int& f : label_format().field_flags) f = 0;
    for (int f : fields) label_format().field_flags[f] = 1;
}

// The new empty list NAME, its header comment `comment`, made and loaded with the main screen
// drawn, and the Design screen's `fields` alone selected: where the import and export tests
// start.
inline void load_empty_list(const char* name, const char* comment,
                            std::initializer_list<int> fields) {
    make_list(name, comment, {});
    load_list(name, 0);
    redraw_main_screen();
    select_label_fields(fields);
}
