// The keyed store on a PostgreSQL server: the lists of an office on the database server every
// PC of it reaches, chosen at start-up by PENROSTER_STORE (a libpq connection URI or keyword
// string). The knobs below are its own.
#pragma once
#include <memory>
#include <string>

#include "platform/keyed/keyed_store.h"

namespace keyed {

// True when the value of PENROSTER_STORE is a connection string libpq can read: a URI
// ("postgresql://...", "postgres://...") or keywords ("host=... dbname=..."). The value is
// never shown: it may hold a password.
bool pg_store_names_server(const std::string& connection);

// The server every store made by make_pg_store connects to. Set once at start-up, before the
// record manager's first call.
void pg_store_configure(const std::string& connection);

// Tries the configured server once, at start-up. False, with the server's answer in `problem`,
// when it was reached and refused (no such database or user, a wrong password, a search path
// that names no schema); true when it took the connection, or could not be reached (it may
// come later: each call then answers an I/O error until it does).
bool pg_store_probe(std::string& problem);

// The store on the configured server. The program directory is not used: the lists are the
// server's, the same for every PC.
std::unique_ptr<KeyedStore> make_pg_store(const std::string& program_directory);

// Drops the records read ahead by every open file, so that after a key wait next and previous
// see the other PCs' changes.
void pg_store_idle();

// How long a call waits for a record or a file another program holds before it answers
// kFileBusy (the server's lock timeout).
void pg_store_set_busy_wait(int milliseconds);

}  // namespace keyed
