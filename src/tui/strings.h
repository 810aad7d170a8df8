// Bounded string helpers, keyboard stuffing and far-memory services.
#pragma once
#include <cstdint>

int is_empty(const char* text);
int copy_bounded(const char* source, char* destination, int count, int size);
int copy_substring(const char* source, char* destination, int start, int count, int size);
int find_substring(const char* pattern, const char* text);
// Makes the text (at most 15 characters are taken) the next keys the program reads, in front
// of every key still waiting.
void stuff_keys(const char* text);
int poke_byte(uint8_t value, uint16_t offset, uint16_t segment);
void copy_far_bytes(int count, uint16_t source_segment, uint16_t source_offset,
                    uint16_t destination_segment, uint16_t destination_offset);
