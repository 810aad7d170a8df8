// The record panel's values: the thirteen fields of the working record written into the frame
// of the main screen, the active index's field in red.
#pragma once
#include <cstdint>

#include "core/mailing_list.h"

// The header record (a list holding nothing else) shows as empty fields, never as a contact.
void show_record_panel();

// The Zip is shown and edited in the Canadian form ("XXX-XXX") when it is not empty and its
// first "-" stands at index 4 or lower or it has none; otherwise in the US form.
bool zip_is_canadian(const char* zip);

// Writes one field of the working record at its place in the panel in the given colour on grey
// (the Zip in the form its content calls for); the record form's F3 and F4 redisplay with it.
void show_record_field(FieldSlot slot, int foreground);
