// Remove: deletes the record in the record panel after a one-key confirmation.
#pragma once

// 1 when the user did not confirm, 0 otherwise.
int delete_record();
