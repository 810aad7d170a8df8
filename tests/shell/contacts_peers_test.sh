#!/usr/bin/env bash
# penroster --import and --export with the programs contacts travel between: khard reads the
# vCard directory an export writes (every contact with its name and organisation) and the
# cards khard writes come back into a list field for field; Python's csv module and sqlite3's
# .import --csv read the CSV export with its header row as column names, every field equal;
# 10,000 generated contacts go out and back in as CSV and as vCard field for field.
#
# Usage: contacts_peers_test.sh PATH_TO_PENROSTER SOURCE_DIR
set -uo pipefail
binary=$(realpath "$1")
source=$2
fixtures="$source/tests/transfer/fixtures"
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/user"
export LC_ALL=C.UTF-8 PENROSTER_HOME="$work/home"
unset PENROSTER_CHARSET PENROSTER_STORE

fail() { echo "FAIL: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null 2>&1 || fail "$1 is not installed (scripts/deps.sh --tests installs it)"; }
need khard
need sqlite3
need python3
pen() { env -u TERM "$binary" "$@" </dev/null; }

# The fixtures of other programs into one list.
for f in libreoffice.csv google_contacts.csv outlook.csv three.vcf four.vcf phone_2_1.vcf; do
  pen --import "$fixtures/$f" PEOPLE >"$work/out" 2>"$work/err" || fail "--import $f: $(cat "$work/err")"
done
pen --import "$fixtures/excel_semicolon_1252.csv" --charset=Windows-1252 PEOPLE >/dev/null \
  || fail "--import of the Windows-1252 file"
contacts=$(pen --export PEOPLE | tail -n +2 | wc -l)
[ "$contacts" -eq 13 ] || fail "PEOPLE holds $contacts contacts, not 13"

# khard: the directory export as an address book.
pen --export PEOPLE -o "$work/cards/" >/dev/null || fail "--export to a directory"
[ "$(ls "$work/cards" | grep -c '\.vcf$')" -eq 13 ] || fail "the directory holds $(ls "$work/cards" | wc -l) cards"
mkdir -p "$work/user/.config/khard"
cat >"$work/user/.config/khard/khard.conf" <<CONF
[addressbooks]
[[office]]
path = $work/cards/
[general]
default_action = list
[contact table]
display = formatted_name
sort = last_name
CONF
khardy() { HOME="$work/user" khard "$@"; }
listed=$(khardy list -F name,organisations 2>&1) || fail "khard list: $listed"
for expected in "Anna Smith.*Acme Tools, Inc." "Grace Hopper.*Navy Labs" "Ada Lovelace.*Engines Ltd" \
                "Jörg Müller.*Bäckerei" "Dorothy Vaughan.*NACA" "Only A Company.*Only A Company" \
                "Alan Turing.*Bletchley" "Katherine Johnson" "Cher"; do
  grep -q "$expected" <<<"$listed" || fail "khard list shows no '$expected':
$listed"
done
[ "$(khardy list -p | wc -l)" -eq 13 ] || fail "khard lists $(khardy list -p | wc -l) contacts"
# The same UIDs a second time: nothing changed, nothing new.
before=$(ls "$work/cards" | sort)
pen --export PEOPLE -o "$work/cards" >/dev/null || fail "second directory export"
[ "$(ls "$work/cards" | sort)" = "$before" ] || fail "a second export changed the file names"

# Cards khard writes come back field for field.
mkdir -p "$work/khard-book"
sed -i "s|path = $work/cards/|path = $work/khard-book/|" "$work/user/.config/khard/khard.conf"
cat >"$work/grace.yaml" <<'YAML'
First name : Grace
Last name  : Hopper
Organisation : Navy Labs
Phone :
    work : (816) 555-0110
    home : (913) 555-0134
Address :
    work :
        Street   : 1 Yard Way
        Extended : Suite 3
        Code     : 64105
        City     : Kansas City
        Region   : MO
        Country  : USA
Note : Met at the conference
YAML
khardy new -a office -i "$work/grace.yaml" >/dev/null 2>&1 || fail "khard new"
pen --import "$work/khard-book" FROMKH >/dev/null || fail "--import of khard's directory"
got=$(pen --export FROMKH | tail -n +2 | tr -d '\r')
want='Hopper,Grace,Navy Labs,1 Yard Way,Suite 3,Kansas City,MO,64105-,(816) 555-0110,,(913) 555-0134,Met at the conference,'
[ "$got" = "$want" ] || fail "khard's card came back as
$got
not
$want"

# 10,000 generated contacts: commas, quotes, accents, leading zeros, every field.
python3 - "$work/gen.csv" <<'PY'
import csv, random, sys
r = random.Random(22)
last = ["Smith", "O'Hara", "Müller", "van der Berg", "Nguyen", "D'Angelo", "Ångström", "Lee"]
first = ["Ann", "Jörg", "José", "Bo", "Zoë", "Li", ""]
co = ["", "Acme, Inc.", 'The "Best" Co', "Bäckerei", "Northstar Realty", "A;B Partners"]
with open(sys.argv[1], "w", newline="", encoding="utf-8") as f:
    w = csv.writer(f, lineterminator="\r\n")
    w.writerow(["Last", "First", "Company", "Address1", "Address2", "City", "State", "Zip",
                "Phone #1", "Ext", "Phone #2", "Notes", "Key"])
    for i in range(10000):
        zip_ = r.choice(["%05d-" % r.randint(0, 99999), "%05d-%04d" % (r.randint(0, 99999), r.randint(0, 9999)),
                         "K1A-0B1", ""])
        phone = lambda: r.choice(["", "(%03d) %03d-%04d" % (r.randint(200, 999), r.randint(200, 999), r.randint(0, 9999))])
        p1 = phone()
        w.writerow([r.choice(last) + ("" if i % 3 else str(i % 97)), r.choice(first), r.choice(co),
                    "%d Main St" % r.randint(1, 9999), r.choice(["", "Suite 4", "PO Box 12"]),
                    r.choice(["Kansas City", "Zürich", "New York", ""]), r.choice(["MO", "NY", "KS", ""]), zip_,
                    p1, r.choice(["", "12", "9"]) if p1 else "", phone(), r.choice(["", "Call first, then mail", 'Says "hi"']),
                    r.choice(["", "A%05d" % i])])
PY
pen --import "$work/gen.csv" MANY >"$work/out" || fail "--import of 10,000: $(cat "$work/out")"
grep -q "^10000 contacts imported into MANY" "$work/out" || fail "$(cat "$work/out")"
pen --export MANY -o "$work/many.csv" >/dev/null || fail "--export of 10,000"
sort_rows() { tail -n +2 "$1" | LC_ALL=C sort; }
[ "$(sort_rows "$work/gen.csv")" = "$(sort_rows "$work/many.csv")" ] || fail "the CSV export differs from the file imported: $(diff <(sort_rows "$work/gen.csv") <(sort_rows "$work/many.csv") | head -6)"
[ "$(head -1 "$work/many.csv")" = "$(head -1 "$work/gen.csv")" ] || fail "header row: $(head -1 "$work/many.csv")"

# Python's csv module reads it back with the header's names.
python3 - "$work/gen.csv" "$work/many.csv" <<'PY' || fail "Python's csv module read other fields"
import csv, sys
def rows(path):
    with open(path, newline="", encoding="utf-8") as f:
        return sorted(tuple(sorted(row.items())) for row in csv.DictReader(f))
a, b = rows(sys.argv[1]), rows(sys.argv[2])
assert len(b) == 10000, len(b)
assert a == b
PY

# sqlite3 .import --csv takes the header row as column names.
sqlite3 "$work/many.db" ".import --csv $work/many.csv contacts" || fail "sqlite3 .import"
columns=$(sqlite3 "$work/many.db" "SELECT group_concat(name, '|') FROM pragma_table_info('contacts')")
[ "$columns" = "Last|First|Company|Address1|Address2|City|State|Zip|Phone #1|Ext|Phone #2|Notes|Key" ] \
  || fail "sqlite3 made the columns $columns"
sqlite3 -csv -header "$work/many.db" "SELECT * FROM contacts" >"$work/sqlite.csv"
python3 - "$work/gen.csv" "$work/sqlite.csv" <<'PY' || fail "sqlite3 read other fields"
import csv, sys
def rows(path):
    with open(path, newline="", encoding="utf-8") as f:
        return sorted(tuple(row) for row in csv.reader(f))
assert rows(sys.argv[1]) == rows(sys.argv[2])
PY

# The round trip through vCard, 3.0 and 4.0.
for version in 3.0 4.0; do
  list="VC${version%.*}"
  format=vcard; [ "$version" = 4.0 ] && format=vcard4
  pen --export MANY --format=$format -o "$work/many$version.vcf" >/dev/null || fail "vCard $version export"
  grep -q "^VERSION:$version" "$work/many$version.vcf" || fail "no VERSION:$version"
  pen --import "$work/many$version.vcf" "$list" >/dev/null || fail "vCard $version import"
  pen --export "$list" -o "$work/back$version.csv" >/dev/null || fail "export of $list"
  [ "$(sort_rows "$work/back$version.csv")" = "$(sort_rows "$work/many.csv")" ] \
    || fail "vCard $version round trip: $(diff <(sort_rows "$work/many.csv") <(sort_rows "$work/back$version.csv") | head -5)"
done

echo "contacts peers: all checks passed"
