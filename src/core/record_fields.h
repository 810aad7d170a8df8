// The thirteen fields of a contact as the screens show them: one table that the main screen's
// captions, the record panel and the record form all read, in form order (Tab and Enter).
//
// Each field's value stands at (row, column) of the record panel, `width` cells wide; its
// caption ends just before it at caption_column. A picture shows and edits the value through
// its literal characters; the Zip's picture is the US form's (the record panel and the form
// choose the Canadian one, "XXX-XXX", for a Canadian code).
#pragma once
#include "core/mailing_list.h"

struct RecordField {
    FieldSlot slot;
    const char* caption;  // "Last:", "Phone #1:", ...
    int caption_column;   // the caption's first column
    int row, column, width;
    const char* picture;  // null: a plain text field
    int index;            // the index (key number) whose key this field is, -1 for none
};

constexpr const char* kPhonePicture = "(XXX) 999-9999";
constexpr const char* kUsZipPicture = "99999-9999";
constexpr const char* kCanadianZipPicture = "XXX-XXX";

constexpr int kRecordFieldCount = 13;
constexpr RecordField kRecordFields[kRecordFieldCount] = {
    {kLast, "Last:", 21, 8, 27, 15, nullptr, 0},
    {kFirst, "First:", 45, 8, 51, 10, nullptr, -1},
    {kCompany, "Company:", 18, 9, 27, 30, nullptr, 2},
    {kAddress1, "Address1:", 17, 10, 27, 25, nullptr, -1},
    {kAddress2, "Address2:", 17, 11, 27, 25, nullptr, -1},
    {kCity, "City:", 21, 12, 27, 20, nullptr, -1},
    {kState, "State:", 20, 13, 27, 2, nullptr, -1},
    {kZip, "Zip:", 31, 13, 36, 10, kUsZipPicture, 3},
    {kPhone1, "Phone #1:", 17, 14, 27, 14, kPhonePicture, -1},
    {kExt, "Ext:", 42, 14, 46, 4, nullptr, -1},
    {kPhone2, "Phone #2:", 17, 15, 27, 14, kPhonePicture, -1},
    {kNotes, "Notes:", 20, 16, 27, 40, nullptr, -1},
    {kKey, "Key:", 22, 17, 27, 6, nullptr, 1},
};

// The record panel's rows: 8 to 17, inside its frame at columns 13-68.
constexpr int kPanelFirstRow = 8;
constexpr int kPanelRows = 10;
constexpr int kPanelLeft = 13;
constexpr int kPanelWidth = 56;
