"""Writes the benchmark's rows twice: as the import file (CSV as a spreadsheet saves it) and as plain
SQL inserts of the same students and registrations, one statement per row, in one transaction.
Arguments: ROWS CLASSES_FILE ENGINE YEAR_ID CSV_OUT SQL_OUT."""
import sys

rows, classes_file, engine, year, csv_out, sql_out = sys.argv[1:7]
rows = int(rows)
classes = [c.strip().split("|", 1) for c in open(classes_file, encoding="utf-8") if c.strip()]  # id|full name
last_id = "last_insert_rowid()" if engine == "sqlite" else "lastval()"

def person(i):
    return "NOM%05d" % i, "Prenom %d" % (i % 997), "%02d/%02d/%d" % (i % 28 + 1, i % 12 + 1, 2008 + i % 8)

with open(csv_out, "w", encoding="utf-8") as f:
    f.write("nom;prenoms;date_naissance;classe;lieu_naissance\n")
    for i in range(rows):
        nom, prenoms, born = person(i)
        f.write("%s;%s;%s;%s;Cotonou\n" % (nom, prenoms, born, classes[i % len(classes)][1]))

with open(sql_out, "w", encoding="utf-8") as f:
    f.write("BEGIN;\n")
    for i in range(rows):
        nom, prenoms, born = person(i)
        d, m, y = born.split("/")
        nom = "PLAIN" + nom
        key = ("%s %s pln-%06d" % (nom, prenoms, i)).lower()
        f.write("INSERT INTO students (school_id, id_number, firstname, lastname, birth_at, birth_in, identity_key, "
                "search_key, created_at) VALUES (1, 'PLN-%06d', '%s', '%s', '%s-%s-%s', 'Cotonou', '%s', '%s', 0);\n"
                % (i, prenoms, nom, y, m, d, ("%s|%s|%s-%s-%s" % (nom, prenoms, y, m, d)).lower(), key))
        f.write("INSERT INTO registrations (school_id, year_id, classroom_id, student_id, status, is_new, created_at, "
                "sort_key) VALUES (1, %s, %s, %s, 'active', 1, 0, '%s');\n" % (year, classes[i % len(classes)][0], last_id, key))
    f.write("COMMIT;\n")
