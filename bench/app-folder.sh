# Sourced by the benchmark scripts, with $build naming the build folder.

# An app folder with the demo's settings and a TILLV10 database of $2 items
# (L100000...), three price rows (P1, P2, P3) and one weight row each.
make_app_folder() {
    folder=$1
    count=$2
    "$build/tools/demo/pondus-make-demo" "$folder" >/dev/null
    db="$folder/Data/Pos/tillv10.db"
    rm -f "$db"
    sqlite3 "$db" <schema/tillv10.sql
    sqlite3 "$db" <<EOS
BEGIN;
INSERT INTO Mas_PriceLevel VALUES ('P1', 'RETAIL', 'Retail price');
WITH RECURSIVE n(i) AS (SELECT 100000 UNION ALL SELECT i + 1 FROM n WHERE i < 100000 + $count - 1)
INSERT INTO Mas_Stock SELECT 'L' || i, i, '2' || i, 'Item ' || i, NULL, 'PW', 'KG', 1.5,
  '2026-03-01 10:00:00' FROM n;
INSERT INTO Mas_Stock_Price SELECT s.M_PluCode, 2.5, s.M_PluLinkID, l.C, '2026-03-01 00:00:00',
  '2026-03-31 00:00:00', 'T', '2026-03-01 09:00:00', '2026-03-01 17:00:00', 'F', 1.99, 1, 1
  FROM Mas_Stock s, (SELECT 'P1' AS C UNION ALL SELECT 'P2' UNION ALL SELECT 'P3') l;
INSERT INTO Mas_Stock_Weight SELECT M_PluLinkID, '10070' FROM Mas_Stock;
COMMIT;
EOS
}
