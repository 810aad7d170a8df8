-- The contacts of a PENROSTER list as text, field by field: a temporary view over the list's
-- records, which leaves the list file as it is. With the sqlite3 shell:
--
--   sqlite3 -readonly -header CLIENTS.PRX '.read contacts.sql' 'SELECT * FROM contacts'
--
-- A record is 228 bytes; each field is cut from it at its offset and ends at its first NUL
-- byte. The header record (the first byte of Key is 01h) is left out, and the contacts come in
-- the order of the Last Name index (k0, then s0 for contacts of one Last name). The texts are
-- the bytes the program stores, in code page 437: pipe through `iconv -f CP437 -t UTF-8` when
-- a list holds letters beyond ASCII.
CREATE TEMP VIEW contacts AS
SELECT
  CAST(substr(data,   1, coalesce(nullif(instr(substr(data,   1, 16), x'00'), 0), 17) - 1) AS TEXT) AS last,
  CAST(substr(data,  24, coalesce(nullif(instr(substr(data,  24, 11), x'00'), 0), 12) - 1) AS TEXT) AS first,
  CAST(substr(data,  35, coalesce(nullif(instr(substr(data,  35, 31), x'00'), 0), 32) - 1) AS TEXT) AS company,
  CAST(substr(data,  66, coalesce(nullif(instr(substr(data,  66, 26), x'00'), 0), 27) - 1) AS TEXT) AS address1,
  CAST(substr(data,  92, coalesce(nullif(instr(substr(data,  92, 26), x'00'), 0), 27) - 1) AS TEXT) AS address2,
  CAST(substr(data, 118, coalesce(nullif(instr(substr(data, 118, 21), x'00'), 0), 22) - 1) AS TEXT) AS city,
  CAST(substr(data, 139, coalesce(nullif(instr(substr(data, 139,  3), x'00'), 0),  4) - 1) AS TEXT) AS state,
  CAST(substr(data, 142, coalesce(nullif(instr(substr(data, 142, 11), x'00'), 0), 12) - 1) AS TEXT) AS zip,
  CAST(substr(data, 153, coalesce(nullif(instr(substr(data, 153, 15), x'00'), 0), 16) - 1) AS TEXT) AS phone1,
  CAST(substr(data, 168, coalesce(nullif(instr(substr(data, 168,  5), x'00'), 0),  6) - 1) AS TEXT) AS ext,
  CAST(substr(data, 173, coalesce(nullif(instr(substr(data, 173, 15), x'00'), 0), 16) - 1) AS TEXT) AS phone2,
  CAST(substr(data, 188, coalesce(nullif(instr(substr(data, 188, 41), x'00'), 0), 42) - 1) AS TEXT) AS notes,
  CAST(substr(data,  17, coalesce(nullif(instr(substr(data,  17,  7), x'00'), 0),  8) - 1) AS TEXT) AS key
FROM records
WHERE substr(data, 17, 1) <> x'01'
ORDER BY k0, s0;
