// DOS services: the disk transfer area, directory searches, the file-exists test.
#pragma once
#include <cstdint>

constexpr int kSearchAreaSize = 43;   // the DOS find-first/find-next data area
constexpr int kSearchNameOffset = 30; // NUL-terminated name of up to 13 characters

int get_dta(uint16_t& segment, uint16_t& offset);
int set_dta(uint16_t segment, uint16_t offset);
int find_first(const char* pattern, int attributes, uint8_t* search_area);
int find_next(uint8_t* search_area);
int file_exists(const char* name);
// Current drive (1 = A) and directory, select drive, change directory, delete: the DOS calls
// start-up and the file code make.
int get_current_drive();
int select_drive(int drive);
int get_current_directory(int drive, char* buffer, int size);
int change_directory(const char* path);
int delete_file(const char* name);
