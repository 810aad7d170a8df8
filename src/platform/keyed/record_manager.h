// The record manager: the program's only way into its keyed-record files.
//
// record_call(operation, position block, data buffer, data length, key buffer, key number)
// answers a status (0 success). It never throws and never crashes on a bad position block.
//   - The position block is 128 bytes owned by the caller, one per open file. Open fills it;
//     close and stop make it stale. A block that was never opened, was closed, or holds bytes
//     that do not name a file open now answers kStatusNoOpen.
//   - Open and create take the file's DOS name in the key buffer, ended by a blank or a NUL
//     ("CLIENTS.PRX "). Open's key number is the open mode: -2 read-only, anything else normal.
//     Create's key number -1 keeps an existing file (status 59), 0 replaces it.
//   - Every get and insert leaves the record in the data buffer, its length in data_length and
//     its key value under the key number given in the key buffer; a failed get leaves the data
//     buffer, data_length and the position as they were.
//   - The key buffer must hold the longest key of the file (the file name for open and create).
#pragma once
#include <cstdint>

#include "platform/keyed/keyed_store.h"

constexpr int kPositionBlockSize = 128;

// Operations.
constexpr int kOpOpen = 0;
constexpr int kOpClose = 1;
constexpr int kOpInsert = 2;
constexpr int kOpUpdate = 3;
constexpr int kOpDelete = 4;
constexpr int kOpGetEqual = 5;
constexpr int kOpGetNext = 6;
constexpr int kOpGetPrevious = 7;
constexpr int kOpGetGreater = 8;
constexpr int kOpGetGreaterEqual = 9;
constexpr int kOpGetLess = 10;
constexpr int kOpGetLessEqual = 11;
constexpr int kOpGetFirst = 12;
constexpr int kOpGetLast = 13;
constexpr int kOpCreate = 14;
constexpr int kOpStat = 15;
constexpr int kOpBeginTransaction = 19;
constexpr int kOpEndTransaction = 20;
constexpr int kOpAbortTransaction = 21;
constexpr int kOpGetPosition = 22;
constexpr int kOpGetDirect = 23;
constexpr int kOpStop = 25;

// Statuses (they double as message numbers of the error box).
constexpr int kStatusOk = keyed::kOk;
constexpr int kStatusInvalidOperation = keyed::kInvalidOperation;
constexpr int kStatusIoError = keyed::kIoError;
constexpr int kStatusNoOpen = keyed::kNoOpen;
constexpr int kStatusKeyNotFound = keyed::kKeyNotFound;
constexpr int kStatusDuplicateKey = keyed::kDuplicateKey;
constexpr int kStatusInvalidKeyNumber = keyed::kInvalidKeyNumber;
constexpr int kStatusDifferentKeyNumber = keyed::kDifferentKeyNumber;
constexpr int kStatusInvalidPositioning = keyed::kInvalidPositioning;
constexpr int kStatusEndOfFile = keyed::kEndOfFile;
constexpr int kStatusModifiableError = keyed::kModifiableError;
constexpr int kStatusInvalidFileName = keyed::kInvalidFileName;
constexpr int kStatusFileNotFound = keyed::kFileNotFound;
constexpr int kStatusDiskFull = keyed::kDiskFull;
constexpr int kStatusRecordManagerInactive = 20;
constexpr int kStatusKeyBufferTooShort = keyed::kKeyBufferTooShort;
constexpr int kStatusDataBufferTooShort = keyed::kDataBufferTooShort;
constexpr int kStatusPositionBlockError = keyed::kPositionBlockError;
constexpr int kStatusNotKeyedFile = keyed::kNotKeyedFile;
constexpr int kStatusTransactionError = keyed::kTransactionError;
constexpr int kStatusNestedTransaction = keyed::kNestedTransaction;
constexpr int kStatusEndWithoutBegin = keyed::kEndWithoutBegin;
constexpr int kStatusCloseInTransaction = keyed::kCloseInTransaction;
constexpr int kStatusInvalidRecordAddress = keyed::kInvalidRecordAddress;
constexpr int kStatusNullKeyPath = keyed::kNullKeyPath;
constexpr int kStatusAccessDenied = keyed::kAccessDenied;
constexpr int kStatusTooManyFiles = keyed::kTooManyFiles;
constexpr int kStatusFileExists = keyed::kFileExists;
// Another program holds the file (above the message table's 62: the error box must give it a
// text of its own).
constexpr int kStatusRecordChanged = keyed::kRecordChanged;
constexpr int kStatusFileBusy = keyed::kFileBusy;

int record_call(int operation, void* position_block, void* data, uint16_t& data_length,
                void* key_buffer, int8_t key_number);

// A long run of inserts into the file open on `position_block` begins (`begin`, of about
// `expected` records) or ends: the store may then build the file's indexes once, at the end,
// in place of at every insert (keyed::KeyedFile::begin_bulk_load). Outside a transaction;
// every begin is followed by an end.
int record_bulk_load(void* position_block, bool begin, uint32_t expected = 0);

// Closes every open file and forgets them, as the stop operation does; a test starts from a
// fresh record manager with it. The store chosen stays chosen.
void record_manager_reset();

// Chooses the store of keyed files, once at start-up; null chooses the SQLite store, the
// default. The factory is asked for the store of the program directory (dos::home()) on first
// use, and again whenever the program directory has changed. A file open in the store before
// stays open in it.
void record_manager_set_store(keyed::StoreFactory factory);

// The store of the program directory: the record manager's files, which the DOS directory
// services list, find and delete.
keyed::KeyedStore& record_manager_store();
