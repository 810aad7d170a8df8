// DOS services: the disk transfer area, directory searches, the file-exists test.
#pragma once
#include <cstdint>

constexpr int kSearchAreaSize = 43;    // the DOS find-first/find-next data area
constexpr int kSearchNameOffset = 30;  // NUL-terminated name of up to 13 characters

int get_dta(uint16_t& segment, uint16_t& offset);
int set_dta(uint16_t segment, uint16_t offset);
int find_first(const char* pattern, int attributes, uint8_t* search_area);
int find_next(uint8_t* search_area);
int file_exists(const char* name);
// Current drive (1 = A) and directory, select drive, change directory, delete: the DOS calls
// start-up and the file code make.
int get_current_drive();
int select_drive(int drive);
// The current directory of the drive (0 = the current drive, 1 = A) as a full path, drive
// letter and root backslash included ("C:\", "C:\APPS"): 0, the DOS error code, or -1 when
// the buffer of `size` bytes cannot hold it (the buffer is then untouched).
int get_current_directory(int drive, char* buffer, int size);
int change_directory(const char* path);
int delete_file(const char* name);
